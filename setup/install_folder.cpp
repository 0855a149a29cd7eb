#include "setup/install_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>

#include "platform/whole_file.h"
#include "setup/entry_name.h"
#include "setup/setup_texts.h"

namespace {

enum class Kind { None, Folder, File, Link, Other };

Kind KindOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return Kind::None;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    if (S_ISREG(st.st_mode)) return Kind::File;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    return Kind::Other;
}

// The folder path is on the disk, links resolved, ending with '/'; empty when it is not there.
std::string RealFolder(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return {};
    const std::string real = resolved.get();
    return real == "/" ? real : real + "/";
}

// The components of an absolute path, without empty and "." ones; nothing when one is "..".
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

// "/a/b/" for {"a", "b"}; "/" for none.
std::string FolderPath(const std::vector<std::string>& parts) {
    std::string path = "/";
    for (const std::string& part : parts) path += part + "/";
    return path;
}

// Whether the folder inner (ending with '/') is outer (ending with '/') or below it.
bool Holds(const std::string& outer, const std::string& inner) {
    return inner.compare(0, outer.size(), outer) == 0;
}

// The folders along parts (all but the last), each as a path from root; stops at the first one
// missing or refused.
PlacedPath WalkFolders(const std::string& root, const std::vector<std::string>& parts, size_t count,
                       bool createFolders, const BeforeMake& beforeMake) {
    std::string folder = root;
    for (size_t i = 0; i < count; ++i) {
        const std::string path = folder + parts[i];
        Kind kind = KindOf(path);
        if (kind == Kind::None) {
            if (!createFolders) return {PathState::Missing, path};
            if (beforeMake) beforeMake(path);
            if (mkdir(path.c_str(), 0755) != 0 || !SyncFolderOf(path)) return {PathState::CannotCreate, path};
            kind = KindOf(path);
        }
        switch (kind) {
            case Kind::Folder:
                break;
            case Kind::Link:
                return {PathState::Refused, path};
            default:
                errno = ENOTDIR;
                return {PathState::NotAFolder, path};
        }
        folder = path + "/";
    }
    return {PathState::Found, folder};
}

}  // namespace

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
    if (parts->empty()) return refused(Text::FolderIsRoot);
    const std::optional<std::vector<std::string>> home =
        homeFolder.empty() ? std::nullopt : AbsoluteComponents(homeFolder);
    if (home && Holds(check.folder, FolderPath(*home))) return refused(Text::FolderHoldsHome);
    // Spelled through links, it may still be the root or hold the home folder.
    const std::string real = RealFolder(check.folder);
    if (real == "/") return refused(Text::FolderIsRoot);
    const std::string realHome = homeFolder.empty() ? std::string() : RealFolder(homeFolder);
    if (!real.empty() && !realHome.empty() && Holds(real, realHome)) return refused(Text::FolderHoldsHome);
    return check;
}

std::optional<std::vector<std::string>> BelowComponents(std::string_view relative) {
    if (relative.empty() || relative[0] == '/' || HasControlCharacter(relative)) return std::nullopt;
    std::vector<std::string> parts(1);
    for (char c : relative) {
        if (c == '/')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..") return std::nullopt;
    }
    return parts;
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

PlacedPath PlaceFile(const std::string& root, const std::vector<std::string>& parts, bool createFolders,
                     const BeforeMake& beforeMake) {
    if (parts.empty()) return {PathState::Refused, root};
    PlacedPath folder = WalkFolders(root, parts, parts.size() - 1, createFolders, beforeMake);
    if (folder.state != PathState::Found) return folder;
    const std::string path = folder.path + parts.back();
    switch (KindOf(path)) {
        case Kind::None:
            return {PathState::Missing, path};
        case Kind::File:
            return {PathState::Found, path};
        default:
            return {PathState::Refused, path};
    }
}

bool DeleteListedFile(const std::string& root, const std::string& name) {
    auto parts = EntryComponents(name);
    if (!parts) return true;
    PlacedPath file = PlaceFile(root, *parts, false);
    return file.state != PathState::Found || unlink(file.path.c_str()) == 0 || errno == ENOENT;
}

std::vector<std::pair<std::string, int>> RemoveEmptyFolders(const std::string& root,
                                                            const std::vector<std::string>& folders) {
    std::vector<std::pair<std::string, int>> stays;
    for (const std::string& folder : folders) {
        const std::optional<MadeFolder> made = MadeFolderOf(root, folder);
        if (!made) continue;
        std::string path = folder;
        if (!made->onTheWay) {
            const PlacedPath placed = WalkFolders(root, made->below, made->below.size(), false, {});
            if (placed.state != PathState::Found) continue;
            path = placed.path.substr(0, placed.path.size() - 1);
        }
        // Only an empty folder goes; one that holds something, or is no folder, stays, as it should.
        if (rmdir(path.c_str()) == 0 || errno == ENOENT || errno == ENOTEMPTY || errno == EEXIST ||
            errno == ENOTDIR)
            continue;
        stays.emplace_back(path, errno);
    }
    return stays;
}

std::vector<std::string> RemoveListedFolders(const std::string& root, const std::vector<std::string>& names) {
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
    std::vector<std::string> paths;
    for (const auto& parts : ordered) {
        std::string path = root;
        for (const std::string& part : parts) path += part + "/";
        paths.push_back(path.substr(0, path.size() - 1));
    }
    std::vector<std::string> stays;
    for (const auto& [path, error] : RemoveEmptyFolders(root, paths))
        stays.push_back(path.substr(root.size()) + "/");
    return stays;
}
