#include "tests/setup/disk_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <type_traits>

namespace {

std::atomic<bool> g_logging{false};
std::atomic<size_t> g_killAt{0};
std::atomic<size_t> g_counted{0};
std::mutex g_mutex;
std::vector<SeenCall> g_log;

template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string PathOf(int fd) {
    char path[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// path: the path itself, or a file descriptor whose path is looked up only when it is logged.
template <class Path>
void Begin(DiskCall call, const Path& path) {
    const size_t n = ++g_counted;
    if (g_killAt != 0 && n == g_killAt) raise(SIGKILL);
    if (!g_logging) return;
    std::string named;
    if constexpr (std::is_same_v<Path, int>) {
        named = PathOf(path);
    } else {
        // Absolute, links resolved, as the system names an open file.
        std::error_code error;
        named = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error).string();
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.push_back({call, std::move(named)});
}

}  // namespace

void StartDiskLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.clear();
    g_logging = true;
}

std::vector<SeenCall> TakeDiskLog() {
    g_logging = false;
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::move(g_log);
}

size_t DiskLogSize() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log.size();
}

void KillAtDiskCall(size_t n) {
    g_counted = 0;
    g_killAt = n;
}

extern "C" {

int mkdir(const char* path, mode_t mode) {
    Begin(DiskCall::Mkdir, path);
    static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    return real(path, mode);
}

int rmdir(const char* path) {
    Begin(DiskCall::Rmdir, path);
    static const auto real = Real<int (*)(const char*)>("rmdir");
    return real(path);
}

int unlink(const char* path) {
    Begin(DiskCall::Unlink, path);
    static const auto real = Real<int (*)(const char*)>("unlink");
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    Begin(flags & AT_REMOVEDIR ? DiskCall::Rmdir : DiskCall::Unlink, path);
    static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    return real(dirfd, path, flags);
}

int rename(const char* from, const char* to) {
    Begin(DiskCall::Rename, to);
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    Begin(DiskCall::Rename, to);
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

int truncate(const char* path, off_t size) {
    Begin(DiskCall::Truncate, path);
    static const auto real = Real<int (*)(const char*, off_t)>("truncate");
    return real(path, size);
}

int ftruncate(int fd, off_t size) {
    Begin(DiskCall::Truncate, fd);
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    return real(fd, size);
}

int fsync(int fd) {
    Begin(DiskCall::Fsync, fd);
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd) {
    Begin(DiskCall::Fsync, fd);
    static const auto real = Real<int (*)(int)>("fdatasync");
    return real(fd);
}

}  // extern "C"
