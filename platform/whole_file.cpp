/*
 * Reads and writes small files whole, and makes folder chains, with POSIX calls. ReplaceFile makes
 * the parent folders through MakeFolders and MakeFoldersAt, removes temporaries left by killed
 * writers, and writes a fresh temporary through WriteNewFile and WriteAll. It then renames that
 * temporary over the target and syncs the folder with SyncFolderOf. ReadWholeFile opens only
 * regular files through OpenRegularFile and reads them through ReadWhole under a byte limit.
 * RenameNoReplace falls back from renameat2 to linkat. Wherever a failed call is followed by a
 * close or unlink, errno is saved and restored so the caller sees the first failure.
 */
#include "platform/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/random_digits.h"

namespace {

// Suffix between the target's name and the writer's process id; WriterOf and ReplaceFile both
// build names from it, so a temporary's name and its parse agree.
const char* const kTemporary = ".tmp";

// WriterOf accepts a random tail of exactly this many characters after the '-', no more and no
// fewer.
constexpr size_t kRandomDigits = 16;

// The process id a temporary file's name carries after the target's name ("<target>.tmp<pid>", or
// "-" and the random part after it); 0 for another name.
pid_t WriterOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + kTemporary;
    // The name must run past the prefix: "cfg.tmp" itself, or a name that does not start with
    // "cfg.tmp", gives 0 and is never removed.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    size_t i = prefix.size();
    for (; i < name.size() && name[i] != '-'; ++i) {
        // Checked before each multiply, so pid stays at most 100000000*10+9 and cannot overflow a
        // 32-bit pid_t. A name with no digits, such as "cfg.tmp-…", ends with pid 0, which the
        // caller skips.
        if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    // With no '-', the digits alone are the pid: "cfg.tmp42" gives 42.
    if (i == name.size()) return pid;
    if (name.size() - i - 1 != kRandomDigits) return 0;
    for (++i; i < name.size(); ++i) {
        // Only lowercase hex digits pass; any other character makes the name not a temporary.
        if (std::string_view("0123456789abcdef").find(name[i]) == std::string_view::npos) return 0;
    }
    return pid;
}

}  // namespace

bool ModeNotKept(int error) {
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

bool LinksUnavailable(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

NoReplace RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
    // The flag makes the rename fail with EEXIST when to exists, which is reported as Failed, with
    // no fallback.
    if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return NoReplace::Done;
    // A filter that does not know the call answers EPERM, as for any call it was not written for.
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM) return NoReplace::Failed;
    // linkat also refuses an existing to with EEXIST, so the fallback keeps the never-over-a-name
    // rule.
    if (linkat(fromDir, from, toDir, to, 0) != 0) {
        return LinksUnavailable(errno) ? NoReplace::NotAvailable : NoReplace::Failed;
    }
    // The file already has its new name, so a failed unlink still counts as Done.
    unlinkat(fromDir, from, 0);
    return NoReplace::Done;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would otherwise loop for ever; it is reported as a full drive.
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void RemoveLeftoverTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a/b/c" gives folder "a/b" and target "c"; a name with no slash is looked for in ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string target = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const pid_t writer = WriterOf(entry->d_name, target);
        // A writer that still runs (or a process that took its number) keeps its file.
        if (writer > 0 && (writer == getpid() || (kill(writer, 0) != 0 && errno == ESRCH)))
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

std::optional<std::string> ReadWhole(int fd, size_t most) {
    std::string bytes;
    char block[64 * 1024];
    for (;;) {
        // Reading at offset bytes.size() starts at the file's beginning whatever the descriptor's
        // position, and leaves that position unchanged.
        const ssize_t n = pread(fd, block, sizeof block, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        // The limit is checked before appending, so the string never grows past most. With most
        // 100 and a 150-byte file, the first read of 150 fails with EFBIG, while a file of exactly
        // 100 bytes ends at the next read of 0.
        if (bytes.size() + static_cast<size_t>(n) > most) {
            errno = EFBIG;
            return std::nullopt;
        }
        if (n == 0) return bytes;
        bytes.append(block, static_cast<size_t>(n));
    }
}

int OpenRegularFile(const std::string& path) {
    // A look first keeps a device from being opened at all; the look after the open holds for what
    // was opened, whatever was put at the name between the two.
    struct stat st;
    const auto refused = [&]() -> int {
        // st holds whichever of stat or fstat filled it last.
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
        return -1;
    };
    // A failed stat is passed over here; the open below reports the reason, such as ENOENT.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refused();
    // O_NONBLOCK keeps an open of a FIFO from waiting for a writer; O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return refused();
    }
    return fd;
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t most) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes = ReadWhole(fd, most);
    // Saved before close, which could overwrite the reason ReadWhole gave.
    const int error = errno;
    close(fd);
    errno = error;
    return bytes;
}

