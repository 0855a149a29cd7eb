#include "setup/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/whole_file.h"
#include "setup/install_folder.h"
#include "setup/mount_point.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
// Folders of the way held at most besides the folder itself: a walk deeper than that opens the
// ones it let go again from the nearest one held.
constexpr size_t kMostHeld = 16;

// Whether a call failed with error because it is not available here rather than for what it was
// asked: an older kernel does not know it (ENOSYS), and a sandbox's or container's filter answers a
// call it does not know with EPERM, or with EINVAL or E2BIG for a structure it cannot read.
bool Unavailable(int error) {
    return error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG;
}

// Once a call was unavailable, the process does without it: openat2, whose place the mount check
// takes, and statx, whose place fstat and the process's descriptor table take. A statx that gives
// no mount id (kernels before 5.8, or the C library's stand-in where the kernel has no statx) is
// done without as well: the device alone does not tell a folder bound from the same drive.
std::atomic<bool> g_noOpenat2{false};
std::atomic<bool> g_noStatx{false};

// How a name in the folder open at fd is reached when opening it as a folder failed with error;
// error becomes ELOOP for a link.
Reach NotAFolder(int fd, const std::string& name, int& error) {
    struct stat st;
    if (error != ENOTDIR) return NotThere(error) ? Reach::Missing : Reach::CouldNot;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) error = ELOOP;
        return Reach::Refused;
    }
    error = errno;
    return NotThere(error) ? Reach::Missing : Reach::CouldNot;
}

}  // namespace

FolderHandle::FolderHandle(std::string folder, bool crossMounts)
    : folder_(std::move(folder)), crossMounts_(crossMounts) {
    opened_.path = folder_;
    const std::optional<std::vector<std::string>> parts =
        !folder_.empty() && folder_[0] == '/' ? AbsoluteComponents(folder_) : std::nullopt;
    if (!parts) {
        opened_ = {Reach::CouldNot, EINVAL, folder_};
        return;
    }
    constexpr int kWayFlags = kFolderFlags | O_NOFOLLOW | O_CLOEXEC;
    int fd = open("/", kWayFlags);
    for (size_t i = 0; fd >= 0 && i < parts->size(); ++i) {
        const int next = openat(fd, (*parts)[i].c_str(), kWayFlags);
        int error = errno;
        if (next < 0) {
            // A link on the way is no way in: nothing below it is what was taken. Another kind of
            // file in its place holds nothing.
            const Reach reach = NotAFolder(fd, (*parts)[i], error);
            opened_ = reach == Reach::CouldNot || error == ELOOP ? Reached{Reach::CouldNot, error, folder_}
                                                                 : Reached{Reach::Missing, 0, folder_};
        }
        close(fd);
        fd = next;
    }
    if (fd >= 0 && !LookAt(fd, "", mount_)) {
        opened_ = {Reach::CouldNot, errno, folder_};
        close(fd);
        return;
    }
    if (fd >= 0) {
        root_ = fd;
    } else if (opened_.state == Reach::Found) {
        opened_ = {Reach::CouldNot, errno, folder_};
    }
}

FolderHandle::~FolderHandle() {
    for (size_t level : held_) close(way_[level].fd);
    if (root_ >= 0) close(root_);
}

std::string FolderHandle::PathOf(const Name& name) const {
    std::string path = folder_;
    for (size_t i = 0; i < name.size(); ++i) path += (i == 0 ? "" : "/") + name[i];
    return path;
}

std::string FolderHandle::FolderPathOf(const Name& name, size_t count) const {
    const std::string path = PathOf(Name(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(count)));
    return count == 0 ? path : path + "/";
}

Reached FolderHandle::Answer(const Name& name, Reach state, int error) const {
    return {state, error, PathOf(name)};
}

Reached FolderHandle::Failed(const Name& name, int error) const {
    return Answer(name, NotThere(error) ? Reach::Missing : Reach::CouldNot, error);
}

void FolderHandle::Changed(size_t count) {
    // The folder was just walked to: it ends the way.
    if (count == 0) {
        rootChanged_ = true;
    } else {
        way_[count - 1].changed = true;
    }
}

