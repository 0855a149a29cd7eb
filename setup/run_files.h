// What a journal's run left at the names it gives below its install folder, told by what they hold
// (journal.h): the one place where settling a run, undone or finished, asks whether a name still
// holds what the run wrote there. Device and file numbers and times never say that it does not.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "setup/folder_handle.h"

class InstallStore;
class Journal;

enum class Holding {
    Nothing,   // nothing stands at the name
    Runs,      // the bytes the run wrote there
    Other,     // what the run did not write there: other bytes, a link, a folder
    Unknown,   // a file that a journal of an earlier release, without content identities, cannot tell
    CouldNot,  // it could not be looked at or read
};

struct Held {
    Holding holding;
    Reached reached;  // how the name was reached: CouldNot's reason
};

// The components of a name the journal gives below the install folder.
FolderHandle::Name Below(const std::string& relative);

class RunFiles {
  public:
    RunFiles(const Journal& journal, FolderHandle& folder);

    // What stands at relative, against every file the run wrote there.
    Held At(const std::string& relative);
    // Whether the run kept a file aside from relative; and whether one it kept from there stands.
    bool KeptFrom(const std::string& relative) const { return kept_.count(relative) != 0; }
    bool KeptAside(const std::string& relative);
    // Whether a file the run kept aside from relative may go once the run is committed: the name
    // holds what the run wrote there (or, in a journal that cannot tell, a file). Anything else
    // there is not known to be the file that replaced it.
    bool KeptMayGo(const std::string& relative);
    // Whether the folder holds the list of a later run: one that names neither the journal's run
    // nor the one its run found there. What the journal names was settled since, or is that
    // install's.
    bool HoldsALaterRun();
    // Whether any file the run kept stands aside: its run was not settled since, which is what a
    // journal without identities goes by.
    bool AnyKeptAside();
    // Whether the regular file at relative holds the bytes of the one at kept. Nothing when either
    // cannot be read, reached saying why.
    std::optional<bool> SameBytes(const std::string& relative, const std::string& kept, Reached& reached);
    // The install record, against the one the run wrote.
    Holding Record(InstallStore& store) const;

  private:
    // The content identity of the file at relative; nothing when it cannot be read, reached saying why.
    std::optional<std::string> ContentAt(const std::string& relative, Reached& reached);

    FolderHandle& folder_;
    int version_;
    std::string run_, foundRun_;
    std::string recorded_;                                               // the record's identity
    std::unordered_map<std::string, std::vector<std::string>> written_;  // identities, by name
    std::unordered_map<std::string, std::vector<std::string>> kept_;     // kept names, by name
};
