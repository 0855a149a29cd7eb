#include "setup/install_room.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "foundation/exceptions.h"
#include "platform/desktop.h"
#include "platform/whole_file.h"
#include "setup/entry_name.h"
#include "setup/file_identity.h"
#include "setup/install_folder.h"
#include "setup/install_list.h"
#include "setup/kept_files.h"
#include "setup/language_file.h"
#include "setup/menu_entries.h"
#include "setup/run_files.h"
#include "setup/setup_texts.h"
#include "setup/stale_install.h"

namespace {

const char* const kLockName = "setup.lock";
const char* const kCopyHeader = "Vondrel installed files 1";
// A copy names a few thousand files at most.
constexpr size_t kMaxCopyBytes = 16 << 20;

bool SameFile(int fd, const std::string& path) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Whether the folder the journal names as made holds the file it names below the install folder.
bool HoldsStep(const std::string& installFolder, const std::string& made, const std::string& relative) {
    const std::optional<MadeFolder> folder = MadeFolderOf(installFolder, made);
    const FolderHandle::Name file = Below(relative);
    return folder && file.size() > folder->below.size() &&
           std::equal(folder->below.begin(), folder->below.end(), file.begin());
}

// Adds each of values that to does not hold yet, keeping the order.
void AddNew(std::vector<std::string>& to, const std::vector<std::string>& values) {
    std::unordered_set<std::string> there(to.begin(), to.end());
    for (const std::string& value : values) {
        if (there.insert(value).second) to.push_back(value);
    }
}

// Whether the folder that holds the outermost of made on the way to folder (or, where none is,
// folder) stands: where no mount of an install is known, what tells that its drive is there. What
// cannot be looked at is not taken for there.
bool HolderStands(const std::string& folder, const std::vector<std::string>& made) {
    std::string outermost = folder;
    const auto onTheWay = std::find_if(made.begin(), made.end(), [&](const std::string& path) {
        const std::optional<MadeFolder> place = MadeFolderOf(folder, path);
        return place && place->onTheWay;
    });
    if (onTheWay != made.end()) outermost = *onTheWay;
    std::vector<std::string> parts = AbsoluteComponents(outermost).value_or(std::vector<std::string>{});
    if (parts.empty()) return true;
    parts.pop_back();
    std::string holder = "/";
    for (const std::string& part : parts) holder += part + "/";
    struct stat st;
    return stat(holder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A journal's "record" values of the record there: "none", or the record whole.
std::vector<std::string> RecordValues(const std::optional<InstallRecord>& record) {
    if (!record) return {"none"};
    std::vector<std::string> values = {record->path, record->displayName, record->uninstallCommand};
    if (!record->run.empty()) values.push_back(record->run);
    return values;
}

// The folders a journal's run made.
std::vector<std::string> MadeBy(const Journal& journal) {
    std::vector<std::string> made;
    for (const JournalEntry& entry : journal.Entries()) {
        if (entry.step == Step::Made) made.push_back(entry.values[0]);
    }
    return made;
}

}  // namespace

std::string InstalledCopyText(const InstalledCopy& copy) {
    std::string text = std::string(kCopyHeader) + "\n" + EncodeLine({"folder", copy.folder});
    if (!copy.mount.empty()) text += EncodeLine({"mount", copy.mount});
    if (!copy.mount.empty() && !copy.drive.empty()) text += EncodeLine({"drive", copy.drive});
    for (const std::string& made : copy.made) text += EncodeLine({"made", made});
    for (const std::string& file : copy.files) text += EncodeLine({"file", file});
    return text;
}

std::optional<InstalledCopy> ParseInstalledCopy(const std::string& text) {
    const std::vector<std::string> lines = InstallListLines(text);
    if (lines.empty() || lines[0] != kCopyHeader) return std::nullopt;
    InstalledCopy copy;
    for (size_t i = 1; i < lines.size(); ++i) {
        auto fields = DecodeLine(lines[i]);
        if (!fields || fields->size() != 2) return std::nullopt;
        const std::string& kind = (*fields)[0];
        std::string& value = (*fields)[1];
        if (i == 1 && kind == "folder") {
            copy.folder = std::move(value);
        } else if (i == 2 && kind == "mount") {
            copy.mount = std::move(value);
        } else if (i == 3 && kind == "drive" && !copy.mount.empty()) {
            copy.drive = std::move(value);
        } else if (i > 1 && kind == "made") {
            copy.made.push_back(std::move(value));
        } else if (i > 1 && kind == "file") {
            copy.files.push_back(std::move(value));
        } else {
            return std::nullopt;
        }
    }
    if (copy.folder.empty()) return std::nullopt;
    return copy;
}

InstallRoom::Opening InstallRoom::Open(const std::string& folder, InstallStore& store, const Words& words,
                                       const std::string& homeFolder, Desktop& desktop,
                                       const DriveSystem& drives) {
    const std::string room = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    const std::string lock = room + kLockName;
    Opening opening;
    const auto failed = [&](int error) {
        opening.error = words.Say(Text::RoomNotWritable, {folder, store.Location(), std::strerror(error)});
        return std::move(opening);
    };
    if (folder.empty() || folder[0] != '/') return failed(ENOENT);
    std::vector<std::string> made;
    // The lock file of a room that another run just emptied may go between the open and the lock:
    // a lock is held only on the file that still stands at the name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!MakeFolders(room, [&](const std::string& path) { made.push_back(path); })) return failed(errno);
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            return failed(errno);
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(fd);
            if (error != EWOULDBLOCK) return failed(error);
            opening.busy = true;
            return opening;
        }
        if (SameFile(fd, lock)) {
            opening.room = std::make_unique<InstallRoom>(Key{}, room, store, words, homeFolder, desktop,
                                                         drives, fd, std::move(made));
            if (std::optional<std::string> unreadable = opening.room->Unreadable()) {
                opening.room.reset();
                opening.error = std::move(*unreadable);
                opening.unreadable = true;
            }
            return opening;
        }
        close(fd);
    }
    return failed(EAGAIN);
}

