#include "setup/uninstaller.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/desktop.h"
#include "platform/install_store.h"
#include "platform/whole_file.h"
#include "script/message_manager.h"
#include "setup/entered_folder.h"
#include "setup/entry_name.h"
#include "setup/install_folder.h"
#include "setup/install_list.h"
#include "setup/install_room.h"
#include "setup/language_file.h"
#include "setup/menu_entries.h"
#include "setup/setup_texts.h"
#include "setup/setup_ui.h"
#include "setup/setup_words.h"
#include "setup/stale_install.h"

namespace {

// What the game writes into the folder besides the listed files. The language chosen,
// "Language.LCFG", stays while the player's own files do.
const char* const kOwnFiles[] = {"fps.txt", "vondrel.log", "Screen.SCRS", "Sound.SNDS"};

// The uninstaller's name in the install folder and in its list.
const char* const kUninstallerName = kGamePrograms.back();

// The language of the install's "Language.LCFG": the uninstaller's own install's, else the recorded
// one's; language 1 without the file, or when it cannot be read. With neither there is no file: the
// user's locale says it, where the release carries its language.
int32_t InstallLanguage(InstallStore& store, const std::optional<std::string>& own) {
    const std::optional<InstallRecord> record = store.Read();
    if (!own && !record) return LocaleLanguage().value_or(1);
    const std::string& folder = own ? *own : record->path;
    if (folder.empty() || folder[0] != '/') return 1;
    // The engine reads files by their names in the working folder.
    try {
        EnteredFolder inFolder(folder);
        return StoredLanguage(kLanguageFileName).value_or(1);
    } catch (const DExep&) {
        return 1;
    }
}

// The folder of the uninstaller's program file, when setup installs into such a folder.
std::optional<std::string> OwnFolder(const UninstallServices& services) {
    const std::string& folder = services.ownFolder;
    if (folder.empty()) return std::nullopt;
    const FolderCheck check = CheckInstallFolder(folder, services.homeFolder);
    if (check.refusal || check.folder != folder) return std::nullopt;
    return folder;
}

// The install the uninstaller belongs to: its own folder, when that folder's "uninst.lst" names the
// uninstaller. Nothing for one run from elsewhere (the build folder), or one whose list is gone or
// cannot be read.
std::optional<std::string> OwnInstall(const UninstallServices& services) {
    const std::optional<std::string> folder = OwnFolder(services);
    if (!folder) return std::nullopt;
    FolderHandle held(*folder);
    const std::optional<std::vector<std::string>> lines = ReadInstallList(held);
    const bool namesUninstaller =
        lines && std::any_of(lines->begin(), lines->end(), [](const std::string& line) {
            return EntryComponents(line) == FolderHandle::Name{kUninstallerName};
        });
    return namesUninstaller ? folder : std::nullopt;
}

// The uninstaller's own folder when it holds the uninstaller and nothing else that marks an install
// (HoldsInstallMarks): an uninstall that stopped in its last steps left it there alone.
std::optional<std::string> LeftoverIn(const UninstallServices& services) {
    const std::optional<std::string> folder = OwnFolder(services);
    if (!folder) return std::nullopt;
    FolderHandle held(*folder);
    if (held.Find({kUninstallerName}).state != Reach::Found || HoldsInstallMarks(held)) return std::nullopt;
    return folder;
}

// Whether the list in folder names the run the record names: the install recorded, wherever its
// drive is mounted now.
bool IsRecordedRun(InstallStore& store, const std::string& folder) {
    const std::optional<InstallRecord> record = store.Read();
    FolderHandle held(folder);
    const std::optional<InstallList> list = ReadInstallListOf(held);
    return record && !record->run.empty() && list && list->run == record->run;
}

// "uninstall.mes" of the install's "main.fd" in the language; a text the file cannot give (the
// archive or the file is missing or damaged, or lacks the number) is the built-in one.
class UninstallTexts {
  public:
    UninstallTexts(const std::string& archiveName, const Words& words) : words_(words) {
        block_.SetLanguage(static_cast<uint32_t>(words.Language()));
        try {
            reader_.Open(archiveName.c_str());
            archive_ = std::make_unique<FD::File>(&reader_, 0, 10);
            messages_ = std::make_unique<MessageManager>(nullptr, archive_.get(), &block_);
            texts_ = std::make_unique<SetupTexts>(*messages_, "uninstall.mes");
        } catch (const DExep&) {
            texts_.reset();
        }
    }

