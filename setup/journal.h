// The journal of a setup run: every step that changes the user's disk, one line each, on the disk
// before the step is taken, so that a run that is killed can be undone exactly by the next one.
// It is a text file the run only appends to:
//
//     Vondrel setup journal 4
//     folder<TAB>/home/u/Games/Vondrel/<TAB>RUN<TAB>FOUND<TAB>MOUNT<TAB>DRIVE   the install folder;
//                                            the id of the run (NewRunId), which the list it writes
//                                            names too, and the id the list there named when the run
//                                            began ("none"); the mount point and the identity of the
//                                            drive the folder lies on, or would once made
//                                            (drive_identity.h; "none" where none could be had)
//     forgets<TAB>FOLDER<TAB>KIND<TAB>WAITING   the run forgets the recorded install in FOLDER, which
//                                            is KIND (gone, refused or unreachable; "none" and "none"
//                                            for none), and the journal of a run into WAITING that
//                                            waits for its drive, set aside as "waiting.journal" in
//                                            the journal's folder ("none" for none): done once the run
//                                            is committed, put back as it was when it is undone
//     made<TAB>/home/u/Games                 a folder is about to be made
//     kept<TAB>ReadMe.txt<TAB>ReadMe.txt.setup-kept   the file there is about to be kept aside under
//                                            that name (a second name of it, or renamed)
//     wrote<TAB>ReadMe.txt<TAB>ReadMe.txt.setup-new    the file is about to be written whole under that
//                                            temporary name
//     written<TAB>ReadMe.txt<TAB>IDENTITY    it is written whole and on the disk, holding that
//                                            (its content identity), and about to be put at its name
//     record<TAB>none | record<TAB>path<TAB>name<TAB>command[<TAB>RUN]   the install record is about
//                                            to be written: the one before, with the id of its run
//                                            where it names one
//     recorded<TAB>IDENTITY                  the record is written, holding that
//     committed                              the install is recorded: from here on it stands
//
// A name holds what the run wrote while it holds the bytes of a content identity the run recorded
// for it (file_identity.h); a drive that gives files new numbers or times changes nothing of that.
// The kept and temporary names are setup's own whatever they hold: no one else makes them. A
// journal whose folder holds the list of a later run (an id that is neither the run's nor the one
// it found) is stale. "uninst.lst" is written as every file is: its run's line, the names of the
// list it held, then a line before each file the run writes, under its temporary, put at its name
// once whole.
// Paths after "kept", "wrote" and "written" are below the install folder, '/'-separated, as they
// are on disk. In every value a backslash, a tab and a line end are written as "\\", "\t", "\n" ("\r"
// for a carriage return). A last line without its line end was never finished: its step never
// began, and a journal without a whole step is none. The steps a run kept a file for come in the
// order kept, wrote, written; so every step can be undone again after a kill. Undoing cuts the
// journal back to the last step that could not be undone.
// Journals of earlier releases are read as they were written. Version 3 names no drive and forgets
// nothing; its record line has no run id. Version 2 has no ids in its folder
// line, and its identities are numbers (NumberIdentity), also after "kept". Version 1 holds no
// identities: "list<TAB>120 | list<TAB>none" ("uninst.lst" is about to grow in place: the size it
// had, or none), "wrote<TAB>NAME" (a file written in place) besides "wrote" with its temporary,
// kept names "NAME:setup-kept", and each step marked undone ("undone<TAB>5": the step of entry 5
// has been undone).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "setup/setup_words.h"

enum class Step { Folder, Made, List, Kept, Wrote, Written, Record, Recorded, Committed, Undone, Forgets };

// The name, in the journal's folder, of the journal a run sets aside while it forgets the install
// that journal waits for.
inline constexpr const char* kWaitingJournalName = "waiting.journal";

// Where the drive of a run's install folder was mounted when the run began, and which it was.
struct JournalDrive {
    std::string mount;
    std::string identity;  // empty where none could be had
};

// What a recorded install a run forgets was when the run began.
enum class ForgetKind { None, Gone, Refused, Unreachable };

// What a run forgets once it is committed.
struct JournalForgets {
    std::string folder;  // the recorded install's; empty for none
    ForgetKind kind = ForgetKind::None;
    // The install folder of the journal that waits, set aside as kWaitingJournalName; empty for none.
    std::string waiting;
};
// The values of its "forgets" line.
std::vector<std::string> ForgetsValues(const JournalForgets& forgets);

struct JournalEntry {
    Step step;
    std::vector<std::string> values;
};

