// The room of a user's install, "<config home>/Dorn/Vondrel": where setup and uninstall keep what
// they know of it, and the one door through which both reach it.
//   install.ini    the install record (InstallStore): the folder, as the uninstaller finds it
//   installed.lst  what the install holds, for when its "uninst.lst" is gone: the folders setup made
//                  on the way to it, every file it lists and where its drive was mounted
//                  (InstalledCopy)
//   setup.journal  the journal of a setup run that has not settled (Journal)
//   waiting.journal  the journal of a run whose drive is not there, set aside by a run that forgets
//                  it (journal.h)
//   setup.lock     locked for the whole of a setup or uninstall run: one at a time for a user
// Setup writes the room; uninstall and the next setup read it. A run that finds a journal settles
// it before anything else, where its install folder can be reached: a run that did not record its
// install is undone exactly, one that did is finished. Where the folder cannot be reached (its drive
// is not there), the journal waits for it, untouched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/install_store.h"
#include "setup/drive_identity.h"
#include "setup/folder_handle.h"
#include "setup/journal.h"
#include "setup/setup_words.h"

class Desktop;
struct RemovedEntries;

struct InstalledCopy {
    std::string folder;              // the install folder, ending with '/'
    std::vector<std::string> made;   // folders setup made for it, absolute, outermost first
    std::vector<std::string> files;  // as "uninst.lst" names them
    // The mount point and the identity of the drive it was installed on (DriveOf); empty in a copy
    // an earlier release wrote, and the identity where none could be had.
    std::string mount;
    std::string drive = {};
};

enum class Standing {
    None,         // nothing recorded
    Stands,       // the recorded folder holds an install
    Gone,         // the recorded folder is gone or holds nothing of an install (an uninstaller left
                  // behind is nothing)
    Refused,      // the record names a folder no setup would install into: relative, "/", the home folder
    Unreachable,  // the recorded install cannot be reached: its folder holds nothing and its drive
                  // is not there (no mount at the mount point it was installed on, or a mount of
                  // another drive; where the room knows no mount, a folder above those setup made
                  // for it is missing), a link on the way to it leads nowhere, or the folder holds
                  // the install of another run, on another drive
};

struct RecordedInstall {
    Standing standing = Standing::None;
    std::string folder;           // as recorded, ending with '/'
    std::optional<Text> refusal;  // Refused: why setup does not install there
};

class InstallRoom {
  public:
    struct Opening {
        std::unique_ptr<InstallRoom> room;  // set when the lock is held
        bool busy = false;                  // another setup or uninstall of this user runs
        std::string error;                  // otherwise: why the room cannot be used (UTF-8)
        bool unreadable = false;            // a file of the room is there and cannot be read
    };
    // Makes the room's folder when missing and takes its lock, held until the room is destroyed.
    // homeFolder: the user's, which no install folder is (CheckInstallFolder). A record or copy
    // that is there and cannot be read (a pipe, a device, no permission) leaves the room unused,
    // naming the file: what it would say of an install is not known. desktop holds the menu entries
    // a run forgets; drives tells which drive a folder lies on.
    static Opening Open(const std::string& folder, InstallStore& store, const Words& words,
                        const std::string& homeFolder, Desktop& desktop, const DriveSystem& drives);
    // Leaves no file of its own behind when nothing is recorded: the lock file and the emptied
    // folders go with it, and so do the folders Open made on the way to it.
    ~InstallRoom();
    InstallRoom(const InstallRoom&) = delete;
    InstallRoom& operator=(const InstallRoom&) = delete;

    // The text for the user after settling a journal an earlier run left; nothing when there was
    // none, or only one that run could not write a whole step of (it is removed). A journal is
    // settled only where its install folder can be reached: the folder is there on the drive the
    // journal names (or either drive is not known), or that drive is there and the folder is not
    // (a journal of an earlier release: the folder can be opened, or the room's copy says its drive
    // is there). Otherwise it waits, untouched, and is named (waitsFor, failed). A journal acts
    // only on what holds what its run wrote, and on the names only setup makes (journal.h); what it
    // left as it is, is named, and it says it undid something only where it did. A stale one (its
    // folder holds a later run's list) is dropped, named, and touches nothing. A run undone puts
    // back the journal it had set aside, which is settled in turn. failed: it could not be settled
    // wholly, and the journal stays for the next run.
    // Settling needs no room on the disk but where a run changed the record or finished: the room's
    // copy of the list it installed is then written. removing: the run that settles is an uninstall, which
    // removes what that copy would describe; a copy that cannot be written for want of room then waits in the
    // journal (CopyFor gives it), which goes with the record (Forget).
    struct Report {
        std::string text;
        bool failed = false;
        std::optional<std::string> waitsFor;  // the install folder of a journal that waits
    };
    std::optional<Report> SettleEarlierRun(bool removing = false);

    InstallStore& Store() { return store_; }
    RecordedInstall Recorded();
    // The copy of what the install in folder holds; nothing when the room keeps none for it.
    std::optional<InstalledCopy> CopyFor(const std::string& folder) const;
    // Removes a journal whose copy waits, the record and the copy; false when the record stays.
    bool Forget();

