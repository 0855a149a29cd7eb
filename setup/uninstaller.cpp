#include "setup/uninstaller.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/desktop.h"
#include "platform/install_store.h"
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

// The language of the recorded install's "Language.LCFG"; language 1 without the file, or when it
// cannot be read. With nothing recorded there is no file: the user's locale says it, where the
// release carries its language.
int32_t RecordedLanguage(InstallStore& store) {
    const std::optional<InstallRecord> record = store.Read();
    if (!record) return LocaleLanguage().value_or(1);
    if (record->path.empty() || record->path[0] != '/') return 1;
    // The engine reads files by their names in the working folder.
    try {
        EnteredFolder inFolder(record->path);
        return StoredLanguage(kLanguageFileName).value_or(1);
    } catch (const DExep&) {
        return 1;
    }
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

// When nothing of the player's is left in the folder, its "Language.LCFG" and the folders setup
// made for the install go (innermost first, each only when empty). What the user is told of a
// made folder that stays only for the stand-in of the running uninstaller; nothing else.
std::optional<std::string> RemoveWhatSetupLeft(FolderHandle& folder, const std::vector<std::string>& made,
                                               const Words& words) {
    const std::optional<std::vector<std::string>> names = folder.Names({});
    if (!names || std::any_of(names->begin(), names->end(), [](const std::string& name) {
            return name != kLanguageFileName && !IsStandIn(name);
        }))
        return std::nullopt;
    DeleteListedFile(folder, kLanguageFileName);
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        const Reached removed = RemoveMadeFolder(folder, *it);
        const auto standIn = std::find_if(names->begin(), names->end(), IsStandIn);
        if (removed.state == Reach::CouldNot && standIn != names->end() &&
            removed.path + "/" == folder.Folder())
            return words.Say(Text::FolderStaysUntilEnd, {folder.Folder(), *standIn});
    }
    return std::nullopt;
}

// Whether a deletion left the install's file there: it could not be looked at or deleted, or
// another drive or folder is mounted on the way to it (what hides it is the user's, not the game).
// A link, or a file of another kind, at a name is not the game's and is passed.
bool Stayed(const Reached& file) {
    return file.state == Reach::CouldNot || OnAnotherMount(file);
}

// Each name that stays inside the folder once, however its separators are written: a second
// delete of a name could only find what is no longer the game's.
std::vector<std::string> EachOnce(const std::vector<std::string>& names) {
    std::set<std::vector<std::string>> seen;
    std::vector<std::string> once;
    for (const std::string& name : names) {
        const auto parts = EntryComponents(name);
        if (parts && seen.insert(*parts).second) once.push_back(name);
    }
    return once;
}

class Uninstaller {
  public:
    Uninstaller(UninstallServices& services, InstallRoom& room, const Words& words, std::string folder)
        : s_(services),
          ui_(services.ui),
          room_(room),
          words_(words),
          folder_(std::move(folder)),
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
        if (ui_.Ask(texts.Get(10), texts.Get(28),
                    {words_.Say(Text::RemoveYes), words_.Say(Text::RemoveNo)}) != Answer::Yes)
            return Kept();
        errorCaption_ = texts.Get(5);
        const std::string doneCaption = texts.Get(1), doneText = texts.Get(29);
        ui_.ShowWorking(texts.Get(31), texts.Get(30));
        const std::optional<std::vector<std::string>> names = InstalledNames();
        if (!names) return 1;
        // The uninstaller's own entry goes last: an uninstall that stops leaves a way to run it again.
        std::vector<std::string> entriesLeft =
            RemoveMenuEntries(s_.desktop, MenuEntriesOf::AllButUninstaller);
        if (!DeleteInstall(*names, archive.path)) return 1;
        texts.Close();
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

