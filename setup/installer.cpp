#include "setup/installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/desktop.h"
#include "platform/install_store.h"
#include "platform/whole_file.h"
#include "script/message_manager.h"
#include "setup/entered_folder.h"
#include "setup/install_folder.h"
#include "setup/install_list.h"
#include "setup/install_room.h"
#include "setup/kept_files.h"
#include "setup/language_choice.h"
#include "setup/language_file.h"
#include "setup/menu_entries.h"
#include "setup/setup_texts.h"
#include "setup/setup_ui.h"
#include "setup/setup_words.h"
#include "setup/users_files.h"

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// A licence is a few pages; the whole text is shown, up to a size no licence reaches.
constexpr uint32_t kMaxLicenseBytes = 16u << 20;

std::string ReadLicense(const String& name, const Words& words) {
    FileBlockReader reader;
    reader.Open(name);
    const uint32_t size = reader.Size();
    if (size > kMaxLicenseBytes) ThrowFatal("%s", words.Say(Text::LicenseTooLarge, {name.View()}).c_str());
    std::string text(size, '\0');
    text.resize(reader.Read(text.data(), size));
    return text;
}

// One install: the texts fetched, the room held.
class Installer {
  public:
    Installer(SetupServices& services, InstallRoom& room, SetupTexts& texts, const Words& words,
              std::vector<std::string> entryNames, int32_t language)
        : s_(services),
          ui_(services.ui),
          room_(room),
          texts_(texts),
          words_(words),
          entryNames_(std::move(entryNames)),
          language_(language),
          // Every text shown from here on is fetched first: a message file that lacks one fails
          // before anything is written, never after the game was installed.
          notDoneCaption_(texts.Get(4)),
          notDoneText_(texts.Get(2)),
          errorCaption_(texts.Get(5)),
          cancelCaption_(texts.Get(10)),
          cancelQuestion_(texts.Get(11)),
          doneCaption_(texts.Get(1)),
          doneText_(texts.Get(3)),
          folderError_(texts.Get(12)),
          listError_(texts.Get(14)) {}

    int Run() {
        try {
            return Steps();
        } catch (const DExep& e) {
            ui_.ShowError(errorCaption_, texts_.Error(e.message.View()));
            return NotCompleted();
        }
    }

  private:
    int Steps() {
        const std::optional<InstallRoom::Report> settled = room_.SettleEarlierRun();
        if (settled && settled->failed && !settled->waitsFor) {
            ui_.ShowError(errorCaption_, settled->text);
            return NotCompleted(false);
        }
        if (settled && !settled->failed) ui_.Tell(words_.Say(Text::SetupCaption), settled->text);
        JournalForgets forgets;
        if (!MayForget(settled && settled->waitsFor ? settled : std::nullopt, forgets)) return 1;
        const std::string license = ReadLicense(texts_.Raw(22), words_);
        if (!ui_.ShowLicense(texts_.Get(23), texts_.Utf8(license), texts_.Get(24), texts_.Get(25)))
            return NotCompleted();
        const std::optional<std::string> folder = AskFolder();
        if (!folder) return NotCompleted();
        const RecordedInstall recorded = room_.Recorded();
        std::error_code error;
        if (recorded.standing == Standing::Stands &&
            !std::filesystem::equivalent(*folder, recorded.folder, error)) {
            ui_.ShowError(errorCaption_, words_.Say(Text::OtherFolderRefused, {recorded.folder}));
            return NotCompleted();
        }
        if (!MayReplaceUsersFiles(*folder)) return NotCompleted();
        return Install(*folder, forgets);
    }

