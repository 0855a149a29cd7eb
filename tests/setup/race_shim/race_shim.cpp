// Preloaded into a setup tool by the install check, to race it at a moment of the check's choosing:
// at the first delete of a file whose path ends with "/$VONDREL_SWAP_AT", the folder holding it is
// moved aside and a link to $VONDREL_SWAP_TO put in its place just before the delete, as a hostile
// process would; the tool is killed (SIGKILL) as it opens a file whose path ends with
// "/$VONDREL_KILL_AT", or once it has written $VONDREL_KILL_AFTER_BYTES bytes into files (the
// last write cut there, as a kill in the middle of it would), or as its removal (unlink, unlinkat,
// rmdir) number $VONDREL_KILL_AT_REMOVAL begins, or as it begins to remove a path ending with
// "/$VONDREL_KILL_AT_REMOVAL_OF", or as its rename (rename, renameat, renameat2)
// number $VONDREL_KILL_AT_RENAME begins. With $VONDREL_REMOVALS or $VONDREL_RENAMES naming a file,
// the path of each removal, or "FROM -> TO" of each rename, is appended to it as a line, so that a
// run counts them.
// Opens through openat2, which the tools call through syscall, are caught too.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool g_swapped = false;
uint64_t g_written = 0;
uint64_t g_removals = 0;
uint64_t g_renames = 0;

// The number of a variable's value; 0 when it is not set.
uint64_t NumberOf(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? std::strtoull(value, nullptr, 10) : 0;
}

// The bytes after which the tool is killed; 0: never.
uint64_t KillAfter() {
    static const uint64_t bytes = NumberOf("VONDREL_KILL_AFTER_BYTES");
    return bytes;
}

// The path of name in the folder open at dirFd.
std::string PathAt(int dirFd, const char* name) {
    if (dirFd == AT_FDCWD || name[0] == '/') return name;
    char folder[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(dirFd)).c_str(), folder, sizeof folder);
    return n > 0 ? std::string(folder, static_cast<size_t>(n)) + "/" + name : name;
}

// Whether path ends with "/" and the value of the variable named.
bool Names(const std::string& path, const char* variable) {
    const char* name = std::getenv(variable);
    if (name == nullptr) return false;
    const std::string suffix = std::string("/") + name;
    return path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Counts a call as it begins in count, appends line to the file the variable log names, and kills
// the tool when the count is the number the variable killAt holds.
void Counting(uint64_t& count, const char* log, const std::string& line, const char* killAt) {
    ++count;
    if (const char* name = std::getenv(log)) {
        if (FILE* file = fopen(name, "a")) {
            fprintf(file, "%s\n", line.c_str());
            fclose(file);
        }
    }
    if (count == NumberOf(killAt)) raise(SIGKILL);
}

void Removing(const std::string& path) {
    Counting(g_removals, "VONDREL_REMOVALS", path, "VONDREL_KILL_AT_REMOVAL");
    if (Names(path, "VONDREL_KILL_AT_REMOVAL_OF")) raise(SIGKILL);
}

void Renaming(const std::string& from, const std::string& to) {
    Counting(g_renames, "VONDREL_RENAMES", from + " -> " + to, "VONDREL_KILL_AT_RENAME");
}

void SwapBefore(const std::string& path) {
    const char* to = std::getenv("VONDREL_SWAP_TO");
    if (g_swapped || to == nullptr || !Names(path, "VONDREL_SWAP_AT")) return;
    g_swapped = true;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (rename(folder.c_str(), (folder + ".moved").c_str()) == 0) symlink(to, folder.c_str());
}

}  // namespace

extern "C" {

int unlink(const char* path) {
    SwapBefore(PathAt(AT_FDCWD, path));
    Removing(PathAt(AT_FDCWD, path));
    static const auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
    return real(path);
}

int unlinkat(int dirFd, const char* path, int flags) {
    SwapBefore(PathAt(dirFd, path));
    Removing(PathAt(dirFd, path));
    static const auto real = reinterpret_cast<int (*)(int, const char*, int)>(dlsym(RTLD_NEXT, "unlinkat"));
    return real(dirFd, path, flags);
}

int rmdir(const char* path) {
    Removing(path);
    static const auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "rmdir"));
    return real(path);
}

int rename(const char* from, const char* to) {
    Renaming(PathAt(AT_FDCWD, from), PathAt(AT_FDCWD, to));
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    Renaming(PathAt(fromDir, from), PathAt(toDir, to));
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*)>(dlsym(RTLD_NEXT, "renameat"));
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    Renaming(PathAt(fromDir, from), PathAt(toDir, to));
    static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned int)>(
        dlsym(RTLD_NEXT, "renameat2"));
    return real(fromDir, from, toDir, to, flags);
}

int openat(int dirFd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const auto mode = static_cast<mode_t>(va_arg(args, unsigned int));
    va_end(args);
    if (Names(PathAt(dirFd, path), "VONDREL_KILL_AT")) raise(SIGKILL);
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, ...)>(dlsym(RTLD_NEXT, "openat"));
    return real(dirFd, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto real =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    struct stat st;
    if (KillAfter() != 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (g_written + count >= KillAfter()) {
            real(fd, bytes, static_cast<size_t>(KillAfter() - g_written));
            raise(SIGKILL);
        }
        g_written += count;
    }
    return real(fd, bytes, count);
}

long syscall(long number, ...) {
    // Every argument a system call takes, whatever this one takes: the unused ones are passed on
    // unread, as the C library's own wrapper does.
    va_list args;
    va_start(args, number);
    long a[6];
    for (long& arg : a) arg = va_arg(args, long);
    va_end(args);
    if (number == SYS_openat2 &&
        Names(PathAt(static_cast<int>(a[0]), reinterpret_cast<const char*>(a[1])), "VONDREL_KILL_AT"))
        raise(SIGKILL);
    static const auto real = reinterpret_cast<long (*)(long, ...)>(dlsym(RTLD_NEXT, "syscall"));
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

}  // extern "C"
