// Small files read and written whole: the one writer of the files the setup tools write whole
// (install record, menu entries, the room's copy of the list, "Language.LCFG" that Tonvik writes),
// and the one reader of their small files, with a limit no file of theirs reaches, so that a file
// of any size never sizes an allocation. A file written here, and a folder made here, keep their
// names after a power cut once the call has returned.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Closes a descriptor it was handed (-1: none) on every way out, unless taken from it.
struct ClosedFd {
    explicit ClosedFd(int descriptor) : fd(descriptor) {}
    ~ClosedFd() {
        if (fd >= 0) close(fd);
    }
    ClosedFd(const ClosedFd&) = delete;
    ClosedFd& operator=(const ClosedFd&) = delete;
    int Take() { return std::exchange(fd, -1); }

    int fd;
};

// Whether fchmod failed with error because the drive keeps no modes (FAT drives: ENOSYS through
// FUSE, EPERM from the kernel's driver), which is no failure of a write: the file, made by the
// writer, is its own.
bool ModeNotKept(int error);

// Makes the file path, which must not be there (O_EXCL, never through a link), with bytes and mode
// (where the drive keeps modes), synced. False with errno set when it cannot (EEXIST: a name is
// there), and nothing of it left.
bool WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode);

// Creates the folders of path's parent as needed (MakeFolders), writes bytes to a fresh file beside
// path ("<path>.tmp<process id>-<random>", a name no leftover can hold), syncs it, gives it mode
// (where the drive keeps modes: a FAT drive's refusal is passed over), renames it over path (a
// link at path is replaced, not followed) and syncs the folder. The temporary files of writers of
// path that were killed are removed first. False on any failure, with path unchanged (or, when
// only the folder's sync failed, replaced but not yet durable) and errno saying why.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);

// errno when something other than a regular file or a folder stands where a file is to be read: a
// pipe, a device or a socket. Such a file is never read, since an open or a read of one may wait
// for ever; an open of a device of no driver gives the same.
inline constexpr int kNotARegularFile = ENODEV;

// Opens the regular file at path (links followed) for reading, without waiting on what stands
// there: its descriptor, the caller's to close, or -1 with errno set (kNotARegularFile, or EISDIR
// for a folder).
int OpenRegularFile(const std::string& path);

// The bytes of the regular file at path. Nothing when it cannot be opened or read (errno says why,
// as OpenRegularFile gives it), or when it holds more than most bytes (errno is EFBIG).
std::optional<std::string> ReadWholeFile(const std::string& path, size_t most);
// The same for the file open at fd, from its start.
std::optional<std::string> ReadWhole(int fd, size_t most);

// Makes the folder of path durable on the disk: a file just made or renamed there keeps its name
// after a power cut. errno says why when it fails.
bool SyncFolderOf(const std::string& path);

// Whether a look at one name in a folder that failed with error says it is not there: nothing of
// that name, or a name longer than any file's can be. Any other failure says nothing of it.
inline bool NotThere(int error) {
    return error == ENOENT || error == ENAMETOOLONG;
}

// Makes each missing folder of parts below the folder open at dirFd (AT_FDCWD: the working
// folder), outermost first, each synced into its parent before the next is made; beforeMake, when
// given, is told of each (its index in parts) before it is made (what it throws stops the making).
// A folder already there is passed, and with followLinks so is a link to one; without, a link on
// the way refuses (ELOOP). The descriptor of the last folder, the caller's to close; -1 with errno
// set, and failedAt (when given) the index, when a folder cannot be opened, made or synced, or
// something other than a folder stands in the way (ENOTDIR).
int MakeFoldersAt(int dirFd, const std::vector<std::string>& parts, bool followLinks,
                  const std::function<void(size_t index)>& beforeMake = {}, size_t* failedAt = nullptr);

// MakeFoldersAt for each folder along path (itself included), from the root folder or the working
// folder, following links; beforeMake and failedAt name the folder by its path.
bool MakeFolders(const std::string& path,
                 const std::function<void(const std::string& folder)>& beforeMake = {},
                 std::string* failedAt = nullptr);

// Whether a failed linkat says the drive keeps no second names for a file (FAT and exFAT drives,
// through the kernel or FUSE), or that a sandbox refuses the call.
bool LinksUnavailable(int error);

// How RenameNoReplace ended.
enum class NoReplace {
    Done,          // the file is at its new name
    Failed,        // errno says why (EEXIST: a name is there); from is as it was
    NotAvailable,  // the system has no rename that refuses a name that is there; from is as it was
};
// Puts the file at from (in the folder open at fromDir; AT_FDCWD for the working folder) at the name
// to (in the folder open at toDir), never over a name there. Where renameat2's flag is not available
// (a file system without it: EINVAL; a kernel or a sandbox's filter that refuses the call: ENOSYS,
// EPERM), a second name made with linkat and from unlinked do it: a from that could not be unlinked
// stays a second name of the file. Where the drive keeps no second names either, NotAvailable: the
// caller's own way is then the last one, since only it knows whether a look before a plain rename is
// enough.
NoReplace RenameNoReplace(int fromDir, const char* from, int toDir, const char* to);

// Writes all of bytes to fd, going on after a short write or an interrupted call. False with errno
// set when it could not (ENOSPC when the system wrote nothing and gave no reason).
bool WriteAll(int fd, std::string_view bytes);

// Removes the temporary files that writers of path left when they were killed, and those bearing
// this process's own id (a pid namespace gives every run the same one); those of other writers
// that still run stay.
void RemoveLeftoverTemporaries(const std::string& path);