    // What the install forgets once it is recorded (forgets): a record that stands for no install,
    // and, when the user asks for it, one whose drive is not there or the journal of a run that waits
    // for its drive (waiting: the report of settling, which names it). Nothing is forgotten before: a
    // setup that ends before its install is recorded leaves them as they are. False when setup may
    // not go on: what cannot be reached is kept, which was said, and no second copy is installed.
    bool MayForget(const std::optional<InstallRoom::Report>& waiting, JournalForgets& forgets) {
        const RecordedInstall recorded = room_.Recorded();
        const bool unreachable = recorded.standing == Standing::Unreachable;
        if (waiting || unreachable) {
            std::string out = waiting ? waiting->text : std::string();
            if (unreachable && (!waiting || *waiting->waitsFor != recorded.folder))
                out += (out.empty() ? "" : " ") + words_.Say(Text::InstallUnreachable, {recorded.folder});
            if (!AskedToForget(out, waiting ? Text::ForgetWaitingQuestion : Text::ForgetQuestion,
                               waiting ? Text::WaitingKept : Text::UnreachableKept))
                return false;
            if (waiting) forgets.waiting = *waiting->waitsFor;
        }
        static const std::pair<Standing, ForgetKind> kKinds[] = {
            {Standing::Gone, ForgetKind::Gone},
            {Standing::Refused, ForgetKind::Refused},
            {Standing::Unreachable, ForgetKind::Unreachable}};
        for (const auto& [standing, kind] : kKinds) {
            if (recorded.standing != standing) continue;
            forgets.folder = recorded.folder;
            forgets.kind = kind;
        }
        return true;
    }

    // Whether the user asks to forget what cannot be reached (out names it); every other answer keeps
    // it, and so does --yes, which is not asked. What is kept is said (kept), and setup ends.
    bool AskedToForget(const std::string& out, Text question, Text kept) {
        if (!ui_.Unattended() &&
            ui_.Ask(words_.Say(Text::SetupCaption), out + " " + words_.Say(question),
                    {words_.Say(Text::ForgetYes), words_.Say(Text::ForgetNo), true}) == Answer::Yes)
            return true;
        std::string text = out + " " + words_.Say(kept);
        if (ui_.Unattended()) text += " " + words_.Say(Text::UnreachableAsk);
        // The user's own choice, or --yes keeping it: no error, and nothing that was not installed.
        ui_.Tell(words_.Say(Text::SetupCaption), text);
        return false;
    }

    // The folder typed, asked again while it is not one setup can take or one whose drive would not
    // run the game's programs.
    std::optional<std::string> AskFolder() {
        for (;;) {
            const std::optional<std::string> typed = ui_.AskFolder(
                {texts_.Get(18), texts_.Get(17), texts_.Get(15), texts_.Get(16)}, s_.defaultFolder);
            if (!typed) return std::nullopt;
            FolderCheck check = InstallFolderFor(*typed, s_.homeFolder);
            if (!check.refusal) check.refusal = WhyProgramsCannotRun(check.folder, s_.afterProbe);
            if (!check.refusal) return check.folder;
            ui_.ShowError(errorCaption_,
                          *check.refusal == Text::FolderNotAbsolute
                              ? texts_.Get(13)
                              : words_.Say(Text::FolderRefused, {check.folder, words_.Say(*check.refusal)}));
        }
    }

    // Whether the user's files of the game's names in the folder may be replaced (and deleted by
    // uninstall later): only on the user's yes, which --yes cannot give.
    bool MayReplaceUsersFiles(const std::string& folder) {
        FolderHandle held(folder);
        if (held.Opened().state == Reach::Missing) return true;
        std::vector<std::string> known = ReadInstallList(held).value_or(std::vector<std::string>{});
        if (const std::optional<InstalledCopy> copy = room_.CopyFor(folder))
            known.insert(known.end(), copy->files.begin(), copy->files.end());
        // The archive's own entries only, whatever lies beside it.
        FileBlockReader reader;
        reader.Open("data.fd");
        FD::File archive(&reader, 2, 10);
        const std::vector<std::string> files = UsersFilesInTheWay(held, entryNames_, known, &archive);
        if (files.empty()) return true;
        const std::string found = words_.Say(Text::UsersFiles, {folder, JoinNames(files)});
        if (ui_.Unattended()) {
            ui_.ShowError(errorCaption_, found + " " + words_.Say(Text::UsersFilesRefused));
            return false;
        }
        return ui_.Ask(words_.Say(Text::ReplaceCaption), found + " " + words_.Say(Text::UsersFilesQuestion),
                       {words_.Say(Text::ReplaceYes), words_.Say(Text::ReplaceNo)}) == Answer::Yes;
    }

