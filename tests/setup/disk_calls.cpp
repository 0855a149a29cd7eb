/*
 * Defines mkdir, rename, unlink, truncate, fsync and their relatives with C linkage, so the test
 * program's definitions come before the C library's. Each one finds the library's definition with
 * dlsym(RTLD_NEXT) and passes through Checked and Begin before calling it. Begin counts every call
 * for KillAtDiskCall. Only when a log, an act or a failure hook is armed does it resolve the path,
 * then run the act, the failure hook and the log, in that order. Atomic flags allow cheap unlocked
 * checks, while g_mutex guards the log and both hooks.
 */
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

namespace {

// These flags let Begin skip the path lookup entirely when nothing is armed.
std::atomic<bool> g_logging{false};
// 0 means disarmed; otherwise it is compared with g_counted.
std::atomic<size_t> g_killAt{0};
// Counts every call, armed or not, since the last KillAtDiskCall.
std::atomic<size_t> g_counted{0};
std::mutex g_mutex;
std::vector<SeenCall> g_log;
std::function<bool(const SeenCall&)> g_act;
std::atomic<bool> g_acting{false};
std::function<int(const SeenCall&)> g_fail;
std::atomic<bool> g_failing{false};
// Per thread: calls that act makes on its own thread are still counted, failed and logged, but
// never reach act again; other threads' calls still do.
thread_local bool t_inAct = false;

template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string PathOf(int fd) {
    char path[4096];
    // readlink writes no terminating NUL, so n gives the length; a failure gives an empty path.
    // For an unlinked file, Linux appends " (deleted)" to the link's target.
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The path of name in the folder open at dirFd (AT_FDCWD: the working folder): absolute, the
// folder's links resolved, as the system names an open file.
std::string PathAt(int dirFd, const char* name) {
    // A relative name under a real folder descriptor is the folder's /proc path joined with the
    // name. Otherwise weakly_canonical resolves the links of the part that exists; the error_code
    // overloads keep exceptions out of a system call.
    if (dirFd != AT_FDCWD && name[0] != '/') return PathOf(dirFd) + "/" + name;
    std::error_code error;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error).string();
}

// named gives the path, looked up only when it is needed. The error number the call is to fail
// with; 0: the system takes it.
template <class Named>
int Begin(DiskCall call, const Named& named) {
    // Counted before any flag is checked. For example, KillAtDiskCall(3) raises SIGKILL as the
    // third call begins, before the system sees it.
    const size_t n = ++g_counted;
    if (g_killAt != 0 && n == g_killAt) raise(SIGKILL);
    if (!g_logging && !g_acting && !g_failing) return 0;
    // named() runs only here, so the readlink or canonical lookup costs nothing while disarmed.
    SeenCall seen{call, named()};
    if (g_acting && !t_inAct) {
        t_inAct = true;
        // Copied under the lock and called outside it, so act can call BeforeDiskCall or make disk
        // calls without deadlocking on g_mutex.
        std::function<bool(const SeenCall&)> act;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            act = g_act;
        }
        // A true result disarms act for every thread.
        if (act && act(seen)) BeforeDiskCall({});
        t_inAct = false;
    }
    int error = 0;
    if (g_failing) {
        std::lock_guard<std::mutex> lock(g_mutex);
        // errorFor runs with g_mutex held, so it must not call the functions below.
        if (g_fail) error = g_fail(seen);
    }
    if (!g_logging) return error;
    std::lock_guard<std::mutex> lock(g_mutex);
    // The log also holds calls made inside act and calls the failure hook failed.
    g_log.push_back(std::move(seen));
    return error;
}

// The system's call, unless the test fails it.
template <class Named, class Real>
int Checked(DiskCall call, const Named& named, Real real) {
    // A nonzero error skips the system call and reports it as the system would: errno set and -1
    // returned.
    if (const int error = Begin(call, named)) {
        errno = error;
        return -1;
    }
    return real();
}