InstallRoom::InstallRoom(Key, std::string folder, InstallStore& store, const Words& words,
                         std::string homeFolder, Desktop& desktop, const DriveSystem& drives, int lockFd,
                         std::vector<std::string> made)
    : folder_(std::move(folder)),
      store_(store),
      words_(words),
      home_(std::move(homeFolder)),
      desktop_(desktop),
      drives_(drives),
      lockFd_(lockFd),
      made_(std::move(made)) {}

InstallRoom::~InstallRoom() {
    running_.reset();
    struct stat st;
    const bool holdsSomething = store_.Read() || lstat(JournalPath().c_str(), &st) == 0 ||
                                lstat(WaitingJournalPath().c_str(), &st) == 0 ||
                                lstat(CopyPath().c_str(), &st) == 0;
    if (!holdsSomething) {
        // Unlinked while still locked, so that no other run holds a lock on a file that is gone.
        unlink((folder_ + kLockName).c_str());
        const std::string room = folder_.substr(0, folder_.size() - 1);
        if (rmdir(room.c_str()) == 0) rmdir(room.substr(0, room.rfind('/')).c_str());
        for (auto path = made_.rbegin(); path != made_.rend(); ++path) rmdir(path->c_str());
    }
    close(lockFd_);
}

std::optional<std::string> InstallRoom::Unreadable() const {
    if (const int error = store_.ReadError())
        return words_.Say(Text::RoomFileUnreadable, {store_.Location(), words_.Reason(error)});
    const int fd = OpenRegularFile(CopyPath());
    if (fd >= 0) {
        close(fd);
        return std::nullopt;
    }
    // A folder in the copy's place is met by the writer of the copy, which names it, the install
    // standing.
    if (NotThere(errno) || errno == EISDIR) return std::nullopt;
    return words_.Say(Text::RoomFileUnreadable, {CopyPath(), words_.Reason(errno)});
}

