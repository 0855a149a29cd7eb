#include "platform/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

const char* const kTemporary = ".tmp";

// The process id a temporary file's name carries after the target's name; 0 for another name.
pid_t WriterOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + kTemporary;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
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
        const pid_t writer = WriterOf(entry->d_name, target);
        // A writer that still runs (or a process that took its number) keeps its file.
        if (writer > 0 && kill(writer, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

std::optional<std::string> ReadWhole(int fd, size_t most) {
    std::string bytes;
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = pread(fd, block, sizeof block, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (bytes.size() + static_cast<size_t>(n) > most) {
            errno = EFBIG;
            return std::nullopt;
        }
        if (n == 0) return bytes;
        bytes.append(block, static_cast<size_t>(n));
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t most) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes = ReadWhole(fd, most);
    const int error = errno;
    close(fd);
    errno = error;
    return bytes;
}

bool SyncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

bool MakeFolders(const std::string& path, const std::function<void(const std::string& folder)>& beforeMake,
                 std::string* failedAt) {
    for (size_t end = 0; end != std::string::npos;) {
        end = path.find('/', end + 1);
        const std::string folder = path.substr(0, end);
        if (folder.empty() || folder.back() == '/') continue;  // "//" in the path, or its last '/'
        const auto failed = [&](int error) {
            if (failedAt != nullptr) *failedAt = folder;
            errno = error;
            return false;
        };
        struct stat st;
        if (stat(folder.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            return failed(ENOTDIR);
        }
        if (lstat(folder.c_str(), &st) == 0) return failed(ENOTDIR);  // a link to nothing
        if (beforeMake) beforeMake(folder);
        if (mkdir(folder.c_str(), 0755) != 0 || !SyncFolderOf(folder)) return failed(errno);
    }
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash != 0 && !MakeFolders(path.substr(0, slash))) return false;
    RemoveLeftoverTemporaries(path);
    const std::string temporary = path + kTemporary + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return SyncFolderOf(path);
}