bool SyncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a/b" gives "a", "/etc" gives "/" and "file" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

int MakeFoldersAt(int dirFd, const std::vector<std::string>& parts, bool followLinks,
                  const std::function<void(size_t index)>& beforeMake, size_t* failedAt) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    // The caller's descriptor is duplicated, so closing folder.fd as the walk descends never
    // closes dirFd. AT_FDCWD is turned into a real descriptor for ".".
    ClosedFd folder{dirFd == AT_FDCWD ? open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : fcntl(dirFd, F_DUPFD_CLOEXEC, 0)};
    // Cleared first, so it reads 0 also when the first folder cannot be opened.
    if (failedAt != nullptr) *failedAt = 0;
    if (folder.fd < 0) return -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        const char* name = parts[i].c_str();
        const auto failed = [&](int error) {
            if (failedAt != nullptr) *failedAt = i;
            errno = error;
            return -1;
        };
        int next = openat(folder.fd, name, flags);
        struct stat st;
        if (next < 0 && NotThere(errno)) {
            // A link to nothing stands in the way.
            if (fstatat(folder.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return failed(ENOTDIR);
            if (beforeMake) beforeMake(i);
            // Syncing the parent right after each mkdir makes a folder's name durable before
            // anything is made inside it.
            if (mkdirat(folder.fd, name, 0755) != 0 || fsync(folder.fd) != 0) return failed(errno);
            // The folder just made is reopened without following, so a link put at the name
            // meanwhile fails the open.
            next = openat(folder.fd, name, flags | O_NOFOLLOW);
        } else if (next < 0 && errno == ENOTDIR && !followLinks &&
                   fstatat(folder.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            // Without followLinks, O_NOFOLLOW makes a link fail the open; a link found here is
            // reported as ELOOP rather than ENOTDIR.
            return failed(ELOOP);
        }
        if (next < 0) return failed(errno);
        // The parent is closed only after its child is open, so folder.fd always holds an open
        // folder while the loop runs.
        close(folder.fd);
        folder.fd = next;
    }
    // Take hands the descriptor to the caller, so the destructor leaves it open.
    return folder.Take();
}

bool MakeFolders(const std::string& path, const std::function<void(const std::string& folder)>& beforeMake,
                 std::string* failedAt) {
    std::vector<std::string> parts;
    std::vector<std::string> paths;  // each folder's path as path spells it
    // Empty pieces are skipped: "/a//b/" gives parts "a" and "b", with paths "/a" and "/a//b".
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
            paths.push_back(path.substr(0, end));
        }
        start = end + 1;
    }
    const bool absolute = !path.empty() && path[0] == '/';
    // AT_FDCWD is negative, so ClosedFd never tries to close it.
    const ClosedFd root{absolute ? open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD};
    size_t failed = 0;
    const int fd = MakeFoldersAt(
        root.fd, parts, true,
        [&](size_t i) {
            if (beforeMake) beforeMake(paths[i]);
        },
        &failed);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    // A path with no parts, such as "" or "/", is reported whole.
    if (failedAt != nullptr) *failedAt = paths.empty() ? path : paths[failed];
    return false;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
    const size_t slash = path.rfind('/');
    // A slash at index 0 means the parent is the root folder, so nothing is made.
    if (slash != std::string::npos && slash != 0 && !MakeFolders(path.substr(0, slash))) return false;
    RemoveLeftoverTemporaries(path);
    std::string temporary;
    bool written = false;
    // A name taken already (by chance, or by a writer that still runs) is passed for another.
    for (int attempt = 0; attempt < 8 && !written; ++attempt) {
        // For example "cfg.tmp4321-" followed by the random hex tail that WriterOf expects.
        temporary = path + kTemporary + std::to_string(getpid()) + "-" + RandomHexDigits(kRandomDigits / 2);
        written = WriteNewFile(temporary, bytes, mode);
        if (!written && errno != EEXIST) return false;
    }
    if (!written) return false;
    // rename swaps the new file in at once; on failure the temporary is removed and rename's errno
    // is kept.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return SyncFolderOf(path);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode) {
    // O_EXCL with O_NOFOLLOW fails on any existing name, link included. The file is 0600 while
    // being written and gets mode only after its bytes are in.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && (fchmod(fd, mode) == 0 || ModeNotKept(errno)) && fsync(fd) == 0;
    // close runs even after a failure, and its own failure fails the write.
    ok = close(fd) == 0 && ok;
    if (ok) return true;
    const int error = errno;
    // A partial file is removed so nothing of a failed write is left.
    unlink(path.c_str());
    errno = error;
    return false;
}