std::optional<InstallRoom::Report> InstallRoom::SettleEarlierRun(bool removing) {
    std::optional<Report> report;
    const auto add = [&](Report part) {
        if (report) part.text = report->text + " " + part.text;
        report = std::move(part);
    };
    // Each round settles one journal; a run undone may put back one it had set aside, settled next.
    for (;;) {
        struct stat st;
        if (lstat(JournalPath().c_str(), &st) != 0) {
            // A run killed before its journal held a step puts back the one it had set aside.
            if (rename(WaitingJournalPath().c_str(), JournalPath().c_str()) != 0) return report;
            SyncFolderOf(JournalPath());
            continue;
        }
        std::unique_ptr<Journal> journal;
        try {
            journal = std::make_unique<Journal>(JournalPath(), words_, home_);
        } catch (const DExep& e) {
            add({std::string(e.message.View()), true, {}});
            return report;
        }
        if (journal->Folder().empty()) {
            // Killed, or stopped by a full disk, before its first step: nothing was changed.
            putBack_ = false;
            if (!Ended(*journal) || !putBack_) return report;
            continue;
        }
        bool putBack = false;
        add(SettleOne(*journal, removing, putBack));
        if (report->failed || !putBack) return report;
    }
}

InstallRoom::Report InstallRoom::SettleOne(Journal& journal, bool removing, bool& putBack) {
    const std::string folder = journal.Folder();
    if (!Reachable(journal)) {
        // Its drive is not there: what stands in its place now is not what its run changed.
        return {words_.Say(Text::RunWaits, {folder, journal.Path()}), true, folder};
    }
    FolderHandle held(folder);
    if (RunFiles(journal, held).HoldsALaterRun()) {
        // What its run did was settled since, or is the install's there now, whose files it cannot
        // tell from its own: it touches nothing.
        std::string text = words_.Say(Text::JournalStale, {journal.Path(), folder});
        putBack_ = false;
        const bool ended = Ended(journal);
        if (!ended) text += " " + words_.Say(Text::NotRemoved, {journal.Path(), std::strerror(errno)});
        putBack = putBack_;
        return {text, !ended, {}};
    }
    const bool committed = journal.Committed();
    leftAsTheyAre_ = false;
    undid_ = false;
    putBack_ = false;
    const std::vector<std::string> failures = committed ? FinishCommitted(journal, removing) : Undo(journal);
    putBack = putBack_;
    std::string notes;
    for (const std::string& note : TakeNotes()) notes += " " + note;
    if (!failures.empty())
        return {
            Unsettled(committed ? Text::TidyFailed : Text::UndoFailed, folder, failures) + notes, true, {}};
    std::string forgotten = TakeForgotten();
    if (!forgotten.empty()) notes += " " + forgotten;
    // Nothing says it was undone unless something was, and what was left is not as that setup found
    // it: the ending does not say it is.
    const Text done = committed        ? Text::RunFinished
                      : !undid_        ? Text::RunDropped
                      : leftAsTheyAre_ ? Text::RunUndoneOwn
                                       : Text::RunUndone;
    return {words_.Say(done, {folder}) + notes, false, {}};
}

bool InstallRoom::Reachable(const Journal& journal) const {
    const std::string folder = journal.Folder();
    FolderHandle held(folder);
    const Reach opened = held.Opened().state;
    // What cannot be looked at stops the settling, named.
    if (opened == Reach::CouldNot) return true;
    const std::optional<JournalDrive> drive = journal.FolderDrive();
    if (opened == Reach::Found) {
        const std::optional<Drive> now = drive ? DriveOf(drives_, folder) : std::nullopt;
        return !now || MaybeSameDrive(drive->identity, now->identity);
    }
    // The folder is not there: nothing of the run's is left in it where its drive is there.
    if (drive) return DriveIsThere(folder, drive->mount, drive->identity, MadeBy(journal));
    const std::optional<InstalledCopy> copy = CopyFor(folder);
    return copy ? DriveIsThere(folder, copy) : DriveIsThere(folder, {}, {}, MadeBy(journal));
}

bool InstallRoom::DriveIsThere(const std::string& folder, const std::string& mount, const std::string& drive,
                               const std::vector<std::string>& made) const {
    if (mount.empty()) return HolderStands(folder, made);
    const std::optional<Drive> now = DriveAt(drives_, mount);
    return now && MaybeSameDrive(drive, now->identity);
}

bool InstallRoom::DriveIsThere(const std::string& folder, const std::optional<InstalledCopy>& copy) const {
    return copy ? DriveIsThere(folder, copy->mount, copy->drive, copy->made) : HolderStands(folder, {});
}