int FolderHandle::OpenBelow(int dirFd, const std::string& name, int flags, mode_t mode) const {
    flags |= O_NOFOLLOW | O_CLOEXEC;
    if (crossMounts_) return openat(dirFd, name.c_str(), flags, mode);
    if (!g_noOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags);
        how.mode = (flags & O_CREAT) != 0 ? mode : 0;
        how.resolve = RESOLVE_NO_XDEV;
        const long fd = syscall(SYS_openat2, dirFd, name.c_str(), &how, sizeof how);
        if (fd >= 0 || !Unavailable(errno)) return static_cast<int>(fd);
        // Not available here: the open below answers, with its own reason where it fails too.
        g_noOpenat2.store(true, std::memory_order_relaxed);
    }
    // Looked at before the open, so that a file mounted there is not cut by O_TRUNC, and after it.
    mode_t found = 0;
    int error = 0;
    if (AnotherMount(dirFd, name, found, error)) {
        errno = EXDEV;
        return -1;
    }
    const int fd = openat(dirFd, name.c_str(), flags, mode);
    Look opened;
    const bool looked = fd >= 0 && LookAt(fd, "", opened);
    if (fd >= 0 && (!looked || Apart(mount_, opened))) {
        error = looked ? EXDEV : errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool FolderHandle::LookAt(int dirFd, const char* name, Look& look) {
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (!g_noStatx.load(std::memory_order_relaxed)) {
        struct statx sx {};
        const int looked = statx(dirFd, name, flags, STATX_TYPE | STATX_MNT_ID, &sx);
        if (looked == 0 && (sx.stx_mask & STATX_MNT_ID) != 0) {
            look.mode = sx.stx_mode;
            look.hasMountId = true;
            look.mountId = sx.stx_mnt_id;
            look.mountRoot = (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
            look.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
            return true;
        }
        if (looked != 0 && !Unavailable(errno)) return false;
        g_noStatx.store(true, std::memory_order_relaxed);
    }
    // The mount's id as the process's descriptor table tells it, where /proc is there; else the
    // device alone, which tells another drive, though not a folder bound there from the same one.
    const int fd = name[0] == '\0' ? dirFd : openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool statted = fstat(fd, &st) == 0;
    const int error = errno;
    const std::optional<uint64_t> id = statted ? MountIdOf(fd) : std::nullopt;
    if (fd != dirFd) close(fd);
    errno = error;
    if (!statted) return false;
    look = {st.st_mode, id.has_value(), id.value_or(0), false, st.st_dev};
    return true;
}

bool FolderHandle::Apart(const Look& here, const Look& there) {
    if (here.hasMountId && there.hasMountId) return here.mountId != there.mountId;
    return there.mountRoot || here.device != there.device;
}

bool FolderHandle::AnotherMount(int dirFd, const std::string& name, mode_t& mode, int& error) const {
    Look there;
    if (!LookAt(dirFd, name.c_str(), there)) {
        error = errno;
        mode = 0;
        return false;
    }
    error = 0;
    mode = there.mode;
    return !crossMounts_ && Apart(mount_, there);
}

Reached FolderHandle::WayStopped(const Name& name, size_t index, int dirFd, int error) const {
    if (error == EXDEV) return {Reach::Refused, EXDEV, FolderPathOf(name, index + 1)};
    if (error == EACCES) {
        // Either the folder holding the component cannot be searched, or the component cannot be
        // read: the folder that needs its permissions is named, once for all the names in it.
        struct stat st;
        const bool searchable = fstatat(dirFd, name[index].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        return {Reach::CouldNot, EACCES, FolderPathOf(name, searchable ? index + 1 : index)};
    }
    const Reach reach = NotAFolder(dirFd, name[index], error);
    if (reach == Reach::CouldNot) return {Reach::CouldNot, error, FolderPathOf(name, index + 1)};
    // Named as asked: what the user is told of is the file, whatever stopped the way to it.
    return Answer(name, reach, error);
}

void FolderHandle::LetGo(size_t level) {
    Level& at = way_[level];
    // The folder is on the disk before the walk leaves it, so that no descriptor waits for the sync.
    if (at.changed && fsync(at.fd) != 0 && syncError_ == 0) {
        syncError_ = errno;
        Name name;
        for (size_t i = 0; i <= level; ++i) name.push_back(way_[i].name);
        syncFailed_ = PathOf(name);
    }
    at.changed = false;
    close(at.fd);
    at.fd = -1;
}

void FolderHandle::Hold(size_t level, int fd) {
    way_[level].fd = fd;
    held_.push_back(level);
    // The shallowest folders held go first; the deepest stays, and so does the folder itself.
    while (held_.size() > kMostHeld) {
        LetGo(held_.front());
        held_.pop_front();
    }
}

void FolderHandle::Leave(size_t keep) {
    while (!held_.empty() && held_.back() >= keep) {
        LetGo(held_.back());
        held_.pop_back();
    }
    way_.resize(std::min(keep, way_.size()));
}

int FolderHandle::Held(const Name& name, size_t count, Reached& reached) {
    if (opened_.state != Reach::Found) {
        reached = Answer(name, opened_.state, opened_.error);
        return -1;
    }
    size_t common = 0;
    while (common < way_.size() && common < count && way_[common].name == name[common]) ++common;
    Leave(common);
    // From the deepest folder held on the way, the ones below it opened again.
    const size_t from = held_.empty() ? 0 : held_.back() + 1;
    int fd = from == 0 ? root_ : way_[from - 1].fd;
    const auto descend = [&](size_t level) {
        const int next = OpenBelow(fd, name[level], kFolderFlags);
        if (next < 0) {
            const int error = errno;
            reached = WayStopped(name, level, fd, error);
            // The way ends above what could not be opened.
            Leave(level);
            return false;
        }
        if (level == way_.size()) way_.push_back({name[level], -1, false});
        Hold(level, next);
        fd = next;
        return true;
    };
    for (size_t level = from; level < count; ++level) {
        if (!descend(level)) return -1;
    }
    reached = Answer(name, Reach::Found);
    return fd;
}

Reached FolderHandle::Find(const Name& name, bool folder) {
    Reached reached;
    if (name.empty()) return folder ? opened_ : Answer(name, Reach::Refused);
    const int fd = Parent(name, reached);
    if (fd < 0) return reached;
    mode_t mode = 0;
    int error = 0;
    if (AnotherMount(fd, name.back(), mode, error)) {
        const bool isFolder = S_ISDIR(mode);
        return {Reach::Refused, EXDEV, isFolder ? FolderPathOf(name, name.size()) : PathOf(name)};
    }
    if (error == EACCES) return {Reach::CouldNot, EACCES, FolderPathOf(name, name.size() - 1)};
    if (error != 0) return Failed(name, error);
    if (folder ? S_ISDIR(mode) : S_ISREG(mode)) return Answer(name, Reach::Found);
    return Answer(name, Reach::Refused, S_ISLNK(mode) ? ELOOP : 0);
}

Reached FolderHandle::Status(const Name& file, struct stat& st) {
    Reached reached = Find(file);
    if (reached.state != Reach::Found) return reached;
    const int fd = Parent(file, reached);
    if (fd < 0) return reached;
    if (fstatat(fd, file.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Failed(file, errno);
    // Swapped since the look: what stands there now is not a file.
    return S_ISREG(st.st_mode) ? reached : Answer(file, Reach::Refused);
}

Reached FolderHandle::Make(const Name& name,
                           const std::function<void(const std::string& below)>& beforeMake) {
    Reached reached;
    if (name.empty()) return opened_;
    // The folders there already are walked as every name is; only the missing ones are made.
    const auto upTo = [&](size_t count) {
        return Name(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(count));
    };
    if (Held(name, name.size(), reached) >= 0) return reached;
    // The way ends above the first folder that could not be opened.
    const size_t there = std::min(way_.size(), name.size() - 1);
    if (reached.state == Reach::Refused && !OnAnotherMount(reached))
        return Answer(upTo(there + 1), reached.state, reached.error);
    if (reached.state != Reach::Missing) return reached;
    const int fd = Held(name, there, reached);
    if (fd < 0) return reached;
    const Name rest(name.begin() + static_cast<std::ptrdiff_t>(there), name.end());
    size_t failed = 0;
    const int made = MakeFoldersAt(
        fd, rest, false,
        [&](size_t i) {
            if (beforeMake) beforeMake(PathOf(upTo(there + i + 1)).substr(folder_.size()));
        },
        &failed);
    if (made < 0) {
        const int error = errno;
        return Answer(upTo(there + failed + 1),
                      error == ELOOP || error == ENOTDIR ? Reach::Refused : Reach::CouldNot, error);
    }
    // Each folder made was synced into its parent; only the last one is held.
    for (size_t i = there; i < name.size(); ++i) way_.push_back({name[i], -1, false});
    Hold(name.size() - 1, made);
    return Answer(name, Reach::Found);
}

Reached FolderHandle::Delete(const Name& file) {
    Reached reached = Find(file);
    if (reached.state != Reach::Found) return reached;
    const int fd = Parent(file, reached);
    if (fd < 0) return reached;
    if (unlinkat(fd, file.back().c_str(), 0) != 0) return Failed(file, errno);
    Changed(file.size() - 1);
    return reached;
}

Reached FolderHandle::Rename(const Name& from, const std::string& to) {
    Reached reached = Find(from);
    if (reached.state != Reach::Found) return reached;
    const int fd = Parent(from, reached);
    if (fd < 0) return reached;
    Name toName = from;
    toName.back() = to;
    const NoReplace renamed = RenameNoReplace(fd, from.back().c_str(), fd, to.c_str());
    if (renamed == NoReplace::Failed) return Answer(toName, Reach::CouldNot, errno);
    if (renamed == NoReplace::NotAvailable) {
        // No rename that refuses a name there: the look and the rename are apart, but one setup runs
        // at a time.
        struct stat st;
        const bool there = fstatat(fd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (there || errno != ENOENT) return Answer(toName, Reach::CouldNot, there ? EEXIST : errno);
        if (renameat(fd, from.back().c_str(), fd, to.c_str()) != 0)
            return Answer(toName, Reach::CouldNot, errno);
    }
    Changed(from.size() - 1);
    return reached;
}

Reached FolderHandle::Truncate(const Name& file, off_t size) {
    Reached reached;
    const int fd = Open(file, O_WRONLY, 0, reached);
    if (fd < 0) return reached;
    struct stat st;
    const bool ok =
        fstat(fd, &st) == 0 && (st.st_size <= size || (ftruncate(fd, size) == 0 && fsync(fd) == 0));
    const int error = errno;
    close(fd);
    return ok ? reached : Answer(file, Reach::CouldNot, error);
}

Reached FolderHandle::RemoveIfEmpty(const Name& folder) {
    Reached reached;
    if (folder.empty()) return RemoveItself();
    const int fd = Parent(folder, reached);
    if (fd < 0) return reached;
    mode_t mode = 0;
    int error = 0;
    // A mount point is never emptied from here: what is mounted there is the user's.
    if (AnotherMount(fd, folder.back(), mode, error))
        return {Reach::Refused, EXDEV, FolderPathOf(folder, folder.size())};
    if (error == EACCES) return {Reach::CouldNot, EACCES, FolderPathOf(folder, folder.size() - 1)};
    if (unlinkat(fd, folder.back().c_str(), AT_REMOVEDIR) != 0) {
        if (errno == ENOTDIR) return Answer(folder, Reach::Refused, errno);
        return Failed(folder, NotRemoved(folder, errno));
    }
    Changed(folder.size() - 1);
    return reached;
}

int FolderHandle::NotRemoved(const Name& folder, int error) {
    // Drives answer the removal of a folder that holds something each their own way (EEXIST, or
    // EPERM through fusefat); a mount point (EBUSY) or a folder not reached says something else.
    if (error == ENOTEMPTY || error == EBUSY || error == ENOTDIR || NotThere(error)) return error;
    const std::optional<std::vector<std::string>> names = Names(folder);
    return names && !names->empty() ? ENOTEMPTY : error;
}

Reached FolderHandle::RemoveItself() {
    const std::optional<Name> parts = AbsoluteComponents(folder_);
    if (opened_.state != Reach::Found || !parts || parts->empty())
        return opened_.state != Reach::Found ? opened_ : Answer({}, Reach::Refused);
    // Through the folder holding it, walked from the root folder as the folder itself was.
    FolderHandle top("/", true);
    Reached reached;
    const int parent = top.Parent(*parts, reached);
    if (parent < 0) return reached;
    // Only the very folder held goes: another one put at its name since is not the one it held.
    struct stat there, held;
    if (fstatat(parent, parts->back().c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || fstat(root_, &held) != 0)
        return top.Failed(*parts, errno);
    if (there.st_dev != held.st_dev || there.st_ino != held.st_ino) return top.Answer(*parts, Reach::Missing);
    if (unlinkat(parent, parts->back().c_str(), AT_REMOVEDIR) != 0)
        return top.Failed(*parts, NotRemoved({}, errno));
    top.Changed(parts->size() - 1);
    std::string failed;
    if (!top.SyncChanged(&failed)) return {Reach::CouldNot, errno, failed};
    // Gone with all it held: nothing in it waits for a sync (a FUSE drive refuses to sync a folder
    // that is gone), and every name in it is missing.
    for (Level& level : way_) level.changed = false;
    Leave(0);
    rootChanged_ = false;
    close(root_);
    root_ = -1;
    opened_ = {Reach::Missing, 0, folder_};
    return top.Answer(*parts, Reach::Found);
}

int FolderHandle::Open(const Name& file, int flags, mode_t mode, Reached& reached) {
    if (file.empty()) {
        reached = Answer(file, Reach::Refused);
        return -1;
    }
    const int folder = Parent(file, reached);
    if (folder < 0) return -1;
    // Not blocking: a pipe planted at the name is refused below, not waited on.
    const int fd = OpenBelow(folder, file.back(), flags | O_NONBLOCK, mode);
    if (fd < 0) {
        const int error = errno;
        struct stat st;
        if (error == ELOOP || error == EXDEV) {
            reached = Answer(file, Reach::Refused, error);
        } else if (error == EACCES && fstatat(folder, file.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                   errno == EACCES) {
            reached = {Reach::CouldNot, EACCES, FolderPathOf(file, file.size() - 1)};
        } else {
            reached = Failed(file, error);
        }
        return -1;
    }
    if (flags & O_CREAT) Changed(file.size() - 1);
    struct stat st;
    const bool statted = fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const int error = errno;
        close(fd);
        reached = statted ? Answer(file, Reach::Refused) : Answer(file, Reach::CouldNot, error);
        return -1;
    }
    reached = Answer(file, Reach::Found);
    return fd;
}

std::optional<std::vector<std::string>> FolderHandle::Names(const Name& folder) {
    Reached reached;
    const int held = Held(folder, folder.size(), reached);
    const int fd = held < 0 ? -1 : openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0) close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

bool FolderHandle::SyncChanged(std::string* failed) {
    const auto fail = [&](const std::string& path, int error) {
        if (failed != nullptr) *failed = path;
        errno = error;
        return false;
    };
    if (syncError_ != 0) return fail(syncFailed_, syncError_);
    // What is not held was synced as the walk let it go: the folders of the way held, deepest first,
    // and the folder itself are left.
    Name name;
    for (const Level& level : way_) name.push_back(level.name);
    for (size_t level = way_.size(); level-- > 0; name.pop_back()) {
        if (!way_[level].changed) continue;
        if (fsync(way_[level].fd) != 0) return fail(PathOf(name), errno);
        way_[level].changed = false;
    }
    if (rootChanged_) {
        if (fsync(root_) != 0) return fail(folder_, errno);
        rootChanged_ = false;
    }
    return true;
}

Reached FolderHandle::Link(const Name& from, const std::string& to) {
    Reached reached = Find(from);
    if (reached.state != Reach::Found) return reached;
    Name toName = from;
    toName.back() = to;
    const int fd = Parent(from, reached);
    if (fd < 0) return reached;
    if (linkat(fd, from.back().c_str(), fd, to.c_str(), 0) != 0)
        return Answer(toName, Reach::CouldNot, errno);
    Changed(from.size() - 1);
    return reached;
}

Reached FolderHandle::Replace(const Name& from, const std::string& to) {
    Reached reached = Find(from);
    if (reached.state != Reach::Found) return reached;
    Name toName = from;
    toName.back() = to;
    const Reached there = Find(toName);
    if (there.state == Reach::Refused || there.state == Reach::CouldNot) return there;
    const int fd = Parent(from, reached);
    if (fd < 0) return reached;
    if (renameat(fd, from.back().c_str(), fd, to.c_str()) != 0) return Answer(toName, Reach::CouldNot, errno);
    Changed(from.size() - 1);
    return reached;
}
