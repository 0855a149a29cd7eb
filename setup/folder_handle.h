// A folder the setup tools act in, held open: taken once by its path, walked from the root folder
// without following links, and every name below it reached from the descriptors it holds, never
// through a path looked up again. What was looked at is what is changed: a link swapped in after
// the look is met as the link it is, never followed. Only "no such file" is missing; a name that
// cannot be looked at says why.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum class Reach {
    Found,     // a regular file (a folder, where a folder is asked for) of that name; or done
    Missing,   // nothing of that name: the system said there is no such file
    Refused,   // a link, or another kind of file, stands on the way or at the name
    CouldNot,  // the name could not be looked at or changed: error says why
};

struct Reached {
    Reach state = Reach::Found;
    int error = 0;     // CouldNot: errno's reason
    std::string path;  // the name's path, for what the user is told
};

class FolderHandle {
  public:
    // Components below the folder, each taken exactly as given.
    using Name = std::vector<std::string>;

    // folder: absolute, in real form, ending with '/'. A folder that is not there (or something
    // other than a folder in its place) holds nothing: every name in it is Missing. A link on the
    // way, or a folder that cannot be opened, makes every name CouldNot with that reason.
    explicit FolderHandle(std::string folder);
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
    // Makes each missing folder of name, outermost first: each is told to beforeMake (its path
    // below the folder) first and synced into its parent once made. Refused for a link on the way.
    Reached Make(const Name& name, const std::function<void(const std::string& below)>& beforeMake = {});
    // Deletes the regular file at name: Found once it is deleted. A link or another kind stays.
    Reached Delete(const Name& file);
    // Renames the regular file at from to the name to beside it, never over a name there (EEXIST).
    Reached Rename(const Name& from, const std::string& to);
    // Cuts the regular file at name back to size bytes when it is longer, and syncs it.
    Reached Truncate(const Name& file, off_t size);
    // Removes the folder at name when it is empty: Found once it is gone; CouldNot with ENOTEMPTY
    // (or EEXIST) when it holds something.
    Reached RemoveIfEmpty(const Name& folder);
    // Opens the regular file at name with flags (never through a link); its descriptor, the
    // caller's to close, or -1 with how it was reached.
    int Open(const Name& file, int flags, mode_t mode, Reached& reached);
    // The names in the folder at name, "." and ".." left out; nothing when it cannot be read.
    std::optional<std::vector<std::string>> Names(const Name& folder);
    // Syncs each folder that gained or lost a name through the handle since the last call, so
    // that a journal, list or record may forget the change. False when one could not be, with
    // errno set and failed (when given) naming it.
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
    // The descriptor of the folder at name (its first count components), walked from the held
    // ones and held from then on; -1 with how the way was reached.
    int Held(const Name& name, size_t count, Reached& reached);
    // The folder holding name's last component.
    int Parent(const Name& name, Reached& reached) { return Held(name, name.size() - 1, reached); }
    Reached Answer(const Name& name, Reach state, int error = 0) const;
    Reached Failed(const Name& name, int error) const;
    void Changed(const Name& name, size_t count);

    std::string folder_;
    Reached opened_;
    std::map<Name, int> held_;  // the folders reached, by their components ({}: the folder itself)
    std::set<Name> changed_;
};
