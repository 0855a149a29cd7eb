#include "foundation/fw.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>

#include "foundation/byte_order.h"
#include "foundation/damaged_file.h"
#include "foundation/disk_path.h"
#include "platform/whole_file.h"

namespace {

String Described(const char* what, const String& file, const std::string& reason) {
    const std::string text = std::string(what) + " \"" + std::string(file.View()) + "\": " + reason;
    return String::FromBytes(text.data(), text.size());
}

// Where what stands at path is not a file to replace, the refusal, warned of once.
void RefuseWhatIsNotAFile(const char* what, const String& name, const std::string& path) {
    const std::string notAFile = NotAFile(path);
    if (notAFile.empty()) return;
    WarnNotWritten(name.Text(), notAFile);
    throw FileWriteError(what, name, notAFile);
}

// Writers of one target at the same time each take a slot of their own.
constexpr int kTemporarySlots = 4;

std::string TemporaryPath(const std::string& target, int slot) {
    return target + ".tmp" + std::to_string(slot);
}

// True when fd is still the file at path: a writer that renamed it away may have let go of it.
bool StillAt(int fd, const std::string& path) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A writer holds an exclusive lock on its temporary file for as long as it lives, and the lock
// goes with the process, so an unlocked temporary file is left over from a write that was killed.
// Opens path locked if it is such a leftover; -1 when it is missing or a live writer's.
int OpenLeftover(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillAt(fd, path)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Creates and locks a fresh temporary file in slot; -1 with errno set when it cannot be made, EBUSY
// when a live writer holds the slot.
int CreateInSlot(const std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillAt(fd, path)) return fd;
            close(fd);
            continue;
        }
        if (errno != EEXIST) return -1;
        int leftover = OpenLeftover(path);
        if (leftover < 0) {
            if (access(path.c_str(), F_OK) == 0) break;  // a live writer's
            continue;                                    // gone meanwhile
        }
        unlink(path.c_str());
        close(leftover);
    }
    errno = EBUSY;
    return -1;
}

// Opens a fresh temporary file next to target in the first free slot and removes the leftovers
// of killed writes in the other slots. The file takes the permission bits of the file it replaces,
// where the drive keeps them, and is always one its writer can read and write again: a file of mode
// 000 (or another user's) is not made again as one the game cannot read back.
// -1 with errno set when none can be made.
int OpenTemporary(const std::string& target, std::string& path) {
    int fd = -1;
    int slot = 0;
    // Only a slot a live writer holds sends this one on to the next.
    for (; slot < kTemporarySlots && fd < 0; ++slot) {
        fd = CreateInSlot(TemporaryPath(target, slot));
        if (fd < 0 && errno != EBUSY) return -1;
    }
    if (fd < 0) return -1;
    path = TemporaryPath(target, slot - 1);
    for (; slot < kTemporarySlots; ++slot) {
        const std::string other = TemporaryPath(target, slot);
        int leftover = OpenLeftover(other);
        if (leftover < 0) continue;
        unlink(other.c_str());
        close(leftover);
    }
    struct stat replaced;
    if (stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        fchmod(fd, (replaced.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0 && !ModeNotKept(errno)) {
        const int error = errno;
        unlink(path.c_str());
        close(fd);
        path.clear();
        errno = error;
        return -1;
    }
    return fd;
}

// Opens target to append to it; -1 with errno set when it cannot be. size: its length before.
int OpenToAppend(const std::string& target, off_t& size) {
    // Not blocking: a pipe at the name (the log's, say) is refused below, never waited on.
    const int fd =
        open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    struct stat opened;
    if (fd < 0) return -1;
    const bool statted = fstat(fd, &opened) == 0;
    if (!statted || !S_ISREG(opened.st_mode)) {
        const int error = statted ? kNotARegularFile : errno;
        close(fd);
        errno = error;
        return -1;
    }
    size = opened.st_size;
    return fd;
}

// Cuts an appended file back to the size it had, through its descriptor while it is open.
bool CutBack(int fd, const std::string& path, off_t size) {
    return fd >= 0 ? ftruncate(fd, size) == 0 : truncate(path.c_str(), size) == 0;
}

}  // namespace

FileWriteError::FileWriteError(const char* what, const String& file, int error)
    : WarnExep(1, Described(what, file, std::strerror(error)), 0), file(file), error(error) {}

FileWriteError::FileWriteError(const char* what, const String& file, const std::string& notAFile)
    : WarnExep(1, Described(what, file, notAFile + ", left as it is"), 0),
      file(file),
      error(kNotARegularFile),
      notAFile(true) {}

void LogWriteFailure(const FileWriteError& error) noexcept {
    if (!error.notAFile) LogEngineError(error);
}

FW::~FW() {
    CloseOnDestroy();
}

void FW::CloseOnDestroy() noexcept {
    if (fd_ < 0) return;
    // Unwinding: the content is unfinished. Otherwise the file is finished as Close does, but no
    // exception may leave a destructor: a failed finish leaves the target as it was.
    if (std::uncaught_exceptions() > uncaughtAtCreate_) {
        Abandon();
        return;
    }
    try {
        Close();
    } catch (...) {
        Abandon();
    }
}

void FW::Create(const String& name, uint8_t flags) {
    if (fd_ >= 0) Close();
    const std::string named = DiskPathForCreate(name.View());
    if (named.empty()) throw FileWriteError(kCannotCreateFile, name, EACCES);
    // An append follows a link as it opens; a new file is put in place in its target's folder.
    const std::string path = (flags & 1) != 0 ? named : LinkTarget(named);
    if (path.empty()) throw FileWriteError(kCannotCreateFile, name, errno);
    if ((flags & 1) == 0) RefuseWhatIsNotAFile(kCannotCreateFile, name, named);
    std::string temporary;
    off_t size = 0;
    const int fd = (flags & 1) != 0 ? OpenToAppend(path, size) : OpenTemporary(path, temporary);
    if (fd < 0) throw FileWriteError(kCannotCreateFile, name, errno);
    fd_ = fd;
    name_ = name;
    target_ = path;
    temporary_ = temporary;
    append_ = (flags & 1) != 0;
    appendedFrom_ = size;
    buffered_ = 0;
    uncaughtAtCreate_ = std::uncaught_exceptions();
    BeginStream();
}

void FW::Write(const void* buffer, uint32_t n) {
    RawWrite(buffer, n);
}

void FW::WriteU16(uint16_t value) {
    uint8_t bytes[2];
    StoreU16(bytes, value);
    Write(bytes, 2);
}

void FW::WriteU32(uint32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, value);
    Write(bytes, 4);
}

