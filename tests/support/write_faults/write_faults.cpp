/*
 * Replaces the C library's open, write, lseek, fsync, close, rename, renameat2, link, linkat and
 * fchmod with wrappers that read shared atomic state and either fail with a chosen errno or
 * forward to the next definition, found once with dlsym(RTLD_NEXT). A WriteFaults sets that state
 * so that the n-th counted step fails, and optionally every step after it. A RefusedSteps installs
 * a map of step kinds that always fail, and a callback that runs once before the first rename,
 * link or O_EXCL open that goes ahead. Writes, seeks, syncs and closes count only on regular files
 * and folders.
 */
#include "tests/support/write_faults/write_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

// Set last in the constructor and cleared by the destructor, so the counters are reset before any
// wrapper counts.
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_counted{0};
// 0 means no step fails, but steps are still counted.
std::atomic<size_t> g_failAt{0};
std::atomic<bool> g_onward{false};
std::atomic<int> g_error{0};
// -1 until the n-th step fails; after that it holds that step's WriteStep value.
std::atomic<int> g_failed{-1};

// RefusedSteps': one lives at a time, set before the calls it governs.
std::map<WriteStep, int> g_refused;
std::function<void()> g_meanwhile;

// Each wrapper stores its result in a function-local static, so the lookup runs only on the
// wrapper's first call.
template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// True when this step is the one to fail; errno is then set.
bool Fails(WriteStep step) {
    if (!g_counting) return false;
    const size_t n = ++g_counted;
    // With g_failAt 3: steps 1 and 2 pass, step 3 fails and records its kind, and step 4 on fails
    // only when g_onward is set. Failed keeps reporting step 3 because only n == g_failAt writes
    // g_failed.
    if (g_failAt == 0 || n < g_failAt || (n > g_failAt && !g_onward)) return false;
    if (n == g_failAt) g_failed = static_cast<int>(step);
    errno = g_error;
    return true;
}

// Only the calls on files and folders are steps of a write: output to a pipe or a terminal is not.
std::optional<WriteStep> StepOn(int fd, WriteStep onFile) {
    // fstat runs only while counting. A descriptor that fstat cannot read is not a step.
    if (!g_counting) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0) return std::nullopt;
    // A sync on a folder becomes its own kind, so a test can tell it from a file sync. Other calls
    // on a folder keep their kind.
    if (S_ISDIR(st.st_mode)) return onFile == WriteStep::kSync ? WriteStep::kFolderSync : onFile;
    if (S_ISREG(st.st_mode)) return onFile;
    return std::nullopt;
}

// True when a RefusedSteps refuses the step (errno set).
bool Refused(WriteStep step) {
    const auto refused = g_refused.find(step);
    if (refused == g_refused.end()) return false;
    errno = refused->second;
    return true;
}

// True when the rename or link is refused (errno set); else runs what is to happen meanwhile.
bool RenameFails(WriteStep step) {
    // Counting comes first, so a refused step still moves the count.
    if (Fails(step) || Refused(step)) return true;
    // std::exchange empties g_meanwhile before calling it, so it runs at most once. A rename or
    // link made inside the callback does not start it again.
    if (g_meanwhile) std::exchange(g_meanwhile, nullptr)();
    return false;
}

bool FailsOn(int fd, WriteStep step) {
    const std::optional<WriteStep> counted = StepOn(fd, step);
    return counted && Fails(*counted);
}

}  // namespace

const char* WriteStepName(WriteStep step) {
    static const char* const names[] = {"create", "write",  "seek",        "sync",
                                        "close",  "rename", "folder sync", "rename without replacing",
                                        "link",   "mode"};
    // The array is indexed by the enum value, so it must follow the order in which WriteStep is
    // declared.
    return names[static_cast<int>(step)];
}

// g_counting is set last, so the reset values are in place before any wrapper starts counting.
WriteFaults::WriteFaults(size_t n, int error, bool onward) {
    g_counted = 0;
    g_failAt = n;
    g_onward = onward;
    g_error = error;
    g_failed = -1;
    g_counting = true;
}

// This only stops counting; g_counted and g_failed keep their values until the next WriteFaults
// resets them.
WriteFaults::~WriteFaults() {
    g_counting = false;
}

size_t WriteFaults::Counted() const {
    return g_counted;
}

std::optional<WriteStep> WriteFaults::Failed() const {
    const int failed = g_failed;
    return failed < 0 ? std::nullopt : std::optional<WriteStep>(static_cast<WriteStep>(failed));
}

RefusedSteps::RefusedSteps(std::map<WriteStep, int> refused, std::function<void()> meanwhile) {
    g_refused = std::move(refused);
    g_meanwhile = std::move(meanwhile);
}

RefusedSteps::~RefusedSteps() {
    g_refused.clear();
    g_meanwhile = nullptr;
}

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    // The variadic mode is read only when the flags say one was passed; otherwise 0 is forwarded.
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
    va_end(args);
    // Only an open with O_CREAT is a step; plain opens are never counted.
    if ((flags & O_CREAT) != 0 && Fails(WriteStep::kCreate)) return -1;
    // The callback runs before the real open, so a file it makes at that path makes the O_EXCL
    // open fail with EEXIST.
    if ((flags & O_EXCL) != 0 && g_meanwhile) std::exchange(g_meanwhile, nullptr)();
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

ssize_t write(int fd, const void* buffer, size_t n) {
    if (FailsOn(fd, WriteStep::kWrite)) return -1;
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, buffer, n);
}

off_t lseek(int fd, off_t offset, int whence) {
    if (FailsOn(fd, WriteStep::kSeek)) return -1;
    static const auto real = Real<off_t (*)(int, off_t, int)>("lseek");
    return real(fd, offset, whence);
}

int fsync(int fd) {
    if (FailsOn(fd, WriteStep::kSync)) return -1;
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

int close(int fd) {
    // The real close always runs, so the descriptor is released even on a failed step. errno is
    // saved first because the real close may overwrite it.
    const bool fails = FailsOn(fd, WriteStep::kClose);
    const int error = errno;
    static const auto real = Real<int (*)(int)>("close");
    const int closed = real(fd);
    if (!fails) return closed;
    errno = error;
    return -1;
}

int rename(const char* from, const char* to) {
    if (RenameFails(WriteStep::kRename)) return -1;
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    // Only flags exactly equal to RENAME_NOREPLACE make the no-replace step; 0 or any other flags
    // count as a plain rename.
    if (RenameFails(flags == RENAME_NOREPLACE ? WriteStep::kRenameNoReplace : WriteStep::kRename)) return -1;
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
    if (RenameFails(WriteStep::kLink)) return -1;
    static const auto real = Real<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    // linkat shares kLink with link, so a refusal of kLink covers both.
    if (RenameFails(WriteStep::kLink)) return -1;
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

int fchmod(int fd, mode_t mode) {
    // fchmod is checked only against the refusal map and is never counted, so it does not shift
    // which numbered step fails.
    if (Refused(WriteStep::kMode)) return -1;
    static const auto real = Real<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

}  // extern "C"