    std::string Get(uint32_t number) {
        if (texts_) {
            try {
                if (const std::optional<String> text = texts_->Find(number))
                    return texts_->Utf8(text->View());
            } catch (const DExep&) {
                // The file cannot be read: the built-in text serves.
            }
        }
        return words_.Say(*UninstallMessage(number));
    }

    // The archive is let go before it is deleted.
    void Close() {
        texts_.reset();
        messages_.reset();
        archive_.reset();
        reader_.Close();
    }

  private:
    Words words_;
    LanguageBlock block_;
    FileBlockReader reader_;
    std::unique_ptr<FD::File> archive_;
    std::unique_ptr<MessageManager> messages_;
    std::unique_ptr<SetupTexts> texts_;
};

// What a drive through FUSE leaves of a file deleted while it is open (the running uninstaller's
// own) until it is closed.
bool IsStandIn(const std::string& name) {
    return name.rfind(".fuse_hidden", 0) == 0;
}

// Whether the folder holds nothing of the player's: no names but those given and the stand-in a
// FUSE drive keeps of the running uninstaller.
bool HoldsOnly(FolderHandle& folder, std::initializer_list<std::string_view> names) {
    const std::optional<std::vector<std::string>> held = folder.Names({});
    return held && std::all_of(held->begin(), held->end(), [&](const std::string& name) {
               return IsStandIn(name) || std::find(names.begin(), names.end(), name) != names.end();
           });
}

// Removes the folders setup made for the install, innermost first, each only when it is empty.
// What the user is told of the install folder when it stays only for the stand-in of the running
// uninstaller; nothing else.
std::optional<std::string> RemoveMadeFolders(FolderHandle& folder, const std::vector<std::string>& made,
                                             const Words& words) {
    const std::optional<std::vector<std::string>> names = folder.Names({});
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        const Reached removed = RemoveMadeFolder(folder, *it);
        if (removed.state != Reach::CouldNot || removed.path + "/" != folder.Folder() || !names) continue;
        const auto standIn = std::find_if(names->begin(), names->end(), IsStandIn);
        if (standIn != names->end()) return words.Say(Text::FolderStaysUntilEnd, {folder.Folder(), *standIn});
    }
    return std::nullopt;
}

// Whether a deletion left the install's file there: it could not be looked at or deleted, or
// another drive or folder is mounted on the way to it (what hides it is the user's, not the game).
// A link, or a file of another kind, at a name is not the game's and is passed.
bool Stayed(const Reached& file) {
    return file.state == Reach::CouldNot || OnAnotherMount(file);
}

// Each name that stays inside the folder once: a second delete of a name could only find what is no
// longer the game's.
std::vector<std::string> EachOnce(const std::vector<std::string>& names) {
    std::set<std::vector<std::string>> seen;
    return NamesOnce(names, seen);
}

// What tells a later run of the uninstaller the install this run removes, to the end.
enum class KnownBy {
    Record,  // the record names it
    List,    // no record names it: its "uninst.lst", which names the uninstaller
};

class Uninstaller {
  public:
    // remnant: nothing of the install but the uninstaller is left (a run that stopped in its last
    // steps), so that no list of it is needed. recordedAt: where the record names the install, when
    // its drive is mounted elsewhere now (folder): its menu entries start there, and the room's copy
    // names its folders there.
    Uninstaller(UninstallServices& services, InstallRoom& room, const Words& words, std::string folder,
                KnownBy knownBy, bool remnant = false, std::string recordedAt = {})
        : s_(services),
          ui_(services.ui),
          room_(room),
          words_(words),
          folder_(std::move(folder)),
          recordedAt_(recordedAt.empty() ? folder_ : std::move(recordedAt)),
          knownBy_(knownBy),
          remnant_(remnant),
          held_(folder_) {}