uint32_t FW::RawWrite(const void* buffer, uint32_t n) {
    if (fd_ < 0) throw WarnExep(1, String("File not OPENED!"), 0);
    if (n == 0) return 0;
    if (n > buffer_.size() - buffered_) {
        Flush();
        if (n >= buffer_.size()) {
            if (!WriteAll(fd_, std::string_view(static_cast<const char*>(buffer), n))) Fail(errno);
            return n;
        }
    }
    std::memcpy(buffer_.data() + buffered_, buffer, n);
    buffered_ += n;
    return n;
}

void FW::Flush() {
    const std::string_view bytes(reinterpret_cast<const char*>(buffer_.data()), buffered_);
    buffered_ = 0;
    if (!bytes.empty() && !WriteAll(fd_, bytes)) Fail(errno);
}

uint32_t FW::Seek(int64_t offset, int origin) {
    if (fd_ < 0) return 0;
    Flush();
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0) Fail(errno);
    return static_cast<uint32_t>(position);
}

void FW::Close() {
    if (fd_ < 0) return;
    Flush();
    if (append_) {
        const int closed = close(fd_);
        const int error = errno;
        fd_ = -1;
        if (closed != 0) Fail(error);
        Forget();
        return;
    }
    if (fsync(fd_) != 0) Fail(errno);
    // The file stays locked until it has its name, so that a writer starting meanwhile does not
    // take it for a leftover: a second descriptor keeps the lock while the first is closed, and
    // that close is checked before the rename.
    const int lock = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) Fail(errno);
    const int closed = close(fd_);
    const int error = errno;
    fd_ = lock;
    if (closed != 0) Fail(error);
    if (rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
    // Only the lock goes now: the content was synced, and its close checked.
    close(fd_);
    const String name = name_;
    const std::string target = target_;
    Forget();
    if (!SyncFolderOf(target)) throw FileWriteError(kCannotWriteFile, name, errno);
}

void FW::Fail(int error) {
    const String name = name_;
    Abandon();
    throw FileWriteError(kCannotWriteFile, name, error);
}

void FW::Abandon() {
    if (append_) {
        if (!CutBack(fd_, target_, appendedFrom_)) {
            // Nothing more can be done: the file keeps what the failed append wrote.
        }
    } else if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
    if (fd_ >= 0) close(fd_);
    Forget();
}

void FW::Forget() {
    fd_ = -1;
    name_ = String();
    target_.clear();
    temporary_.clear();
    append_ = false;
    appendedFrom_ = 0;
    buffered_ = 0;
}