    int Install(const std::string& folder, const JournalForgets& forgets) {
        // The archive is opened where setup was started; from there on the install folder is the
        // working folder, for the worker's files. Both outlive the job.
        FileBlockReader archive;
        std::optional<EnteredFolder> inFolder;
        std::string failure;
        try {
            archive.Open("data.fd");
            std::vector<std::string> written = entryNames_;
            written.emplace_back(kLanguageFileName);
            MakeInstallFolder(folder,
                              room_.Begin(folder, StepBytesOfRun(folder, written), s_.afterStep, forgets),
                              folderError_, words_);
        } catch (const DExep& e) {
            failure = texts_.Error(e.message.View());
        }
        if (failure.empty()) {
            try {
                inFolder.emplace(folder);
            } catch (const DExep& e) {
                failure = words_.Say(Text::CannotEnter, {folder, std::strerror(static_cast<int>(e.number))});
            }
        }
        if (!failure.empty()) {
            ui_.ShowError(errorCaption_, failure);
            return NotCompleted(ShowRollBackFailures(folder, room_.RollBack()));
        }
        InstallJob job(room_);
        job.afterEntry = s_.afterEntry;
        job.Start(folder, archive, {folderError_, listError_, words_}, language_);
        WatchInstall(job);
        job.Join();
        if (!job.Completed()) {
            for (const std::string& error : job.Errors()) ui_.ShowError(errorCaption_, texts_.Error(error));
            return NotCompleted(job.Undone());
        }
        // The game is installed and recorded by now; a menu entry is a way to start it, not a part of it.
        std::vector<std::string> notMade;
        for (const DesktopEntry& entry : MenuEntries(folder, texts_, words_)) {
            if (!s_.desktop.Add(entry)) notMade.push_back(entry.fileName);
        }
        std::string told = notMade.empty() ? doneText_
                                           : words_.Say(Text::InstalledWithoutMenu,
                                                        {folder, JoinNames(notMade), s_.desktop.Location()});
        // What could not be tidied up after the install was recorded: the install stands, and the
        // next run finishes the rest; the ending says it, not an error.
        for (const std::string& error : job.Errors()) told += " " + texts_.Error(error);
        const std::string forgotten = room_.TakeForgotten();
        if (!forgotten.empty()) told += " " + forgotten;
        ui_.Tell(doneCaption_, told);
        return 0;
    }

    // Whether the run was undone whole: nothing failed, and nothing was left as the run found it
    // that was not its own (named in the notes).
    bool ShowRollBackFailures(const std::string& folder, const std::vector<std::string>& failures) {
        std::string text =
            failures.empty() ? std::string() : room_.Unsettled(Text::UndoFailed, folder, failures);
        const std::vector<std::string> notes = room_.TakeNotes();
        for (const std::string& note : notes) text += (text.empty() ? "" : " ") + note;
        if (!text.empty()) ui_.ShowError(errorCaption_, text);
        return failures.empty() && notes.empty();
    }

    // Shows the percent and names every entry begun while the worker runs; a cancel request pauses
    // it for the question, an interrupt aborts it at once. A question left without an answer
    // cancels, as it ends every other question.
    void WatchInstall(InstallJob& job) {
        InstallControl& control = job.Control();
        ui_.BeginProgress(control.PercentCell());
        int32_t shown = -1;
        const auto show = [&] {
            const int32_t percent = control.Percent();
            const std::vector<std::string> begun = control.TakeBegunEntries();
            for (const std::string& entry : begun) ui_.ShowProgress(percent, ShownPath(texts_.Utf8(entry)));
            if (begun.empty() && percent != shown) ui_.ShowProgress(percent, {});
            shown = percent;
        };
        while (control.State() != InstallState::Finished) {
            show();
            const CancelRequest request = ui_.WaitForCancel(kProgressInterval);
            if (request == CancelRequest::Now) {
                if (control.Abort()) control.WaitUntilFinished();
                continue;
            }
            if (request != CancelRequest::Ask || !control.Pause()) continue;
            const Answer answer = ui_.Ask(cancelCaption_, cancelQuestion_,
                                          {words_.Say(Text::CancelYes), words_.Say(Text::CancelNo)});
            if (answer == Answer::Yes || answer == Answer::Unanswered) {
                if (control.Abort()) control.WaitUntilFinished();
            } else {
                control.Resume();
            }
        }
        show();
        ui_.EndProgress();
    }