    int Run() {
        std::optional<EnteredFolder> inFolder;
        try {
            const Reached& opened = held_.Opened();
            if (opened.state != Reach::Found)
                ThrowFatalCoded(1, static_cast<unsigned>(opened.error != 0 ? opened.error : ENOENT), "%s",
                                folder_.c_str());
            inFolder.emplace(folder_);
        } catch (const DExep& e) {
            ui_.ShowError(
                words_.Say(Text::ErrorCaption),
                words_.Say(Text::CannotEnter, {folder_, std::strerror(static_cast<int>(e.number))}));
            return Kept();
        }
        // From here the engine reads the install's files by their names in the install folder.
        const Reached archive = held_.Find({"main.fd"});
        UninstallTexts texts(archive.path.substr(folder_.size()), words_);
        // Another install may stay: the question names the folder this one removes.
        const std::string question = texts.Get(28) + "\n" + words_.Say(Text::UninstallsFolder, {folder_});
        if (ui_.Ask(texts.Get(10), question, {words_.Say(Text::RemoveYes), words_.Say(Text::RemoveNo)}) !=
            Answer::Yes)
            return Kept();
        errorCaption_ = texts.Get(5);
        const std::string doneCaption = texts.Get(1), doneText = texts.Get(29);
        ui_.ShowWorking(texts.Get(31), texts.Get(30));
        const std::optional<std::vector<std::string>> names = InstalledNames();
        if (!names) return 1;
        if (!DeleteInstall(*names, archive.path)) return 1;
        texts.Close();
        std::vector<std::string> entriesLeft;
        const bool whole = DeleteLast(archive.path.substr(folder_.size()), entriesLeft);
        // Menu entries are not the game: those left are named, and the game is removed without them.
        if (!entriesLeft.empty()) {
            ui_.ShowError(errorCaption_,
                          words_.Say(Text::MenuEntriesLeft, {s_.desktop.Location(), JoinNames(entriesLeft)}));
        }
        if (!whole) return 1;
        ui_.Tell(doneCaption, stays_ ? doneText + " " + *stays_ : doneText);
        return 0;
    }

  private:
    // Every end before the deletion begins says so on its last line.
    int Kept() {
        ui_.Tell(words_.Say(Text::UninstallCaption), words_.Say(Text::NothingRemoved, {folder_}));
        return 1;
    }

    // What stays of the install when a deletion stops, each with the system's reason: the record (or
    // the list) stays with it, so that the uninstaller can finish once the names can be deleted.
    bool Stays(const std::vector<Reached>& names) {
        std::vector<std::string> shown;
        for (const Reached& name : names) {
            // A folder that could not be searched, or another mount, stops each name in it: named once.
            const std::string one = ShownPath(name.path.substr(std::min(folder_.size(), name.path.size()))) +
                                    " (" + words_.Reason(name.error) + ")";
            if (std::find(shown.begin(), shown.end(), one) == shown.end()) shown.push_back(one);
        }
        // Only a record tells the install to this user where the record names it (another user's
        // install in a shared folder is known by its list alone).
        const Text text = knownBy_ == KnownBy::Record ? Text::NotDeleted : Text::NotDeletedUnrecorded;
        ui_.ShowError(errorCaption_, words_.Say(text, {folder_, JoinNames(shown)}));
        return false;
    }

    // Deletes the file of a name the list gives; false, naming it, when it stays.
    bool Deleted(const std::string& name) {
        const Reached file = DeleteListedFile(held_, name);
        return !Stayed(file) || Stays({file});
    }

    // The folders that lost a name, on the disk before the list or the record that names what they
    // held is forgotten.
    bool Synced() {
        std::string failed;
        if (held_.SyncChanged(&failed)) return true;
        ui_.ShowError(errorCaption_, words_.Say(Text::CannotWrite, {failed, std::strerror(errno)}));
        return false;
    }

    // The names of the installed files: "uninst.lst" with the room's copy. When the list cannot be
    // read, the copy alone; without either nothing is removed, since it is not known what is the
    // game's, unless nothing but the uninstaller is left to remove.
    std::optional<std::vector<std::string>> InstalledNames() {
        Reached list;
        std::optional<std::vector<std::string>> names = ReadInstallList(held_, &list);
        const std::optional<InstalledCopy> copy = Copy();
        if (copy) {
            std::vector<std::string> all = names.value_or(std::vector<std::string>{});
            all.insert(all.end(), copy->files.begin(), copy->files.end());
            return EachOnce(all);
        }
        if (list.state == Reach::Missing && !remnant_) {
            ui_.ShowError(errorCaption_, words_.Say(Text::ListLost, {list.path, folder_}));
            return std::nullopt;
        }
        if (!names) {
            const std::string reason = list.state == Reach::Refused && !OnAnotherMount(list)
                                           ? words_.Say(Text::LinkStandsThere)
                                           : words_.Reason(list.error);
            ui_.ShowError(errorCaption_, words_.Say(Text::ListUnreadable, {list.path, reason, folder_}));
            return std::nullopt;
        }
        return EachOnce(*names);
    }