std::string InstallRoom::Unsettled(Text text, const std::string& folder,
                                   const std::vector<std::string>& failures) const {
    std::string joined;
    // A folder that cannot be searched stops every step in it: it is named once.
    for (size_t i = 0; i < failures.size(); ++i) {
        if (std::find(failures.begin(), failures.begin() + static_cast<std::ptrdiff_t>(i), failures[i]) ==
            failures.begin() + static_cast<std::ptrdiff_t>(i))
            joined += (joined.empty() ? "" : "; ") + failures[i];
    }
    return words_.Say(text, {folder, joined, JournalPath()});
}

RecordedInstall InstallRoom::Recorded() {
    const std::optional<InstallRecord> record = store_.Read();
    if (!record || record->path.empty()) return {};
    std::string folder = record->path;
    if (folder.back() != '/') folder.push_back('/');
    const FolderCheck check = CheckInstallFolder(folder, home_);
    if (check.refusal) return {Standing::Refused, folder, check.refusal};
    // Recorded in another form than its real one, it names what a link leads to now.
    if (check.folder != folder) return {Standing::Refused, folder, Text::FolderNotReal};
    FolderHandle held(folder);
    // A link on the way that leads somewhere was refused above: this one leads nowhere now.
    const Reached& opened = held.Opened();
    if (opened.state == Reach::CouldNot && opened.error == ELOOP) return {Standing::Unreachable, folder, {}};
    // With its list and its archive gone, the game's programs still mark it. Files of the names the
    // copy lists do not: a folder that holds only those may hold only the user's own.
    const std::optional<InstalledCopy> copy = CopyFor(folder);
    if (!HoldsInstallMarks(held))
        return {DriveIsThere(folder, copy) ? Standing::Gone : Standing::Unreachable, folder, std::nullopt};
    // The install of another run is not the one recorded, unless it is on the very drive recorded:
    // then the record is older than it (a settings folder restored from a backup).
    const std::optional<InstallList> list = ReadInstallListOf(held);
    if (list && !list->run.empty() && !record->run.empty() && list->run != record->run) {
        const std::optional<Drive> now = DriveOf(drives_, folder);
        const bool sameDrive = copy && !copy->drive.empty() && now && now->identity == copy->drive;
        if (!sameDrive) return {Standing::Unreachable, folder, std::nullopt};
    }
    return {Standing::Stands, folder, std::nullopt};
}

std::optional<InstalledCopy> InstallRoom::CopyFor(const std::string& folder) const {
    if (waitingCopy_) return waitingCopy_->folder == folder ? waitingCopy_ : std::nullopt;
    const std::optional<std::string> text = ReadWholeFile(CopyPath(), kMaxCopyBytes);
    if (!text) return std::nullopt;
    std::optional<InstalledCopy> copy = ParseInstalledCopy(*text);
    if (!copy || copy->folder != folder) return std::nullopt;
    return copy;
}

bool InstallRoom::Forget() {
    // The journal of a finished run whose copy waits holds nothing more once the install is gone.
    if (waitingCopy_ && unlink(JournalPath().c_str()) != 0 && errno != ENOENT) return false;
    waitingCopy_.reset();
    // The copy before the record: a record left alone names a folder that holds nothing, which the
    // next run forgets, while a copy left alone would stay for good.
    RemoveLeftoverTemporaries(CopyPath());
    unlink(CopyPath().c_str());
    return store_.Remove();
}