// One line of tab-separated, escaped values, with its line end; and back. Nothing for a line
// that is not one (a raw tab or line end inside, a bad escape).
std::string EncodeLine(const std::vector<std::string>& values);
std::optional<std::vector<std::string>> DecodeLine(std::string_view line);

// Called once an entry is on the disk, with its index, before its step is taken (tests stop a run
// there).
using JournalHook = std::function<void(size_t index, const JournalEntry& entry)>;

class Journal {
  public:
    // Opens the journal at path for appending, made when missing, and reads the entries already
    // there, each checked as it is read against what a run could have written: its shape, its
    // folder one CheckInstallFolder takes (for homeFolder), its paths within what a run into that
    // folder touches (made: the folder, one on the way to it or below it; kept and wrote: below it;
    // a kept or temporary name of the tools' own form for its file), its place among the steps.
    // Reading writes nothing: what a killed run left of a line is cut off by the next append.
    // FatalExep with the words' text naming the file when it cannot be opened or read as such a
    // journal.
    Journal(std::string path, const Words& words, const std::string& homeFolder);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::vector<JournalEntry>& Entries() const { return entries_; }
    const std::string& Path() const { return path_; }
    // 4 for a journal of this release (a new one included), 1 to 3 for one of the earlier releases.
    int Version() const { return version_; }
    // The identity recorded for the file of entry index: a file written's (its "written" line), the
    // record's (its "recorded" line), in version 2 a kept file's; empty when none was.
    const std::string& IdentityOf(size_t index) const { return identities_.at(index); }
    // The entry whose identity the "written" or "recorded" line at index gives; index for another.
    size_t Identifies(size_t index) const { return identifies_.at(index); }
    // The install folder the first entry names ("" before it); ends with '/'.
    std::string Folder() const;
    // The id of the run, and the one the list in its folder named when it began; empty when the
    // journal holds none (an earlier release's), or the list named none.
    std::string RunId() const;
    std::string FoundRunId() const;
    // The drive its folder line names; nothing in a journal of an earlier release, or where its run
    // could find no mount.
    std::optional<JournalDrive> FolderDrive() const;
    // What its run forgets: none in a journal of an earlier release.
    JournalForgets Forgets() const;
    bool Committed() const;

    // Holds room on the disk for bytes more of steps (beyond the header), so that appending them
    // never fails for want of it; a file system that cannot hold room goes on without. FatalExep
    // naming the journal and the system's reason when the disk has not the room.
    void Reserve(size_t bytes);
    // Writes the entry (after the header, when it is the first) and flushes it to the disk; the
    // step it records may begin once this returns. FatalExep naming the journal and the system's
    // reason when it cannot.
    size_t Append(Step step, std::vector<std::string> values = {});
    // The indexes of the steps still to settle, in order: every step but the folder, without the
    // marks of steps undone and the steps they mark.
    std::vector<size_t> Pending() const;
    // Cuts the journal back to its entries up to index, which must stay, and flushes it: a shrink,
    // which needs no room. FatalExep naming the journal and the system's reason when it cannot.
    void CutAfter(size_t index);
    // Deletes the journal: the run it recorded is wholly done or undone. False when it stays.
    bool Remove();

    JournalHook afterAppend;

  private:
    // Opens path_ for appending, made when missing.
    void Open();
    // Adds the entry read or appended, and the identity it gives an earlier one.
    void Add(JournalEntry entry);
    [[noreturn]] void Failed(int error);

    std::string path_;
    Words words_;
    int fd_ = -1;
    off_t size_ = 0;      // of what is whole in the file: the header and whole lines
    off_t fileSize_ = 0;  // with what a killed run left of a line
    int version_ = 3;
    std::vector<JournalEntry> entries_;
    std::vector<off_t> ends_;              // where each entry's line ends
    std::vector<std::string> identities_;  // IdentityOf each entry
    std::vector<size_t> identifies_;       // Identifies of each entry
    // The files written whose "written" line is still to come, by name: their entries, in order.
    std::unordered_map<std::string, std::vector<size_t>> unidentified_;
};

// The most bytes the steps of a run into folder (absolute, ending with '/') that writes the files
// names (as the archive names them, each time it names them) and its list append between its
// folder and its record: the folders made, the files kept and written with their identities.
size_t StepBytesOfRun(const std::string& folder, const std::vector<std::string>& names);
// The most bytes an identity takes in its line (a content identity's).
inline constexpr size_t kMostIdentityBytes = 96;