    // The deletions but the last ones, in an order that keeps what is left an install another run
    // can remove: the listed files but the uninstaller and the archive it takes its texts from
    // (deleted last); the emptied folders and the game's own files. A file already gone is skipped.
    // What could not be deleted stops the deletion after its step and is named.
    bool DeleteInstall(const std::vector<std::string>& names, const std::string& archivePath) {
        const std::string uninstaller = held_.PathOf({kUninstallerName});
        std::vector<Reached> stays;
        const auto remove = [&](const std::string& name) {
            const Reached file = DeleteListedFile(held_, name);
            if (Stayed(file)) stays.push_back(file);
        };
        for (const std::string& name : names) {
            const auto parts = EntryComponents(name);
            const std::string path = parts ? held_.PathOf(*parts) : std::string();
            if (path != archivePath && path != uninstaller) remove(name);
        }
        if (!stays.empty()) return Stays(stays);
        stays = RemoveListedFolders(held_, names);
        for (const char* name : kOwnFiles) remove(name);
        return stays.empty() || Stays(stays);
    }

    // The last deletions, once the archive is closed, in an order that leaves at every moment either
    // the uninstaller's menu entry with the uninstaller and what tells it its install, or no entry:
    // the archive, and "Language.LCFG" when nothing of the player's is left; where the record names
    // the install (and tells a run of the uninstaller its install to the end), the list, the menu
    // entries (the uninstaller's last) and the uninstaller; where only the list tells it, the
    // entries, the uninstaller and the list. Then the folders setup made, and last the record and
    // the room's copy. What stays of these stops the deletion, named, with every menu entry; so does
    // the list or the record that tells its uninstaller the install.
    bool DeleteLast(const std::string& archiveName, std::vector<std::string>& entriesLeft) {
        if (!Deleted(archiveName)) return false;
        const bool nothingOfThePlayers = HoldsOnly(held_, {kLanguageFileName, kListName, kUninstallerName});
        if (nothingOfThePlayers) DeleteListedFile(held_, kLanguageFileName);
        if (!Synced()) return false;
        if (knownBy_ == KnownBy::Record && !Deleted(kListName)) return false;
        std::vector<std::string> starts{folder_};
        if (recordedAt_ != folder_) starts.push_back(recordedAt_);
        for (const MenuEntriesOf which : {MenuEntriesOf::AllButUninstaller, MenuEntriesOf::Uninstaller}) {
            for (const std::string& start : starts) {
                const std::vector<std::string> left = RemoveMenuEntries(s_.desktop, start, which).left;
                entriesLeft.insert(entriesLeft.end(), left.begin(), left.end());
            }
        }
        if (!Deleted(kUninstallerName)) return false;
        if (knownBy_ == KnownBy::List && !Deleted(kListName)) return false;
        const std::optional<InstalledCopy> copy = Copy();
        if (nothingOfThePlayers && copy) stays_ = RemoveMadeFolders(held_, copy->made, words_);
        if (!Synced()) return false;
        // The room's record and copy of the install go once nothing is left that they would find.
        if ((knownBy_ == KnownBy::Record || copy) && !room_.Forget()) {
            ui_.ShowError(errorCaption_, words_.Say(Text::RecordLeft, {room_.Store().Location()}));
            return false;
        }
        return true;
    }

    // The room's copy of the install, its folders as they lie where its drive is mounted now: the
    // install's place below the mount point is the same wherever the drive is mounted. Folders the
    // copy cannot place there (no mount known, or one outside the drive) are left out.
    std::optional<InstalledCopy> Copy() const {
        std::optional<InstalledCopy> copy = room_.CopyFor(recordedAt_);
        if (!copy || recordedAt_ == folder_) return copy;
        const std::string& mount = copy->mount;
        const bool below = mount.size() > 1 && recordedAt_.rfind(mount + "/", 0) == 0;
        const std::string place = below ? recordedAt_.substr(mount.size()) : std::string();
        const bool placed = below && folder_.size() > place.size() &&
                            folder_.compare(folder_.size() - place.size(), place.size(), place) == 0;
        const std::string mountNow =
            placed ? folder_.substr(0, folder_.size() - place.size()) : std::string();
        std::vector<std::string> made;
        for (const std::string& folder : copy->made) {
            if (placed && folder.rfind(mount + "/", 0) == 0)
                made.push_back(mountNow + folder.substr(mount.size()));
        }
        copy->folder = folder_;
        copy->made = std::move(made);
        return copy;
    }