Journal& InstallRoom::Begin(const std::string& folder, size_t stepBytes, const JournalHook& hook,
                            const JournalForgets& forgets) {
    const bool forgetting = forgets.kind != ForgetKind::None || !forgets.waiting.empty();
    try {
        // The journal that waits is set aside, so that this run's journal can take its name.
        if (!forgets.waiting.empty() && (rename(JournalPath().c_str(), WaitingJournalPath().c_str()) != 0 ||
                                         !SyncFolderOf(JournalPath()))) {
            const std::string text =
                words_.Say(Text::JournalNotWritten, {JournalPath(), std::strerror(errno)});
            ThrowFatal("%s", text.c_str());
        }
        running_ = std::make_unique<Journal>(JournalPath(), words_, home_);
        // The list there names the run that wrote it; a list that cannot be read names none.
        FolderHandle there(folder);
        const std::optional<InstallList> found = ReadInstallListOf(there);
        const std::optional<Drive> drive = DriveOf(drives_, folder);
        const std::vector<std::string> values = {
            folder, NewRunId(), found && !found->run.empty() ? found->run : std::string("none"),
            drive ? drive->mount : "none", drive && !drive->identity.empty() ? drive->identity : "none"};
        std::vector<std::string> line = {"folder"};
        line.insert(line.end(), values.begin(), values.end());
        std::vector<std::string> forgetsLine = {"forgets"};
        if (forgetting) {
            const std::vector<std::string> forgotten = ForgetsValues(forgets);
            forgetsLine.insert(forgetsLine.end(), forgotten.begin(), forgotten.end());
        }
        std::vector<std::string> recordLine = RecordValues(store_.Read());
        recordLine.insert(recordLine.begin(), "record");
        running_->Reserve(EncodeLine(line).size() + (forgetting ? EncodeLine(forgetsLine).size() : 0) +
                          stepBytes + EncodeLine(recordLine).size() +
                          EncodeLine({"recorded", std::string(kMostIdentityBytes, '0')}).size() +
                          EncodeLine({"committed"}).size());
        running_->afterAppend = hook;
        running_->Append(Step::Folder, values);
        if (forgetting) running_->Append(Step::Forgets, ForgetsValues(forgets));
    } catch (...) {
        // A journal without a step is none: nothing is to wait on it, and the one set aside is back.
        if (running_) running_->Remove();
        running_.reset();
        if (!forgets.waiting.empty() && rename(WaitingJournalPath().c_str(), JournalPath().c_str()) == 0)
            SyncFolderOf(JournalPath());
        throw;
    }
    return *running_;
}

bool InstallRoom::Committed() const {
    return running_ && running_->Committed();
}

void InstallRoom::Commit(InstallRecord record) {
    running_->Append(Step::Record, RecordValues(store_.Read()));
    record.run = running_->RunId();
    if (!store_.Write(record)) {
        const std::string text =
            words_.Say(Text::RecordNotWritten, {store_.Location(), words_.Reason(errno)});
        ThrowFatal("%s", text.c_str());
    }
    // A record the run cannot tell from another later is never put back by it.
    const std::string identity = RecordIdentity(store_);
    if (IsContentIdentity(identity)) running_->Append(Step::Recorded, {identity});
    running_->Append(Step::Committed);
}

std::vector<std::string> InstallRoom::Finish() {
    std::vector<std::string> failures = FinishCommitted(*running_);
    running_.reset();
    return failures;
}

std::vector<std::string> InstallRoom::RollBack() {
    std::vector<std::string> failures = running_ ? Undo(*running_) : std::vector<std::string>{};
    running_.reset();
    return failures;
}

bool InstallRoom::Synced(FolderHandle& folder, std::vector<std::string>& failures) const {
    std::string failed;
    if (folder.SyncChanged(&failed)) return true;
    failures.push_back(words_.Say(Text::CannotWrite, {failed, std::strerror(errno)}));
    return false;
}

void InstallRoom::LeftAsTheyAre(const std::string& folder, std::vector<std::string> names, bool record) {
    std::sort(names.begin(), names.end());
    if (!names.empty()) notes_.push_back(words_.Say(Text::LeftAsTheyAre, {folder, JoinNames(names)}));
    if (record) notes_.push_back(words_.Say(Text::RecordLeftAsItIs, {store_.Location()}));
    leftAsTheyAre_ = leftAsTheyAre_ || record || !names.empty();
}

