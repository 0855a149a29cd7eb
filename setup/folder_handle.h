// A folder the setup tools act in, held open: taken once by its path, walked from the root folder
// without following links, and every name below it reached from the descriptors it holds, never
// through a path looked up again. What was looked at is what is changed: a link swapped in after
// the look is met as the link it is, never followed. Nothing below the folder is reached through
// another mount (a drive, or a folder bound there): what is mounted there is the user's. Only "no
// such file" is missing; a name that cannot be looked at says why. The descriptors held are few
// whatever the tree: the folder's own and the last ones of the way down to the name asked last.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class Reach {
    Found,     // a regular file (a folder, where a folder is asked for) of that name; or done
    Missing,   // nothing of that name: the system said there is no such file
    Refused,   // a link, another kind of file, or another mount (error EXDEV) stands on the way or at
               // the name
    CouldNot,  // the name could not be looked at or changed: error says why
};

struct Reached {
    Reach state = Reach::Found;
    int error = 0;  // CouldNot: errno's reason
    // The name's path, for what the user is told. Where the way to it stopped at a folder that could
    // not be searched or opened, or at another mount, that folder's path, ending with '/'.
    std::string path;
};

// Whether reached was refused because another drive or folder is mounted at its path.
inline bool OnAnotherMount(const Reached& reached) {
    return reached.state == Reach::Refused && reached.error == EXDEV;
}

class FolderHandle {
  public:
    // Components below the folder, each taken exactly as given.
    using Name = std::vector<std::string>;

    // folder: absolute, in real form, ending with '/'. A folder that is not there (or something
    // other than a folder in its place) holds nothing: every name in it is Missing. A link on the
    // way, or a folder that cannot be opened, makes every name CouldNot with that reason. The way
    // to the folder crosses mounts, as it must; below it, only with crossMounts (a handle on "/"
    // that makes or removes the folders on the way to an install folder).
    explicit FolderHandle(std::string folder, bool crossMounts = false);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    const std::string& Folder() const { return folder_; }
    // Found when the folder is held, else as every name in it answers.
    const Reached& Opened() const { return opened_; }
    // folder + the components, '/' between them.
    std::string PathOf(const Name& name) const;

    // What stands at name: a regular file, or with folder a folder.
    Reached Find(const Name& name, bool folder = false);
    // What Find says of the regular file at name, with its status in st once Found.
    Reached Status(const Name& file, struct stat& st);
    // Makes each missing folder of name, outermost first: each is told to beforeMake (its path
    // below the folder) first and synced into its parent once made. Refused for a link on the way.
    Reached Make(const Name& name, const std::function<void(const std::string& below)>& beforeMake = {});
    // Deletes the regular file at name: Found once it is deleted. A link or another kind stays.
    Reached Delete(const Name& file);
    // Renames the regular file at from to the name to beside it, never over a name there (EEXIST).
    Reached Rename(const Name& from, const std::string& to);
    // Cuts the regular file at name back to size bytes when it is longer, and syncs it.
    Reached Truncate(const Name& file, off_t size);
    // Removes the folder at name when it is empty: Found once it is gone. CouldNot with ENOTEMPTY
    // whenever it still holds a name, whatever the drive answered (EEXIST, or EPERM through
    // fusefat), so that callers need test ENOTEMPTY alone; with the drive's own reason when it holds
    // none. With no components, the folder itself: through the folder holding it, walked from the
    // root folder as the folder was, and only while that name holds the very folder held (else
    // Missing); once it is gone, with the folder holding it synced, nothing it held waits for a
    // sync, and the handle holds nothing.
    Reached RemoveIfEmpty(const Name& folder);
    // Opens the regular file at name with flags (never through a link, never waiting on what stands
    // there); its descriptor, the caller's to close, or -1 with how it was reached.
    int Open(const Name& file, int flags, mode_t mode, Reached& reached);
    // The names in the folder at name, "." and ".." left out; nothing when it cannot be read.
    std::optional<std::vector<std::string>> Names(const Name& folder);
    // Syncs each folder that gained or lost a name through the handle since the last call and is
    // not synced yet (a folder the walk left was synced as it was let go), so that a journal, list
    // or record may forget the change. False when one could not be, with errno set and failed (when
    // given) naming it; once a sync has failed, every later call fails with it.
    bool SyncChanged(std::string* failed = nullptr);