template <class Real>
int Renamed(int toDir, const char* to, Real real) {
    return Checked(
        DiskCall::Rename, [&] { return PathAt(toDir, to); }, real);
}

}  // namespace

void StartDiskLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Cleared before logging starts, so the log holds only calls from now on.
    g_log.clear();
    g_logging = true;
}

std::vector<SeenCall> TakeDiskLog() {
    // Cleared first, so calls made while the log is taken are not appended.
    g_logging = false;
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::move(g_log);
}

size_t DiskLogSize() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log.size();
}

void KillAtDiskCall(size_t n) {
    // The count is reset before the target is set, so n counts from this moment; n == 1 is the
    // next call.
    g_counted = 0;
    g_killAt = n;
}

void BeforeDiskCall(std::function<bool(const SeenCall& call)> act) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The flag and the function change together under the lock that Begin reads the function
    // under.
    g_acting = static_cast<bool>(act);
    g_act = std::move(act);
}

void FailDiskCalls(std::function<int(const SeenCall& call)> errorFor) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_failing = static_cast<bool>(errorFor);
    g_fail = std::move(errorFor);
}

extern "C" {

int mkdir(const char* path, mode_t mode) {
    // Resolved once, on the first call; C++ makes static local initialisation thread-safe.
    static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    return Checked(
        DiskCall::Mkdir, [&] { return PathAt(AT_FDCWD, path); }, [&] { return real(path, mode); });
}

int mkdirat(int dirFd, const char* path, mode_t mode) {
    static const auto real = Real<int (*)(int, const char*, mode_t)>("mkdirat");
    return Checked(
        DiskCall::Mkdir, [&] { return PathAt(dirFd, path); }, [&] { return real(dirFd, path, mode); });
}

int rmdir(const char* path) {
    static const auto real = Real<int (*)(const char*)>("rmdir");
    return Checked(
        DiskCall::Rmdir, [&] { return PathAt(AT_FDCWD, path); }, [&] { return real(path); });
}

int unlink(const char* path) {
    static const auto real = Real<int (*)(const char*)>("unlink");
    return Checked(
        DiskCall::Unlink, [&] { return PathAt(AT_FDCWD, path); }, [&] { return real(path); });
}

int unlinkat(int dirfd, const char* path, int flags) {
    static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    return Checked(
        flags & AT_REMOVEDIR ? DiskCall::Rmdir : DiskCall::Unlink, [&] { return PathAt(dirfd, path); },
        [&] { return real(dirfd, path, flags); });
}

int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return Renamed(AT_FDCWD, to, [&] { return real(from, to); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return Renamed(toDir, to, [&] { return real(fromDir, from, toDir, to); });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return Renamed(toDir, to, [&] { return real(fromDir, from, toDir, to, flags); });
}

int link(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("link");
    return Checked(
        DiskCall::Link, [&] { return PathAt(AT_FDCWD, to); }, [&] { return real(from, to); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return Checked(
        DiskCall::Link, [&] { return PathAt(toDir, to); },
        [&] { return real(fromDir, from, toDir, to, flags); });
}

int truncate(const char* path, off_t size) {
    static const auto real = Real<int (*)(const char*, off_t)>("truncate");
    return Checked(
        DiskCall::Truncate, [&] { return PathAt(AT_FDCWD, path); }, [&] { return real(path, size); });
}

int ftruncate(int fd, off_t size) {
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    // The path comes from the descriptor, through /proc.
    return Checked(
        DiskCall::Truncate, [&] { return PathOf(fd); }, [&] { return real(fd, size); });
}

int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    return Checked(
        DiskCall::Fsync, [&] { return PathOf(fd); }, [&] { return real(fd); });
}

int fdatasync(int fd) {
    static const auto real = Real<int (*)(int)>("fdatasync");
    // Logged as Fsync, like fsync, so tests see a single kind of sync.
    return Checked(
        DiskCall::Fsync, [&] { return PathOf(fd); }, [&] { return real(fd); });
}

}  // extern "C"
