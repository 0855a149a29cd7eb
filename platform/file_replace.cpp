/*
 * Replaces a file whole through a temporary beside it, named after the target and the writer's
 * process id. ReplaceFile creates the parent folders, sweeps away temporaries of dead writers,
 * then writes, chmods and syncs its own temporary before renaming it over the target. A failure at
 * any step leaves the target as it was.
 */
#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

const char* const kTemporary = ".tmp";

// The process id a temporary file's name carries after the target's name; 0 for another name.
pid_t WriterOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + kTemporary;
    // The name must be longer than the prefix and start with it: for target "record",
    // "record.tmp4711" gives 4711, while "record.tmp", "record.tmpx" and "other.tmp4711" give 0.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // Stops before pid * 10 could overflow pid_t; a name with that many digits gives 0 and is
        // never removed.
        if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void RemoveLeftoverTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string target = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        // Only names with a pid of this target's form are looked at; kill with signal 0 sends
        // nothing and only asks whether the process exists, and ESRCH alone means it does not.
        const pid_t writer = WriterOf(entry->d_name, target);
        // A writer that still runs (or a process that took its number) keeps its file.
        if (writer > 0 && kill(writer, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        errno = error.value();
        return false;
    }
    RemoveLeftoverTemporaries(path);
    const std::string temporary = path + kTemporary + std::to_string(getpid());
    // O_EXCL and O_NOFOLLOW make the open fail when anything, a link included, already has the
    // temporary's name; the file stays 0600 until fchmod gives it the asked mode after the bytes
    // are in.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close runs even after an earlier failure so the descriptor is never left open, and its own
    // failure counts too.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        // errno is kept across unlink so the caller sees why the first failing step failed.
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
    }
    return ok;
}
