#include "setup/kept_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

const char* const kKeptSuffix = ":setup-kept";
constexpr int kKeptNames = 100;

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FreeKeptPath(const std::string& path) {
    for (int n = 1; n <= kKeptNames; ++n) {
        std::string kept = path + kKeptSuffix + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (!Exists(kept)) return kept;
    }
    return {};
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the check and the rename are apart, but one setup runs at a time.
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}
