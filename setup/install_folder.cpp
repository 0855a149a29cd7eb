#include "setup/install_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>

#include "setup/entry_name.h"
#include "setup/setup_texts.h"

namespace {

// "/a/b/" for {"a", "b"}; "/" for none.
std::string FolderPath(const std::vector<std::string>& parts) {
    std::string path = "/";
    for (const std::string& part : parts) path += part + "/";
    return path;
}

// The real form of the absolute folder of parts, ending with '/': the real path of the nearest
// folder of it that is there, with the components that are not there after it (being missing,
// none of them is a link).
std::string RealFolder(const std::vector<std::string>& parts) {
    for (size_t there = parts.size();; --there) {
        const std::string path =
            FolderPath({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(there)});
        std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
        if (resolved || there == 0) {
            std::string real = resolved ? resolved.get() : "/";
            if (real.back() != '/') real.push_back('/');
            for (size_t i = there; i < parts.size(); ++i) real += parts[i] + "/";
            return real;
        }
    }
}

// Whether the folder inner (ending with '/') is outer (ending with '/') or below it.
bool Holds(const std::string& outer, const std::string& inner) {
    return inner.compare(0, outer.size(), outer) == 0;
}

// Why the folder (absolute, ending with '/') is not one the tools take, home (ending with '/', or
// empty) being the user's; nothing when it is.
std::optional<Text> Refusal(const std::string& folder, const std::string& home) {
    if (folder == "/") return Text::FolderIsRoot;
    if (!home.empty() && Holds(folder, home)) return Text::FolderHoldsHome;
    if (!IsUtf8(folder)) return Text::FolderNotUtf8;
    if (HasControlCharacter(folder)) return Text::FolderControlCharacter;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> AbsoluteComponents(std::string_view path) {
    std::vector<std::string> parts;
    for (size_t start = 1; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

FolderCheck CheckInstallFolder(std::string_view path, const std::string& homeFolder) {
    FolderCheck check{std::string(path), std::nullopt};
    const auto refused = [&](Text why) {
        check.refusal = why;
        return check;
    };
    if (path.empty() || path[0] != '/') return refused(Text::FolderNotAbsolute);
    if (!IsUtf8(path)) return refused(Text::FolderNotUtf8);
    if (HasControlCharacter(path)) return refused(Text::FolderControlCharacter);
    const std::optional<std::vector<std::string>> parts = AbsoluteComponents(path);
    if (!parts) return refused(Text::FolderGoesUp);
    check.folder = FolderPath(*parts);
    const std::optional<std::vector<std::string>> home =
        homeFolder.empty() ? std::nullopt : AbsoluteComponents(homeFolder);
    check.refusal = Refusal(check.folder, home ? FolderPath(*home) : std::string());
    if (check.refusal) return check;
    // Spelled through links, it may still be the root or hold the home folder.
    const std::string real = RealFolder(*parts);
    check.refusal = Refusal(real, home ? RealFolder(*home) : std::string());
    if (!check.refusal) check.folder = real;
    return check;
}

std::optional<MadeFolder> MadeFolderOf(const std::string& root, std::string_view folder) {
    const bool absolute = !folder.empty() && folder[0] == '/' && !HasControlCharacter(folder);
    const auto parts = absolute ? AbsoluteComponents(folder) : std::nullopt;
    const auto rootParts = !root.empty() && root[0] == '/' ? AbsoluteComponents(root) : std::nullopt;
    if (!parts || parts->empty() || !rootParts) return std::nullopt;
    const std::string made = FolderPath(*parts), rootFolder = FolderPath(*rootParts);
    if (Holds(made, rootFolder)) return MadeFolder{true, {}};
    if (!Holds(rootFolder, made)) return std::nullopt;
    return MadeFolder{false, std::vector<std::string>(parts->begin() + rootParts->size(), parts->end())};
}

Reached RemoveMadeFolder(FolderHandle& install, const std::string& folder) {
    const std::optional<MadeFolder> made = MadeFolderOf(install.Folder(), folder);
    if (!made) return {Reach::Missing, 0, folder};
    if (!made->onTheWay) return install.RemoveIfEmpty(made->below);
    const std::vector<std::string> parts = *AbsoluteComponents(folder);
    // The install folder itself goes through its handle, for which nothing in it then waits for a sync.
    if (FolderPath(parts) == install.Folder()) return install.RemoveIfEmpty({});
    FolderHandle top("/", true);
    Reached removed = top.RemoveIfEmpty(parts);
    std::string failed;
    if (removed.state == Reach::Found && !top.SyncChanged(&failed)) return {Reach::CouldNot, errno, failed};
    return removed;
}

Reached DeleteListedFile(FolderHandle& install, const std::string& name) {
    const auto parts = EntryComponents(name);
    if (!parts) return {Reach::Refused, 0, name};
    return install.Delete(*parts);
}

std::vector<Reached> RemoveListedFolders(FolderHandle& install, const std::vector<std::string>& names) {
    // Each folder once, by its components; deepest first so that a parent is tried after its
    // children have gone.
    std::set<std::vector<std::string>> folders;
    for (const std::string& name : names) {
        auto parts = EntryComponents(name);
        if (!parts) continue;
        for (size_t depth = 1; depth < parts->size(); ++depth)
            folders.insert(std::vector<std::string>(parts->begin(), parts->begin() + depth));
    }
    std::vector<std::vector<std::string>> ordered(folders.begin(), folders.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::vector<Reached> stays;
    for (const auto& parts : ordered) {
        Reached removed = install.RemoveIfEmpty(parts);
        // A folder that holds something stays, as it should.
        if (removed.state == Reach::CouldNot && removed.error != ENOTEMPTY) {
            if (removed.path.back() != '/') removed.path.push_back('/');
            stays.push_back(removed);
        }
    }
    return stays;
}