    UninstallServices& s_;
    SetupUi& ui_;
    InstallRoom& room_;
    const Words& words_;
    const std::string folder_;
    const std::string recordedAt_;
    const KnownBy knownBy_;
    const bool remnant_;
    FolderHandle held_;
    std::string errorCaption_;
    std::optional<std::string> stays_;  // a folder that stays until the uninstaller has ended
};

// Forgets a record that stands for no install (Gone or Refused): the record, the room's copy and
// the menu entries that start in its folder, and what setup made for it that is empty now. Said
// to the user; false when something of it stays.
bool ForgetStale(UninstallServices& services, InstallRoom& room, const Words& words,
                 const RecordedInstall& recorded) {
    const std::optional<InstalledCopy> copy = room.CopyFor(recorded.folder);
    const Forgotten forgotten = ForgetStaleInstall(room, services.desktop, words, recorded);
    if (recorded.standing == Standing::Gone && copy) {
        FolderHandle held(recorded.folder);
        if (HoldsOnly(held, {kLanguageFileName})) {
            DeleteListedFile(held, kLanguageFileName);
            RemoveMadeFolders(held, copy->made, words);
        }
        // No record names these folders any more: the sync only hastens what the disk does anyway,
        // and a failure of it leaves nothing to put right.
        held.SyncChanged();
    }
    if (!forgotten.whole) {
        services.ui.ShowError(words.Say(Text::ErrorCaption), forgotten.text);
        return false;
    }
    services.ui.Tell(words.Say(Text::UninstallCaption), forgotten.text);
    return true;
}

// The uninstaller left alone in its folder removes itself and nothing of another install: the menu
// entries that start in its folder (they could start nothing) and, where nothing else is left
// there, "Language.LCFG"; then the uninstaller, and the folders setup made for it that the room's
// copy of that folder names. That copy goes too where no record is left to go with it. staying:
// the folder of the recorded install, which stays as it is; empty for none. 0 once the uninstaller
// is gone.
int RemoveLeftover(UninstallServices& services, InstallRoom& room, const Words& words,
                   const std::string& folder, const std::string& staying) {
    SetupUi& ui = services.ui;
    const std::string errorCaption = words.Say(Text::ErrorCaption);
    const std::vector<std::string> entriesLeft = RemoveMenuEntries(services.desktop, folder).left;
    if (!entriesLeft.empty()) {
        ui.ShowError(errorCaption,
                     words.Say(Text::MenuEntriesLeft, {services.desktop.Location(), JoinNames(entriesLeft)}));
    }
    FolderHandle held(folder);
    const bool nothingElse = HoldsOnly(held, {kLanguageFileName, kUninstallerName});
    if (nothingElse) DeleteListedFile(held, kLanguageFileName);
    const Reached self = DeleteListedFile(held, kUninstallerName);
    if (self.state != Reach::Found && self.state != Reach::Missing) {
        const int error = self.error != 0 ? self.error : kNotARegularFile;
        ui.ShowError(errorCaption, words.Say(Text::LeftoverNotRemoved, {folder, words.Reason(error)}));
        return 1;
    }
    const std::optional<InstalledCopy> copy = room.CopyFor(folder);
    std::optional<std::string> stays;
    if (nothingElse && copy) stays = RemoveMadeFolders(held, copy->made, words);
    std::string failed;
    if (!held.SyncChanged(&failed)) {
        ui.ShowError(errorCaption, words.Say(Text::CannotWrite, {failed, std::strerror(errno)}));
        return 1;
    }
    if (copy && !room.Store().Read()) room.Forget();
    std::string told = words.Say(Text::LeftoverRemoved, {folder});
    if (!staying.empty()) told += " " + words.Say(Text::OtherInstallStaysAsItIs, {staying});
    if (stays) told += " " + *stays;
    ui.Tell(words.Say(Text::UninstallCaption), told);
    return 0;
}

}  // namespace