std::vector<std::string> InstallRoom::FinishCommitted(Journal& journal, bool copyMayWait) {
    const std::string folder = journal.Folder();
    FolderHandle held(folder);
    RunFiles files(journal, held);
    std::vector<std::string> failures;
    const std::vector<JournalEntry>& entries = journal.Entries();
    bool copyWaits = false;
    // What the run forgets, its record replaced already: the menu entries of that install that are
    // not this one's, and the journal it set aside.
    const JournalForgets forgets = journal.Forgets();
    if (forgets.kind != ForgetKind::None || !forgets.waiting.empty()) {
        const RemovedEntries entriesGone = forgets.kind == ForgetKind::None || forgets.folder == folder
                                               ? RemovedEntries{}
                                               : RemoveMenuEntries(desktop_, forgets.folder);
        if (!forgets.waiting.empty() && unlink(WaitingJournalPath().c_str()) != 0 && errno != ENOENT)
            failures.push_back(words_.Say(Text::NotRemoved, {WaitingJournalPath(), std::strerror(errno)}));
        else
            forgotten_ = SayForgotten(forgets, entriesGone);
    }
    // The install recorded is this run's while the record is the one it wrote; a journal without
    // identities cannot tell.
    if (files.Record(store_) != Holding::Other) {
        // A copy of an install the run forgot tells nothing of this one.
        InstalledCopy copy = forgets.kind != ForgetKind::None
                                 ? InstalledCopy{folder, {}, {}, {}, {}}
                                 : CopyFor(folder).value_or(InstalledCopy{folder, {}, {}, {}, {}});
        if (const std::optional<Drive> drive = DriveOf(drives_, folder)) {
            copy.mount = drive->mount;
            copy.drive = drive->identity;
        }
        AddNew(copy.made, MadeBy(journal));
        // A list that cannot be read adds nothing: the copy keeps what it knew.
        AddNew(copy.files, ReadInstallList(held).value_or(std::vector<std::string>{}));
        // A copy that says it already is not written again: a full disk may have no room for it.
        const std::string text = InstalledCopyText(copy);
        if (ReadWholeFile(CopyPath(), kMaxCopyBytes) == text) {
            RemoveLeftoverTemporaries(CopyPath());
        } else if (!ReplaceFile(CopyPath(), text, 0644)) {
            if (copyMayWait && (errno == ENOSPC || errno == EDQUOT)) {
                copyWaits = true;
                waitingCopy_ = copy;
            } else {
                failures.push_back(words_.Say(Text::CannotWrite, {CopyPath(), std::strerror(errno)}));
            }
        }
    }
    // The files the install replaced are no longer needed, nor what a killed write left: the names
    // only setup makes. A kept file goes while its name holds what the run put there; with anything
    // else there, or nothing, the kept file is not known to be replaced, and stays. The player's
    // language file that is not one the tools write stays the player's, as a copy.
    std::vector<std::string> left;
    for (const JournalEntry& entry : entries) {
        const std::vector<std::string>& v = entry.values;
        if (entry.step != Step::Kept && (entry.step != Step::Wrote || v.size() != 2)) continue;
        if (entry.step == Step::Kept && !files.KeptMayGo(v[0])) {
            if (held.Find(Below(v[1])).state == Reach::Found) AddNew(left, {v[1]});
            continue;
        }
        const bool language = entry.step == Step::Kept && v[0] == kLanguageFileName;
        const Reached gone = language ? SettleKeptLanguageFile(held, Below(v[1])) : held.Delete(Below(v[1]));
        if (language && gone.state == Reach::Refused) AddNew(left, {v[1]});
        if (gone.state == Reach::CouldNot)
            failures.push_back(words_.Say(Text::NotRemoved, {gone.path, std::strerror(gone.error)}));
    }
    LeftAsTheyAre(folder, left, false);
    if (failures.empty()) Synced(held, failures);
    if (failures.empty() && !copyWaits && !Ended(journal))
        failures.push_back(words_.Say(Text::NotRemoved, {journal.Path(), std::strerror(errno)}));
    return failures;
}