    // The ending of a setup that did not install: an install that stands says it stands as it was,
    // unless what a run changed could not all be undone (asItWas false), which was named.
    int NotCompleted(bool asItWas = true) {
        const RecordedInstall recorded = room_.Recorded();
        ui_.Tell(notDoneCaption_, asItWas && recorded.standing == Standing::Stands
                                      ? words_.Say(Text::StandsAsItWas, {recorded.folder})
                                      : notDoneText_);
        return 1;
    }

    SetupServices& s_;
    SetupUi& ui_;
    InstallRoom& room_;
    SetupTexts& texts_;
    const Words& words_;
    const std::vector<std::string> entryNames_;
    const int32_t language_;
    const std::string notDoneCaption_, notDoneText_, errorCaption_, cancelCaption_, cancelQuestion_;
    const std::string doneCaption_, doneText_, folderError_, listError_;
};

}  // namespace

FolderCheck InstallFolderFor(const std::string& typed, const std::string& homeFolder) {
    const bool fromHome = !homeFolder.empty() && (typed == "~" || typed.rfind("~/", 0) == 0);
    return CheckInstallFolder(fromHome ? homeFolder + typed.substr(1) : typed, homeFolder);
}

void MakeInstallFolder(const std::string& folder, Journal& journal, const std::string& cannotCreate,
                       const Words& words) {
    // Taken in real form, no folder on the way is a link: one planted since is refused, not followed.
    // The way crosses mounts, as a home on a drive of its own needs.
    FolderHandle top("/", true);
    const Reached made =
        top.Make(AbsoluteComponents(folder).value_or(FolderHandle::Name{}),
                 [&](const std::string& below) { journal.Append(Step::Made, {"/" + below}); });
    if (made.state != Reach::Found) {
        const std::string why = WhyNotMade(made.path.substr(made.path.rfind('/') + 1),
                                           made.error != 0 ? made.error : ENOENT, words);
        ThrowFatal("%s%s: %s", cannotCreate.c_str(), made.path.c_str(), why.c_str());
    }
}

int RunSetup(SetupServices& services) {
    SetupUi& ui = services.ui;
    Words words;  // language 1 until one is chosen
    ui.SetLanguage(words.Language());
    CodePageConverter converter;
    // Before "setup.mes" is read, and after an error, the tool's own words end the run.
    const auto notInstalled = [&] {
        ui.Tell(words.Say(Text::SetupCaption), words.Say(Text::NotInstalled));
        return 1;
    };
    try {
        const std::optional<ShownLanguage> chosen = AskLanguage(ui, converter, words);
        if (!chosen) return notInstalled();
        words = Words(chosen->number);
        ui.SetLanguage(chosen->number);
        LanguageBlock language;
        language.SetLanguage(static_cast<uint32_t>(chosen->number));
        FileBlockReader reader;
        reader.Open("data.fd");
        FD::File archive(&reader, 0, 10);
        std::vector<std::string> entryNames;
        for (uint32_t i = 0; i < archive.EntryCount(); ++i) entryNames.emplace_back(archive.EntryAt(i).name);
        MessageManager messages(nullptr, &archive, &language);
        SetupTexts texts(messages, "setup.mes");
        InstallRoom::Opening opening =
            InstallRoom::Open(services.roomFolder, services.store, words, services.homeFolder,
                              services.desktop, services.drives);
        if (opening.busy) {
            ui.ShowError(words.Say(Text::ErrorCaption), words.Say(Text::Busy));
            return 1;
        }
        if (!opening.room) {
            ui.ShowError(words.Say(Text::ErrorCaption), opening.error);
            return notInstalled();
        }
        Installer installer(services, *opening.room, texts, words, std::move(entryNames), chosen->number);
        return installer.Run();
    } catch (const DExep& e) {
        ui.ShowError(words.Say(Text::ErrorCaption), ErrorText(converter, e.message.View()));
        return notInstalled();
    }
}
