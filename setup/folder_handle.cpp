#include "setup/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/whole_file.h"
#include "setup/install_folder.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders held at most besides those with changes to sync: a list naming many folders is walked
// again rather than held whole.
constexpr size_t kMostHeld = 256;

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

FolderHandle::FolderHandle(std::string folder) : folder_(std::move(folder)) {
    opened_.path = folder_;
    const std::optional<std::vector<std::string>> parts =
        !folder_.empty() && folder_[0] == '/' ? AbsoluteComponents(folder_) : std::nullopt;
    if (!parts) {
        opened_ = {Reach::CouldNot, EINVAL, folder_};
        return;
    }
    int fd = open("/", kFolderFlags);
    for (size_t i = 0; fd >= 0 && i < parts->size(); ++i) {
        const int next = openat(fd, (*parts)[i].c_str(), kFolderFlags);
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
    if (fd >= 0) {
        held_[{}] = fd;
    } else if (opened_.state == Reach::Found) {
        opened_ = {Reach::CouldNot, errno, folder_};
    }
}

FolderHandle::~FolderHandle() {
    for (const auto& [name, fd] : held_) close(fd);
}

std::string FolderHandle::PathOf(const Name& name) const {
    std::string path = folder_;
    for (size_t i = 0; i < name.size(); ++i) path += (i == 0 ? "" : "/") + name[i];
    return path;
}

Reached FolderHandle::Answer(const Name& name, Reach state, int error) const {
    return {state, error, PathOf(name)};
}

Reached FolderHandle::Failed(const Name& name, int error) const {
    return Answer(name, NotThere(error) ? Reach::Missing : Reach::CouldNot, error);
}

void FolderHandle::Changed(const Name& name, size_t count) {
    changed_.insert(Name(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(count)));
}

int FolderHandle::Held(const Name& name, size_t count, Reached& reached) {
    if (opened_.state != Reach::Found) {
        reached = Answer(name, opened_.state, opened_.error);
        return -1;
    }
    Name at(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(count));
    size_t known = count;
    while (held_.count(Name(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(known))) == 0) --known;
    int fd = held_.at(Name(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(known)));
    if (held_.size() > kMostHeld) {
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->first.empty() || it->second == fd || changed_.count(it->first) != 0) {
                ++it;
            } else {
                close(it->second);
                it = held_.erase(it);
            }
        }
    }
    for (size_t i = known; i < count; ++i) {
        const int next = openat(fd, at[i].c_str(), kFolderFlags);
        if (next < 0) {
            int error = errno;
            const Reach reach = NotAFolder(fd, at[i], error);
            // Named as asked: what the user is told of is the file, whatever stopped the way to it.
            reached = Answer(name, reach, error);
            return -1;
        }
        fd = next;
        held_[Name(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(i) + 1)] = fd;
    }
    reached = Answer(name, Reach::Found);
    return fd;
}

Reached FolderHandle::Find(const Name& name, bool folder) {
    Reached reached;
    if (name.empty()) return folder ? opened_ : Answer(name, Reach::Refused);
    const int fd = Parent(name, reached);
    if (fd < 0) return reached;
    struct stat st;
    if (fstatat(fd, name.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Failed(name, errno);
    if (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) return Answer(name, Reach::Found);
    return Answer(name, Reach::Refused, S_ISLNK(st.st_mode) ? ELOOP : 0);
}

Reached FolderHandle::Make(const Name& name,
                           const std::function<void(const std::string& below)>& beforeMake) {
    Reached reached;
    if (name.empty()) return opened_;
    // The folders there already are walked as every name is; only the missing ones are made.
    const auto upTo = [&](size_t count) {
        return Name(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(count));
    };
    size_t there = 0;
    int fd = Held(name, 0, reached);
    for (; fd >= 0 && there < name.size(); ++there) {
        const int next = Held(name, there + 1, reached);
        if (next < 0 && reached.state != Reach::Missing)
            return Answer(upTo(there + 1), reached.state, reached.error);
        if (next < 0) break;
        fd = next;
    }
    if (fd < 0 || there == name.size()) return reached;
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
    held_[name] = made;
    return Answer(name, Reach::Found);
}

Reached FolderHandle::Delete(const Name& file) {
    Reached reached = Find(file);
    if (reached.state != Reach::Found) return reached;
    const int fd = Parent(file, reached);
    if (unlinkat(fd, file.back().c_str(), 0) != 0) return Failed(file, errno);
    Changed(file, file.size() - 1);
    return reached;
}

Reached FolderHandle::Rename(const Name& from, const std::string& to) {
    Reached reached = Find(from);
    if (reached.state != Reach::Found) return reached;
    const int fd = Parent(from, reached);
    Name toName = from;
    toName.back() = to;
    if (renameat2(fd, from.back().c_str(), fd, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return Answer(toName, Reach::CouldNot, errno);
        // A file system without the flag: the look and the rename are apart, but one setup runs at
        // a time.
        struct stat st;
        const bool there = fstatat(fd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (there || errno != ENOENT) return Answer(toName, Reach::CouldNot, there ? EEXIST : errno);
        if (renameat(fd, from.back().c_str(), fd, to.c_str()) != 0)
            return Answer(toName, Reach::CouldNot, errno);
    }
    Changed(from, from.size() - 1);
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
    if (folder.empty()) return Answer(folder, Reach::Refused);
    const int fd = Parent(folder, reached);
    if (fd < 0) return reached;
    if (unlinkat(fd, folder.back().c_str(), AT_REMOVEDIR) != 0) {
        if (errno == ENOTDIR) return Answer(folder, Reach::Refused, errno);
        return Failed(folder, errno);
    }
    Changed(folder, folder.size() - 1);
    // What was held in it is gone with it.
    for (auto it = held_.lower_bound(folder); it != held_.end() && it->first.size() >= folder.size() &&
                                              std::equal(folder.begin(), folder.end(), it->first.begin());) {
        close(it->second);
        changed_.erase(it->first);
        it = held_.erase(it);
    }
    return reached;
}

int FolderHandle::Open(const Name& file, int flags, mode_t mode, Reached& reached) {
    if (file.empty()) {
        reached = Answer(file, Reach::Refused);
        return -1;
    }
    const int folder = Parent(file, reached);
    if (folder < 0) return -1;
    // Not blocking: a pipe planted at the name is refused below, not waited on.
    const int fd = openat(folder, file.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        reached = errno == ELOOP ? Answer(file, Reach::Refused, errno) : Failed(file, errno);
        return -1;
    }
    if (flags & O_CREAT) Changed(file, file.size() - 1);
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
    for (auto it = changed_.begin(); it != changed_.end();) {
        const auto held = held_.find(*it);
        if (held != held_.end() && fsync(held->second) != 0) {
            const int error = errno;
            if (failed != nullptr) *failed = PathOf(*it);
            errno = error;
            return false;
        }
        it = changed_.erase(it);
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
    Changed(from, from.size() - 1);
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
    Changed(from, from.size() - 1);
    return reached;
}