int RunUninstall(UninstallServices& services) {
    SetupUi& ui = services.ui;
    std::optional<std::string> own = OwnInstall(services);
    Words words(InstallLanguage(services.store, own));
    ui.SetLanguage(words.Language());
    // In the language of the moment: settling an earlier run may change it.
    const auto errorCaption = [&] { return words.Say(Text::ErrorCaption); };
    InstallRoom::Opening opening = InstallRoom::Open(services.roomFolder, services.store, words,
                                                     services.homeFolder, services.desktop, services.drives);
    if (opening.busy) {
        ui.ShowError(errorCaption(), words.Say(Text::Busy));
        return 1;
    }
    if (!opening.room) {
        const bool installed = services.store.Read() || opening.unreadable || own;
        ui.ShowError(errorCaption(), installed ? opening.error : words.Say(Text::NotInstalledHere));
        return 1;
    }
    InstallRoom& room = *opening.room;
    if (const std::optional<InstallRoom::Report> report = room.SettleEarlierRun(true)) {
        // A run that waits for its drive keeps all else as it is until that drive is back.
        if (report->failed) {
            ui.ShowError(errorCaption(), report->waitsFor
                                             ? report->text + " " + words.Say(Text::ConnectAndUninstall)
                                             : report->text);
            return 1;
        }
        ui.Tell(words.Say(Text::UninstallCaption), report->text);
        // The run undone may have put back another language file, or another list.
        own = OwnInstall(services);
        words = Words(InstallLanguage(services.store, own));
        ui.SetLanguage(words.Language());
    }
    // An uninstaller left alone in its folder has no install of its own, and never takes another's.
    const std::optional<std::string> leftover = own ? std::nullopt : LeftoverIn(services);
    const RecordedInstall recorded = room.Recorded();
    if (own && *own != recorded.folder && IsRecordedRun(services.store, *own) &&
        recorded.standing != Standing::Refused) {
        // The recorded install itself, its drive mounted elsewhere now: it goes with its record,
        // and so do its entries that start where it was recorded.
        return Uninstaller(services, room, words, *own, KnownBy::Record, false, recorded.folder).Run();
    }
    switch (recorded.standing) {
        case Standing::None:
            if (own) return Uninstaller(services, room, words, *own, KnownBy::List).Run();
            if (leftover) return RemoveLeftover(services, room, words, *leftover, {});
            ui.ShowError(errorCaption(), words.Say(Text::NotInstalledHere));
            return 1;
        case Standing::Stands:
            if (leftover) return RemoveLeftover(services, room, words, *leftover, recorded.folder);
            if (!own || *own == recorded.folder)
                return Uninstaller(services, room, words, recorded.folder, KnownBy::Record).Run();
            // The uninstaller's own install is not the one recorded: its own goes, and the recorded
            // one stays whole, with its record and entries.
            ui.Tell(words.Say(Text::UninstallCaption),
                    words.Say(Text::OtherInstallStays, {*own, recorded.folder}));
            return Uninstaller(services, room, words, *own, KnownBy::List).Run();
        case Standing::Unreachable:
            // Its drive is not there: plugged in again, it holds that install, whose record and
            // entries are kept for it. The uninstaller's own install, if it has one, goes.
            if (own) {
                ui.Tell(words.Say(Text::UninstallCaption),
                        words.Say(Text::OtherInstallUnreachable, {*own, recorded.folder}));
                return Uninstaller(services, room, words, *own, KnownBy::List).Run();
            }
            if (leftover) return RemoveLeftover(services, room, words, *leftover, recorded.folder);
            ui.ShowError(errorCaption(), words.Say(Text::InstallUnreachable, {recorded.folder}) + " " +
                                             words.Say(Text::ConnectAndUninstall));
            ui.Tell(words.Say(Text::UninstallCaption), words.Say(Text::NothingRemoved, {recorded.folder}));
            return 1;
        case Standing::Gone:
        case Standing::Refused:
            // Through a link, what is there now need not be the install: nothing is taken for gone.
            if (recorded.refusal == Text::FolderNotReal) {
                ui.ShowError(errorCaption(), words.Say(Text::UninstallRefused,
                                                       {recorded.folder, words.Say(Text::FolderNotReal),
                                                        services.store.Location()}));
                return 1;
            }
            // The uninstaller's own folder, recorded, holding nothing of the install but the
            // uninstaller: a run that stopped in its last steps, which this one finishes.
            if (recorded.standing == Standing::Gone && recorded.folder == services.ownFolder)
                return Uninstaller(services, room, words, recorded.folder, KnownBy::Record, true).Run();
            if (!ForgetStale(services, room, words, recorded)) return 1;
            if (own) return Uninstaller(services, room, words, *own, KnownBy::List).Run();
            if (leftover) return RemoveLeftover(services, room, words, *leftover, {});
            return 0;
    }
    return 1;
}