    // What stays of the install when a deletion stops, each with the system's reason: the record
    // stays with it, so that the uninstaller can finish once the names can be deleted.
    bool Stays(const std::vector<Reached>& names) {
        std::vector<std::string> shown;
        for (const Reached& name : names) {
            // A folder that could not be searched, or another mount, stops each name in it: named once.
            const std::string one = ShownPath(name.path.substr(std::min(folder_.size(), name.path.size()))) +
                                    " (" + words_.Reason(name.error) + ")";
            if (std::find(shown.begin(), shown.end(), one) == shown.end()) shown.push_back(one);
        }
        ui_.ShowError(errorCaption_, words_.Say(Text::NotDeleted, {folder_, JoinNames(shown)}));
        return false;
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
    // game's.
    std::optional<std::vector<std::string>> InstalledNames() {
        Reached list;
        std::optional<std::vector<std::string>> names = ReadInstallList(held_, &list);
        const std::optional<InstalledCopy> copy = room_.CopyFor(folder_);
        if (copy) {
            std::vector<std::string> all = names.value_or(std::vector<std::string>{});
            all.insert(all.end(), copy->files.begin(), copy->files.end());
            return EachOnce(all);
        }
        if (list.state == Reach::Missing) {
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
    // (deleted last); the emptied folders and the game's own files; the list. A file already gone is
    // skipped. What could not be deleted stops the deletion after its step and is named.
    bool DeleteInstall(const std::vector<std::string>& names, const std::string& archivePath) {
        const std::string uninstaller = held_.PathOf({"uninstall"});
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
        if (!stays.empty()) return Stays(stays);
        if (!Synced()) return false;
        remove(kListName);
        return stays.empty() || Stays(stays);
    }

    // The last deletions, once the archive is closed: the archive, then the uninstaller, what setup
    // made for the install when nothing of the player's is left, and the record. When the archive
    // stays, the uninstaller and the record stay with it for another run; past it nothing is left
    // that another run could find, so the record goes whatever stays.
    bool DeleteLast(const std::string& archiveName, std::vector<std::string>& entriesLeft) {
        const Reached archive = DeleteListedFile(held_, archiveName);
        if (Stayed(archive)) return Stays({archive});
        std::string text;
        if (Stayed(DeleteListedFile(held_, "uninstall")))
            text = words_.Say(Text::UninstallerLeft, {folder_ + "uninstall"});
        const std::optional<InstalledCopy> copy = room_.CopyFor(folder_);
        stays_ = RemoveWhatSetupLeft(held_, copy ? copy->made : std::vector<std::string>{}, words_);
        if (!Synced()) return false;
        if (!room_.Forget())
            text += (text.empty() ? "" : " ") + words_.Say(Text::RecordLeft, {room_.Store().Location()});
        const std::vector<std::string> left = RemoveMenuEntries(s_.desktop, MenuEntriesOf::Uninstaller);
        entriesLeft.insert(entriesLeft.end(), left.begin(), left.end());
        if (text.empty()) return true;
        ui_.ShowError(errorCaption_, text);
        return false;
    }

    UninstallServices& s_;
    SetupUi& ui_;
    InstallRoom& room_;
    const Words& words_;
    const std::string folder_;
    FolderHandle held_;
    std::string errorCaption_;
    std::optional<std::string> stays_;  // a folder that stays until the uninstaller has ended
};

}  // namespace

int RunUninstall(UninstallServices& services) {
    SetupUi& ui = services.ui;
    Words words(RecordedLanguage(services.store));
    ui.SetLanguage(words.Language());
    // In the language of the moment: settling an earlier run may change it.
    const auto errorCaption = [&] { return words.Say(Text::ErrorCaption); };
    InstallRoom::Opening opening =
        InstallRoom::Open(services.roomFolder, services.store, words, services.homeFolder);
    if (opening.busy) {
        ui.ShowError(errorCaption(), words.Say(Text::Busy));
        return 1;
    }
    if (!opening.room) {
        ui.ShowError(errorCaption(), services.store.Read() || opening.unreadable
                                         ? opening.error
                                         : words.Say(Text::NotInstalledHere));
        return 1;
    }
    InstallRoom& room = *opening.room;
    if (const std::optional<InstallRoom::Report> report = room.SettleEarlierRun(true)) {
        if (report->failed) {
            ui.ShowError(errorCaption(), report->text);
            return 1;
        }
        ui.Tell(words.Say(Text::UninstallCaption), report->text);
        // The run undone may have put back another language file.
        words = Words(RecordedLanguage(services.store));
        ui.SetLanguage(words.Language());
    }
    const RecordedInstall recorded = room.Recorded();
    switch (recorded.standing) {
        case Standing::None:
            ui.ShowError(errorCaption(), words.Say(Text::NotInstalledHere));
            return 1;
        case Standing::Gone:
        case Standing::Refused: {
            // Through a link, what is there now need not be the install: nothing is taken for gone.
            if (recorded.refusal == Text::FolderNotReal) {
                ui.ShowError(errorCaption(), words.Say(Text::UninstallRefused,
                                                       {recorded.folder, words.Say(Text::FolderNotReal),
                                                        services.store.Location()}));
                return 1;
            }
            const std::optional<InstalledCopy> copy = room.CopyFor(recorded.folder);
            const Forgotten forgotten = ForgetStaleInstall(room, services.desktop, words, recorded);
            if (recorded.standing == Standing::Gone && copy) {
                FolderHandle held(recorded.folder);
                RemoveWhatSetupLeft(held, copy->made, words);
                // No record names these folders any more: the sync only hastens what the disk does
                // anyway, and a failure of it leaves nothing to put right.
                held.SyncChanged();
            }
            if (!forgotten.whole) {
                ui.ShowError(errorCaption(), forgotten.text);
                return 1;
            }
            ui.Tell(words.Say(Text::UninstallCaption), forgotten.text);
            return 0;
        }
        case Standing::Stands:
            break;
    }
    Uninstaller uninstaller(services, room, words, recorded.folder);
    return uninstaller.Run();
}