bool InstallRoom::Ended(Journal& journal) {
    if (!journal.Committed()) {
        // The journal set aside goes back in this one's place, where what settles it next finds it.
        if (rename(WaitingJournalPath().c_str(), JournalPath().c_str()) == 0) {
            putBack_ = true;
            RemoveLeftoverTemporaries(JournalPath());
            return SyncFolderOf(JournalPath());
        }
        if (errno != ENOENT) return false;
    } else if (unlink(WaitingJournalPath().c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    return journal.Remove();
}

std::string InstallRoom::SayForgotten(const JournalForgets& forgets, const RemovedEntries& entries) const {
    std::string text;
    if (forgets.kind != ForgetKind::None) {
        RecordedInstall recorded{
            forgets.kind == ForgetKind::Unreachable ? Standing::Unreachable : Standing::Gone,
            forgets.folder,
            {}};
        if (forgets.kind == ForgetKind::Refused) {
            const FolderCheck check = CheckInstallFolder(forgets.folder, home_);
            recorded = {Standing::Refused, forgets.folder, check.refusal.value_or(Text::FolderNotReal)};
        }
        text = ForgottenText(words_, recorded, entries, desktop_.Location());
    }
    if (!forgets.waiting.empty())
        text += (text.empty() ? "" : " ") + words_.Say(Text::WaitingRunForgotten, {forgets.waiting});
    return text;
}

// Undoing goes over the steps left to undo once, the last first. Each step may be done again after
// a kill without harm, and asks RunFiles what each name holds. A name the run found free is
// deleted while it holds what the run wrote there; one it kept a file from, while that file is
// aside to be put back (else the name holds the file put back, or one never moved). A kept file
// goes back where nothing stands; where the name holds the same bytes (a second name a kill left)
// it is deleted; over anything else it never goes: both are named. What stands at a name and is not
// the run's (a file the user made there since, another install's) is left as it is and named. A
// journal of an earlier release that cannot tell a file acts on its temporaries and kept files, on
// a file it wrote while the one it replaced is still kept aside, and on the list and the record
// only while a file it kept is aside (its run not settled since). The journal is cut back only at
// the end, once the folders that changed are on the disk, to the last step that could not be undone
// (what could not be undone stays for the next run), or deleted. Neither needs room on the disk.
std::vector<std::string> InstallRoom::Undo(Journal& journal) {
    const std::string folder = journal.Folder();
    FolderHandle held(folder);
    RunFiles files(journal, held);
    std::vector<std::string> failures;
    const auto fail = [&](Text text, std::initializer_list<std::string_view> values) {
        failures.push_back(words_.Say(text, values));
        return false;
    };
    const auto couldNot = [&](const Reached& reached) {
        return fail(Text::NotRemoved, {reached.path, std::strerror(reached.error)});
    };
    const std::vector<JournalEntry>& entries = journal.Entries();
    std::vector<std::string> left;
    bool recordLeft = false;
    // What was put back or removed: only then was anything undone.
    const auto undid = [&](const Reached& reached) {
        undid_ = undid_ || reached.state == Reach::Found;
        return reached;
    };
    const auto deleted = [&](const std::string& relative) {
        const Reached file = undid(held.Delete(Below(relative)));
        return file.state != Reach::CouldNot || couldNot(file);
    };
    // holdsLeft: whether a folder holds a file whose step stays to be undone.
    const auto undoStep = [&](size_t index,
                              const std::function<bool(const std::string& made)>& holdsLeft) -> bool {
        const std::vector<std::string>& v = entries[index].values;
        switch (entries[index].step) {
            case Step::Wrote: {
                // The file first: that is the name the user knows; then its temporary.
                const Held file = files.At(v[0]);
                if (file.holding == Holding::CouldNot) return couldNot(file.reached);
                const bool replaced = files.KeptFrom(v[0]);
                const bool goes = replaced ? file.holding != Holding::Other && files.KeptAside(v[0])
                                           : file.holding == Holding::Runs;
                if (file.holding != Holding::Nothing && !goes && !replaced) AddNew(left, {v[0]});
                if (file.holding != Holding::Nothing && goes && !deleted(v[0])) return false;
                return v.size() == 1 || deleted(v[1]);
            }
            case Step::Kept: {
                // The kept file and the name it goes back to share their folder.
                const Reached kept = held.Find(Below(v[1]));
                if (kept.state == Reach::CouldNot) return couldNot(kept);
                if (kept.state != Reach::Found) return true;  // never kept, or put back already
                const Held file = files.At(v[0]);
                if (file.holding == Holding::CouldNot) return couldNot(file.reached);
                if (file.holding == Holding::Runs) return false;  // its deletion failed, and is named
                if (file.holding == Holding::Nothing) {
                    const Reached back = undid(held.Rename(Below(v[1]), Below(v[0]).back()));
                    if (back.state == Reach::Found) return true;
                    return fail(Text::NotPutBack, {folder + v[0], std::strerror(back.error), kept.path});
                }
                Reached read;
                const std::optional<bool> same = files.SameBytes(v[0], v[1], read);
                if (!same) return couldNot(read);
                if (*same) return deleted(v[1]);
                notes_.push_back(words_.Say(Text::KeptBeside, {folder + v[0], kept.path}));
                leftAsTheyAre_ = true;
                return true;
            }
            case Step::Made: {
                const Reached made = undid(RemoveMadeFolder(held, v[0]));
                if (made.state != Reach::CouldNot) return true;
                if (made.error != ENOTEMPTY) return couldNot(made);
                // A file of the run still in it keeps it for the next run; only the user's own
                // files keep it for good.
                if (holdsLeft(v[0])) return false;
                notes_.push_back(words_.Say(Text::FolderStays, {made.path}));
                return true;
            }
            case Step::List: {
                if (!files.AnyKeptAside()) {
                    if (held.Find({kListName}).state == Reach::Found) AddNew(left, {kListName});
                    return true;
                }
                if (v[0] == "none") return deleted(kListName);
                // Cut back, never made longer: a list shorter than the run found it holds no line of it.
                const Reached list =
                    undid(held.Truncate({kListName}, std::strtoll(v[0].c_str(), nullptr, 10)));
                if (list.state != Reach::CouldNot) return true;
                return fail(Text::ListNotCutBack, {list.path, std::strerror(list.error)});
            }
            case Step::Record: {
                // A record the run never changed is not written again: that needs room.
                const std::optional<InstallRecord> now = store_.Read();
                const InstallRecord was{v[0], v.size() > 1 ? v[1] : "", v.size() > 2 ? v[2] : "",
                                        v.size() > 3 ? v[3] : ""};
                const bool asItWas =
                    v[0] == "none" ? !now
                                   : now && now->path == was.path && now->displayName == was.displayName &&
                                         now->uninstallCommand == was.uninstallCommand && now->run == was.run;
                if (asItWas) store_.RemoveLeftovers();
                // Only the record the run wrote is put back as it was.
                const Holding record = files.Record(store_);
                const bool runs =
                    record == Holding::Runs || (record == Holding::Unknown && files.AnyKeptAside());
                if (!asItWas && !runs) recordLeft = true;
                if (asItWas || !runs) return true;
                if (v[0] == "none" ? store_.Remove() : store_.Write(was)) {
                    undid_ = true;
                    return true;
                }
                return fail(Text::RecordNotRestored, {store_.Location(), words_.Reason(errno)});
            }
            default:
                return true;
        }
    };
    const std::vector<size_t> pending = journal.Pending();
    std::vector<bool> stays(entries.size(), false);
    // The list of an earlier release's run goes back while the files it kept are still aside.
    const auto list =
        std::find_if(pending.begin(), pending.end(), [&](size_t i) { return entries[i].step == Step::List; });
    if (list != pending.end()) stays[*list] = !undoStep(*list, [](const std::string&) { return false; });
    for (size_t p = pending.size(); p-- > 0;) {
        const size_t i = pending[p];
        if (entries[i].step == Step::List) continue;
        const auto holdsLeft = [&](const std::string& made) {
            for (size_t q = p + 1; q < pending.size(); ++q) {
                const JournalEntry& later = entries[pending[q]];
                if (stays[pending[q]] && (later.step == Step::Wrote || later.step == Step::Kept) &&
                    HoldsStep(folder, made, later.values[0]))
                    return true;
            }
            return false;
        };
        stays[i] = !undoStep(i, holdsLeft);
    }
    // A step that stays keeps the line that gives its identity, which comes after it.
    for (const size_t i : pending) stays[i] = stays[i] || stays[journal.Identifies(i)];
    LeftAsTheyAre(folder, left, recordLeft);
    // The journal forgets only what the disk has: the folders that lost a name are synced first.
    if (!Synced(held, failures)) return failures;
    try {
        if (failures.empty()) {
            if (!Ended(journal))
                failures.push_back(words_.Say(Text::NotRemoved, {journal.Path(), std::strerror(errno)}));
        } else {
            const auto last = std::find(stays.rbegin(), stays.rend(), true);
            if (last != stays.rend()) journal.CutAfter(static_cast<size_t>(stays.rend() - last) - 1);
        }
    } catch (const DExep& e) {
        // The journal stays as it was: every step in it may be undone again.
        failures.push_back(std::string(e.message.View()));
    }
    return failures;
}
