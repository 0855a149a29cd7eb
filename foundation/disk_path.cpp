/*
 * Maps content names to disk paths under the working folder. SplitComponents splits a name at
 * either separator. ResolveFolders walks every component but the last with MatchInFolder and
 * requires each one to be a folder. The public functions then match the last component, to find a
 * file, to test for a folder, or to choose where to create one. LinkTarget follows a row of
 * symbolic links, and NotAFile names what stands at a path when it is not a regular file.
 */
#include "foundation/disk_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters are folded: adding 32 maps 'A'..'Z' to 'a'..'z', and bytes of 128 and
        // up must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> SplitComponents(std::string_view name) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            // An empty part, from a repeated, leading or trailing separator, is dropped, so
            // "a//b/" gives "a" and "b".
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

std::string Join(const std::string& folder, const std::string& component) {
    if (folder.empty()) return component;
    if (folder.back() == '/') return folder + component;
    return folder + "/" + component;
}

}  // namespace

std::string MatchInFolder(const std::string& folder, const std::string& component) {
    std::string exact = Join(folder, component);
    struct stat st;
    // lstat counts a link as present even when it leads nowhere.
    if (lstat(exact.c_str(), &st) == 0) return component;
    // These have no letters, so when the exact look fails a case-blind scan cannot find them
    // either.
    if (component == "." || component == "..") return {};
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::vector<std::string> matches;
    while (dirent* entry = readdir(dir)) {
        if (EqualNoCase(entry->d_name, component)) matches.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty()) return {};
    // Several entries may match, and sorting makes the choice independent of readdir order. For
    // "readme" with "Readme" and "README" both present, "README" wins because 'E' sorts before
    // 'e'.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name that starts at a root or a drive ("/etc", "\\etc", "C:x") or has a ".." component could
// reach outside the game folder.
bool LeavesGameFolder(std::string_view name, const std::vector<std::string>& parts) {
    // Tested on the whole name, since SplitComponents drops a leading separator.
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
    const bool driveLetter = name.size() >= 2 && name[1] == ':' &&
                             ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return driveLetter || std::find(parts.begin(), parts.end(), "..") != parts.end();
}

// Resolves every component but the last; false when a folder is missing or the name would leave
// the game folder.
bool ResolveFolders(std::string_view name, std::string& folder, std::string& last) {
    std::vector<std::string> parts = SplitComponents(name);
    if (parts.empty() || LeavesGameFolder(name, parts)) return false;
    folder.clear();
    // Every part except the last is resolved. "Data/Save/hi.dat" gives the folder as its entries
    // are spelled on disk, such as "data/save", and the last part "hi.dat".
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string match = MatchInFolder(folder, parts[i]);
        if (match.empty()) return false;
        folder = Join(folder, match);
        if (!IsFolder(folder)) return false;
    }
    last = parts.back();
    return true;
}

}  // namespace

std::optional<std::string> FindDiskFile(std::string_view name) {
    std::string folder, last;
    if (!ResolveFolders(name, folder, last)) return std::nullopt;
    std::string match = MatchInFolder(folder, last);
    if (match.empty()) return std::nullopt;
    std::string path = Join(folder, match);
    if (!IsRegularFile(path)) return std::nullopt;
    return path;
}

bool IsDiskFolder(std::string_view name) {
    std::string folder, last;
    if (!ResolveFolders(name, folder, last)) return false;
    std::string match = MatchInFolder(folder, last);
    return !match.empty() && IsFolder(Join(folder, match));
}

std::string DiskPathForCreate(std::string_view name) {
    std::string folder, last;
    // Tested before ResolveFolders, because a failure there alone would fall into the
    // missing-folder branch and return the name as given.
    if (LeavesGameFolder(name, SplitComponents(name))) return {};
    if (!ResolveFolders(name, folder, last)) {
        // A missing folder: creating there fails, with the name as given.
        std::string plain(name);
        std::replace(plain.begin(), plain.end(), '\\', '/');
        return plain;
    }
    std::string match = MatchInFolder(folder, last);
    // An existing entry that differs only in case is reused, so the write replaces it instead of
    // making a second file beside it.
    return Join(folder, match.empty() ? last : match);
}

bool NameTaken(std::string_view name) {
    const std::string path = DiskPathForCreate(name);
    struct stat st;
    // An empty path, from an empty name or one that leaves the game folder, counts as taken. lstat
    // makes a dangling link count as taken too.
    return path.empty() || lstat(path.c_str(), &st) == 0;
}

std::string LinkTarget(const std::string& path) {
    // As many links in a row as the system itself follows.
    constexpr int kMostLinks = 40;
    std::string at = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string target(4096, '\0');
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        // Gone or changed since the look: what stands there now is what a write replaces.
        if (n <= 0 || static_cast<size_t>(n) == target.size()) return at;
        target.resize(static_cast<size_t>(n));
        const size_t slash = at.rfind('/');
        // A relative target is read from its link's folder, so link "cfg/a" naming "b" leads to
        // "cfg/b". A link path with no slash lies in the working folder, so its target stands as
        // it is.
        at = target[0] == '/' || slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
    }
    errno = ELOOP;
    return {};
}

std::string NotAFile(const std::string& path) {
    const std::string target = LinkTarget(path);
    struct stat st;
    // A link that changed meanwhile is left to the write, which tells what it finds.
    if (target.empty() || lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return {};
    const std::string kind = S_ISDIR(st.st_mode)    ? "a folder"
                             : S_ISFIFO(st.st_mode) ? "a pipe"
                             : S_ISSOCK(st.st_mode) ? "a socket"
                                                    : "a device";
    return target == path ? "it is " + kind : "it is a link to " + kind + " (\"" + target + "\")";
}