    // Putting a file written whole under a temporary name at its own name, old file kept.
    // Makes to, beside the regular file at from, a second name of that file (a hard link), never
    // over a name there. CouldNot with the system's reason where the file system has no such
    // names (EPERM on FAT and exFAT drives).
    Reached Link(const Name& from, const std::string& to);
    // Renames the regular file at from to the name to beside it, over a regular file there; a link
    // or another kind of file there is Refused.
    Reached Replace(const Name& from, const std::string& to);

  private:
    // One folder of the way down from the folder: its name, its descriptor (-1 once let go), and
    // whether it gained or lost a name since it was last synced (only while it is held).
    struct Level {
        std::string name;
        int fd;
        bool changed;
    };

    // The descriptor of the folder at name (its first count components), walked from the held ones;
    // valid until the next call on the handle. -1 with how the way was reached.
    int Held(const Name& name, size_t count, Reached& reached);
    // The folder holding name's last component.
    int Parent(const Name& name, Reached& reached) { return Held(name, name.size() - 1, reached); }
    // RemoveIfEmpty of the folder itself.
    Reached RemoveItself();
    // Why the folder at name (the folder itself with no components) could not be removed, the
    // system having said error: ENOTEMPTY when it holds a name.
    int NotRemoved(const Name& folder, int error);
    // Lets go of the way below its first keep folders.
    void Leave(size_t keep);
    // Holds fd for the way's folder at level, the deepest held, and lets go of the shallowest ones
    // held beyond the bound.
    void Hold(size_t level, int fd);
    // Closes the descriptor of the way's folder at level, synced first when it gained or lost a name.
    void LetGo(size_t level);
    // Opens name in the folder open at dirFd with flags, never into another mount unless the handle
    // crosses them (EXDEV).
    int OpenBelow(int dirFd, const std::string& name, int flags, mode_t mode = 0) const;
    // What a look at a file tells of where it lies: its mount's id (where the system gives ids), its
    // device, and whether it is known to be the root of a mount.
    struct Look {
        mode_t mode = 0;
        bool hasMountId = false;
        uint64_t mountId = 0;
        bool mountRoot = false;
        uint64_t device = 0;
    };
    // Looks at name in the folder open at dirFd, not following a link (with an empty name, at what
    // is open at dirFd); false with errno set when it cannot be looked at.
    static bool LookAt(int dirFd, const char* name, Look& look);
    // Whether there lies on another mount than here: by their mounts' ids where both have one, else
    // by their devices (and there being a mount's root, where that is known).
    static bool Apart(const Look& here, const Look& there);
    // Whether what stands at name in the folder open at dirFd is another mount; also its mode.
    bool AnotherMount(int dirFd, const std::string& name, mode_t& mode, int& error) const;
    // What the user is told when the way to name stopped at its component index, whose open in the
    // folder open at dirFd failed with error.
    Reached WayStopped(const Name& name, size_t index, int dirFd, int error) const;
    // The path of the folder of name's first count components, ending with '/'.
    std::string FolderPathOf(const Name& name, size_t count) const;
    Reached Answer(const Name& name, Reach state, int error = 0) const;
    Reached Failed(const Name& name, int error) const;
    // Marks the folder of a name's first count components, the end of the way, as changed.
    void Changed(size_t count);

    std::string folder_;
    bool crossMounts_;
    Reached opened_;
    int root_ = -1;            // the folder itself
    Look mount_;               // where it lies
    std::vector<Level> way_;   // the folders from the folder down to the one reached last
    std::deque<size_t> held_;  // the levels of the way held, shallowest first
    bool rootChanged_ = false;
    int syncError_ = 0;  // of the first sync that failed as its folder was let go
    std::string syncFailed_;
};