    // Begins a run into folder (absolute, ending with '/'): its journal is made with the folder and
    // its drive as its first step, then what it forgets, and holds room for stepBytes of steps more
    // besides its record and committed (StepBytesOfRun), so that no step up to committed fails for
    // want of room. A waiting journal it forgets is set aside first. FatalExep naming the journal
    // when it cannot be written or the room held; no journal is left then, and one set aside is back.
    Journal& Begin(const std::string& folder, size_t stepBytes, const JournalHook& hook = {},
                   const JournalForgets& forgets = {});
    // The journal of the run begun; nullptr between runs.
    Journal* Running() { return running_.get(); }
    // Whether the run begun has recorded its install.
    bool Committed() const;
    // Records the install: the record written, naming the run, and the run committed; a record it
    // replaces is forgotten with it. Throws the engine error that stopped it; the run is then still
    // to be rolled back.
    void Commit(InstallRecord record);
    // After Commit: does what the run forgets (the forgotten install's menu entries that are not
    // this one's, and the journal set aside), writes the copy, deletes the files the run kept aside
    // while their names hold what it wrote (but a player's language file that is not one the tools
    // write: SettleKeptLanguageFile keeps it) and the journal. What could not be done (UTF-8); the
    // journal then stays for the next run to finish.
    std::vector<std::string> Finish();
    // Undoes the run: the install folder as it found it, the record as it was. What could not be
    // undone (UTF-8), each naming where the user's file is now; the journal then stays.
    std::vector<std::string> RollBack();
    // What undoing left for good and the user is told besides (UTF-8): a folder the run made that
    // holds the user's own files stays; names that do not hold what the run wrote or kept (a file
    // made there since, another install's) stay as they are, and a kept file stays beside what
    // stands at its name. Emptied as it is taken.
    std::vector<std::string> TakeNotes() { return std::move(notes_); }
    // What the user is told of what a finished run forgot (UTF-8); empty when it forgot nothing.
    // Emptied as it is taken.
    std::string TakeForgotten() { return std::move(forgotten_); }

    // What a run into folder could not settle, as the user is told it: text is UndoFailed or
    // TidyFailed.
    std::string Unsettled(Text text, const std::string& folder,
                          const std::vector<std::string>& failures) const;

    std::string JournalPath() const { return folder_ + "setup.journal"; }
    std::string WaitingJournalPath() const { return folder_ + kWaitingJournalName; }
    std::string CopyPath() const { return folder_ + "installed.lst"; }

  private:
    // Only Open makes a room.
    struct Key {};

  public:
    InstallRoom(Key, std::string folder, InstallStore& store, const Words& words, std::string homeFolder,
                Desktop& desktop, const DriveSystem& drives, int lockFd, std::vector<std::string> made);

  private:
    // What the user is told when the record or the copy is there and cannot be read; nothing when
    // both can be, or are not there.
    std::optional<std::string> Unreadable() const;
    // One journal settled, as SettleEarlierRun tells; putBack: an undone run put back the journal it
    // had set aside.
    Report SettleOne(Journal& journal, bool removing, bool& putBack);
    // Whether the journal's install folder can be reached (SettleEarlierRun).
    bool Reachable(const Journal& journal) const;
    // Whether the drive recorded for folder, which holds nothing of its install now, is there: a
    // mount stands at mount of that drive (or of any, where either is not known); with no mount
    // known, the folder that holds the outermost of made on the way to folder (or folder) stands.
    bool DriveIsThere(const std::string& folder, const std::string& mount, const std::string& drive,
                      const std::vector<std::string>& made) const;
    bool DriveIsThere(const std::string& folder, const std::optional<InstalledCopy>& copy) const;
    std::vector<std::string> Undo(Journal& journal);
    std::vector<std::string> FinishCommitted(Journal& journal, bool copyMayWait = false);
    // Ends a journal whose run is wholly settled: the journal it set aside goes with a committed
    // run, and goes back in its place with one that is not (putBack_ then says so); else the
    // journal goes. False, with errno set, when it stays.
    bool Ended(Journal& journal);
    // What the user is told of what a committed run forgot.
    std::string SayForgotten(const JournalForgets& forgets, const RemovedEntries& entries) const;
    // Syncs what lost or gained a name in folder; false, with the failure added, when it could not.
    bool Synced(FolderHandle& folder, std::vector<std::string>& failures) const;
    // Notes the names below folder, and the record (record), that settling a run left as they are:
    // they do not hold what that run wrote or kept.
    void LeftAsTheyAre(const std::string& folder, std::vector<std::string> names, bool record);

    std::string folder_;  // ends with '/'
    InstallStore& store_;
    Words words_;
    std::string home_;
    Desktop& desktop_;
    const DriveSystem& drives_;
    int lockFd_;
    std::vector<std::string> made_;  // the folders Open made, outermost first
    std::unique_ptr<Journal> running_;
    std::vector<std::string> notes_;
    std::string forgotten_;
    bool leftAsTheyAre_ = false;                // the last run settled left names that were not its own
    bool undid_ = false;                        // the last run undone changed something back
    bool putBack_ = false;                      // a journal set aside went back in its place
    std::optional<InstalledCopy> waitingCopy_;  // of a finished run, not written for want of room
};

// The text of a copy, and a copy read back; nothing for a text that is not one.
std::string InstalledCopyText(const InstalledCopy& copy);
std::optional<InstalledCopy> ParseInstalledCopy(const std::string& text);
