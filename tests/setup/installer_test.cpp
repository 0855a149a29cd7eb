#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "foundation/fd_file.h"
#include "platform/headless/headless_install_store.h"
#include "setup/install_list.h"
#include "setup/install_room.h"
#include "setup/menu_entries.h"
#include "setup/setup_texts.h"
#include "setup/setup_words.h"
#include "tests/setup/glib_entry/glib_entry.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/child_exit.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/working_folder.h"

namespace {

using Installer = SetupHome;

const std::vector<std::string> kInstalledTree = {
    "Docs/",        "Docs/License.txt",  "Language.LCFG", "Language.lng", "Misc/",
    "Misc/Sub/",    "Misc/Sub/File.dat", "ReadMe.txt",    "Tonvik",       "Vondrel",
    "WhatsNew.txt", "main.fd",           "setup.mes",     "uninst.lst",   "uninstall"};

const std::vector<std::string> kEntryFiles = {"vondrel-language.desktop",      "vondrel-license.desktop",
                                              "vondrel-release-notes.desktop", "vondrel-uninstall.desktop",
                                              "vondrel-whats-new.desktop",     "vondrel.desktop"};

// The install list of the archive: its names in directory order (descending, without case).
std::string ListOf(std::vector<FdEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const FdEntry& a, const FdEntry& b) {
        return FD::CompareNames(a.name.c_str(), b.name.c_str()) > 0;
    });
    std::string list;
    for (const FdEntry& e : entries) list += e.name + "\n";
    return list;
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// Asks to cancel once; the worker waits after its first entry until the question has been asked,
// so the answer meets it paused there.
WorkerHook CancelDuringFirstEntry(ScriptedSetupUi& ui) {
    auto once = std::make_shared<std::atomic<bool>>(false);
    ui.cancel = [once] { return !once->exchange(true); };
    return [&ui](uint32_t index, const InstallControl&) {
        while (index == 0 && ui.asked.load() == 0) std::this_thread::yield();
    };
}

}  // namespace

TEST_F(Installer, InstallsFilesListRecordEntriesAndLanguage) {
    ScriptedSetupUi ui;
    ui.choice = 0;  // " Deutsch" sorts first
    std::vector<int32_t> afterEntries;
    ASSERT_EQ(Install(ui, [&](uint32_t,
                              const InstallControl& control) { afterEntries.push_back(control.Percent()); }),
              0)
        << (ui.errors.empty() ? "" : ui.errors[0]);

    EXPECT_EQ(ui.languageNames, (std::vector<std::string>{"2) Deutsch", "1) English"}));
    EXPECT_EQ(ui.offeredLanguage, 0u);  // the first name shown
    EXPECT_EQ(ui.licenseText, "Licence text\nline 2\n");
    EXPECT_EQ(ui.offeredFolder, installed.string());
    EXPECT_EQ(Tree(installed), kInstalledTree);
    EXPECT_EQ(ListedNames(installed / "uninst.lst"), ListOf(SetupArchiveEntries()));
    EXPECT_EQ(ReadFile(installed / "Misc/Sub/File.dat"), std::string(3000, 'x'));  // stored packed
    EXPECT_EQ(ReadFile(installed / "Language.LCFG"),
              std::string("\x53\x45\x4C\x43\x46\x47\x0E\x00\x00\x00\x00\x00\x02\x00\x00\x00", 16));
    EXPECT_EQ(ModeOf(installed / "Vondrel"), 0755u);
    EXPECT_EQ(ModeOf(installed / "uninstall"), 0755u);
    EXPECT_EQ(ModeOf(installed / "ReadMe.txt") & 0111, 0u);
    EXPECT_EQ(ReadFile(configHome / "Dorn/Vondrel/install.ini"),
              "[Vondrel]\npath=" + installed.string() +
                  "/\nDisplayName=Vondrel\nUninstallString=" + installed.string() +
                  "/uninstall\nRunId=" + ParseInstallList(ReadFile(installed / "uninst.lst")).run + "\n");
    EXPECT_EQ(ui.told, (std::vector<std::string>{"setup 1 de|setup 3 de"}));
    // Each entry written moves the bar by its share; it is whole only once the install is recorded.
    // What the window shows of it goes only forward, however late it looks.
    const size_t entries = SetupArchiveEntries().size();
    ASSERT_EQ(afterEntries.size(), entries);
    for (size_t i = 0; i < entries; ++i)
        EXPECT_EQ(afterEntries[i], static_cast<int32_t>(i * 100 / entries)) << i;
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_TRUE(std::is_sorted(ui.progress.begin(), ui.progress.end()));
    EXPECT_EQ(ui.progress.back(), 100);

    EXPECT_EQ(Tree(applications), kEntryFiles);
    const std::string game = ReadFile(applications / "vondrel.desktop");
    EXPECT_NE(game.find("Name=setup 7 de\n"), std::string::npos);
    EXPECT_NE(game.find("Exec=\"env\" \"./Vondrel\"\n"), std::string::npos);
    EXPECT_NE(game.find("Path=" + installed.string() + "\n"), std::string::npos);
    EXPECT_NE(
        ReadFile(applications / "vondrel-license.desktop").find("Exec=\"xdg-open\" \"./Docs/License.txt\"\n"),
        std::string::npos);
    EXPECT_EQ(game.find("Icon="), std::string::npos);  // this archive has no icon
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        for (const std::string& file : kEntryFiles) {
            const std::string command = "desktop-file-validate '" + (applications / file).string() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << file;
        }
    }
    // The language selector and the uninstaller show dialogs of their own: no entry asks for a
    // terminal.
    for (const std::string& file : kEntryFiles) {
        EXPECT_NE(ReadFile(applications / file).find("\nTerminal=false\n"), std::string::npos) << file;
    }
}

// Every entry is named once, in the order it is extracted, however far the watching thread falls
// behind the worker: here it looks only once the worker has written the last entry.
TEST_F(Installer, EveryEntryIsNamedInOrder) {
    const size_t count = SetupArchiveEntries().size();
    for (bool behind : {false, true}) {
        SCOPED_TRACE(behind);
        std::atomic<bool> lastWritten{false};
        ScriptedSetupUi ui;
        if (behind) {
            ui.cancel = [&] {
                // Held until the worker is done; a worker that stops early fails instead of hanging.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!lastWritten && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
                return false;
            };
        }
        const WorkerHook hook = [&](uint32_t index, const InstallControl&) {
            if (index + 1 == count) lastWritten = true;
        };
        ASSERT_EQ(Install(ui, hook), 0);
        std::string named;
        for (const std::string& entry : ui.progressEntries) {
            if (!entry.empty()) named += entry + "\n";
        }
        // Shown as paths are, with '/'.
        EXPECT_EQ(named, ShownPath(ListOf(SetupArchiveEntries())));
        std::filesystem::remove_all(installed);
    }
}

// Each entry carries its description in the language chosen (all come from one table of texts).
TEST_F(Installer, MenuEntriesCarryTheirDescriptions) {
    ScriptedSetupUi ui;
    ui.choice = 1;  // English
    ASSERT_EQ(Install(ui), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"vondrel.desktop", "Vondrel"},
        {"vondrel-release-notes.desktop", "Release notes"},
        {"vondrel-whats-new.desktop", "Whats new"},
        {"vondrel-license.desktop", "License agreement"},
        {"vondrel-language.desktop", "Set Language"},
        {"vondrel-uninstall.desktop", "Uninstall"},
    };
    for (const auto& [file, description] : cases) {
        EXPECT_NE(ReadFile(applications / file).find(std::string("\nComment=") + description + "\n"),
                  std::string::npos)
            << file;
    }
    ScriptedSetupUi deutsch;
    deutsch.choice = 0;
    ASSERT_EQ(Install(deutsch), 0);
    EXPECT_NE(ReadFile(applications / "vondrel-uninstall.desktop").find("\nComment=Deinstallieren\n"),
              std::string::npos);
}

// A reinstall's list names each file once, the names of the list it found that it does not write
// (an earlier edition's) kept, under the line of its own run.
TEST_F(Installer, AReinstallListsEachNameOnce) {
    ScriptedSetupUi first, second;
    ASSERT_EQ(Install(first), 0);
    const std::string firstList = ReadFile(installed / "uninst.lst");
    temp.Write("home/.local/share/Vondrel/uninst.lst", firstList + "Misc\\Old.dat\nReadMe.txt\n");
    ASSERT_EQ(Install(second), 0);
    EXPECT_EQ(ListedNames(installed / "uninst.lst"), "Misc\\Old.dat\n" + ListOf(SetupArchiveEntries()));
    EXPECT_NE(ReadFile(installed / "uninst.lst").substr(0, 40), firstList.substr(0, 40));
}

TEST_F(Installer, RefusalsAndCancelsWriteNothing) {
    struct Case {
        const char* what;
        void (*answer)(ScriptedSetupUi&);
        int status;
        const char* told;
    } cases[] = {
        {"language cancelled", [](ScriptedSetupUi& ui) { ui.choice.reset(); }, 1, nullptr},
        {"licence refused", [](ScriptedSetupUi& ui) { ui.agree = false; }, 1, "setup 4 en|setup 2 en"},
        {"folder cancelled", [](ScriptedSetupUi& ui) { ui.folder = std::nullopt; }, 1,
         "setup 4 en|setup 2 en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSetupUi ui;
        ui.choice = 1;  // English
        c.answer(ui);
        EXPECT_EQ(Install(ui), c.status);
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
        EXPECT_TRUE(Tree(applications).empty());
        if (c.told != nullptr) {
            EXPECT_EQ(ui.told, (std::vector<std::string>{c.told}));
        }
    }
}

TEST_F(Installer, RelativeFolderIsMessageThirteen) {
    ScriptedSetupUi ui;
    ui.choice = 1;
    ui.folder = "Games";
    EXPECT_EQ(Install(ui), 1);
    EXPECT_EQ(ui.errors, (std::vector<std::string>{"setup 5 en|setup 13 en"}));
}

// The path is shown as the system spells it, in UTF-8, beside the message file's text.
TEST_F(Installer, FileInPlaceOfTheFolderIsMessageTwelve) {
    for (const char* name : {"file", "Datei \xC3\xA4"}) {
        SCOPED_TRACE(name);
        temp.Write(std::string("home/") + name, "x");
        ScriptedSetupUi ui;
        ui.choice = 1;
        ui.folder = (home / name / "Vondrel").string();
        EXPECT_EQ(Install(ui), 1);
        EXPECT_EQ(ui.errors, (std::vector<std::string>{"setup 5 en|setup 12 en" + (home / name).string() +
                                                       ": Not a directory"}));
    }
}

TEST_F(Installer, CancelAnsweredYesRollsBack) {
    ScriptedSetupUi ui;
    EXPECT_EQ(Install(ui, CancelDuringFirstEntry(ui)), 1);
    EXPECT_EQ(ui.questions, (std::vector<std::string>{"setup 10 de|setup 11 de"}));
    // The folder setup made goes with what this run wrote.
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_EQ(Tree(dataHome), std::vector<std::string>{});
    EXPECT_FALSE(store.Read());
    EXPECT_TRUE(Tree(applications).empty());
    EXPECT_EQ(ui.told, (std::vector<std::string>{"setup 4 de|setup 2 de"}));
}

TEST_F(Installer, CancelAnsweredNoResumes) {
    ScriptedSetupUi ui;
    ui.answers = {Answer::No};
    EXPECT_EQ(Install(ui, CancelDuringFirstEntry(ui)), 0);
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(Tree(installed), kInstalledTree);
}

TEST_F(Installer, WorkerErrorIsReportedAndMakesNoEntries) {
    SetupFolderOptions options;
    options.extra = {{"..\\..\\x", "evil"}};
    RebuildSetupFolder(options);
    ScriptedSetupUi ui;
    ui.choice = 1;
    HeadlessDesktop entries;
    HeadlessInstallStore record;
    WorkingFolder here(source);
    SetupServices services{ui, record, entries, *drives, installed.string(), home.string(), store.Folder()};
    EXPECT_EQ(RunSetup(services), 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find("..\\..\\x"), std::string::npos);
    EXPECT_TRUE(entries.entries.empty());
    EXPECT_FALSE(record.record);
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_FALSE(std::filesystem::exists(temp.Absolute() / "x"));
}

TEST_F(Installer, MissingFilesAreEngineErrors) {
    struct Case {
        const char* file;
        const char* error;
    } cases[] = {
        {"Language.lng", "Error|Unable to open file \"Language.lng\""},
        // In the language chosen: read before "setup.mes", or with its error caption.
        {"data.fd", "Fehler|FR::File \"data.fd\"Not Found"},
        {"License.txt", "setup 5 de|FR::File \"License.txt\"Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RebuildSetupFolder({});
        std::filesystem::remove(source / c.file);
        ScriptedSetupUi ui;
        EXPECT_EQ(Install(ui), 1);
        EXPECT_EQ(ui.errors, (std::vector<std::string>{c.error}));
        EXPECT_FALSE(std::filesystem::exists(installed));
    }
}

TEST_F(Installer, MenuNamesMissingAfterTheInstallFallBackTextsMissingBeforeItStopIt) {
    struct Case {
        uint32_t omitted;
        int status;
        const char* entry;  // the menu entry the message names
        const char* name;   // its Name line; nullptr: no entry
    } cases[] = {
        {26, 0, "vondrel-uninstall.desktop", "Name=Uninstall Vondrel\n"},
        {7, 0, "vondrel.desktop", "Name=Vondrel\n"},
        {21, 0, "vondrel-release-notes.desktop", nullptr},  // the document it opens is not named
        {3, 1, nullptr, nullptr},                           // shown after the install: nothing installed
        {11, 1, nullptr, nullptr},                          // the cancel question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.omitted);
        SetupFolderOptions options;
        options.setupMessages = WithoutMessage(SetupMessageFile(), c.omitted);
        RebuildSetupFolder(options);
        ScriptedSetupUi ui;
        ui.choice = 1;
        EXPECT_EQ(Install(ui), c.status);
        if (c.status != 0) {
            EXPECT_EQ(ui.errors, (std::vector<std::string>{"Error|Message #" + std::to_string(c.omitted) +
                                                           " not found in setup.mes"}));
            EXPECT_FALSE(std::filesystem::exists(installed));
            continue;
        }
        EXPECT_EQ(ui.told, (std::vector<std::string>{"setup 1 en|setup 3 en"}));
        EXPECT_TRUE(std::filesystem::exists(installed / "Language.LCFG"));
        if (c.name != nullptr) {
            EXPECT_NE(ReadFile(applications / c.entry).find(c.name), std::string::npos);
        } else {
            EXPECT_FALSE(std::filesystem::exists(applications / c.entry));
        }
        EXPECT_EQ(Tree(applications).size(), c.name != nullptr ? 6u : 5u);
        std::filesystem::remove_all(installed);
        std::filesystem::remove_all(applications);
        store.Remove();
    }
}

// Each missing folder along the path is made in turn, recorded first; the first that cannot be
// made stops it, named with the system's reason.
TEST_F(Installer, FoldersAlongThePathAreMadeUpToOneThatCannotBe) {
    InstallRoom::Opening opening =
        InstallRoom::Open(store.Folder(), store, Words(), home.string(), desktop, *drives);
    Journal& journal = opening.room->Begin((home / "new").string() + "/", 0);
    const std::string made = (home / "new").string();
    const std::string tooLong = made + "/" + std::string(300, 'x');
    EXPECT_EQ(
        ErrorMessage([&] { MakeInstallFolder(tooLong + "/Vondrel/", journal, "cannot make ", Words()); }),
        "cannot make " + tooLong + ": File name too long");
    EXPECT_TRUE(std::filesystem::is_directory(made));
    MakeInstallFolder(made + "/a/b/", journal, "cannot make ", Words());
    EXPECT_TRUE(std::filesystem::is_directory(made + "/a/b"));
    std::vector<std::string> journaled;
    for (const JournalEntry& entry : journal.Entries()) {
        if (entry.step == Step::Made) journaled.push_back(entry.values[0]);
    }
    EXPECT_EQ(journaled, (std::vector<std::string>{made, tooLong, made + "/a", made + "/a/b"}));
    // Undone, the folders made go again.
    EXPECT_TRUE(opening.room->RollBack().empty());
    EXPECT_FALSE(std::filesystem::exists(made));
}

// A typed folder: "~" is the home folder; the folder is taken as its plain path, or refused with
// the reason the user is told.
TEST_F(Installer, TypedFolders) {
    const std::string h = home.string();
    const std::pair<std::string, FolderCheck> cases[] = {
        {"/opt/game", {"/opt/game/", std::nullopt}},
        {"/opt//./game/", {"/opt/game/", std::nullopt}},
        {"~/Games", {h + "/Games/", std::nullopt}},
        {"~/Games/Space\\ \"$%'", {h + "/Games/Space\\ \"$%'/", std::nullopt}},
        {"~/Spiele \xC3\xA4", {h + "/Spiele \xC3\xA4/", std::nullopt}},
        {"~", {h + "/", Text::FolderHoldsHome}},
        {h + "/..", {h + "/..", Text::FolderGoesUp}},
        {"/", {"/", Text::FolderIsRoot}},
        {"/home",
         {"/home/", h.rfind("/home/", 0) == 0 ? std::optional(Text::FolderHoldsHome) : std::nullopt}},
        {"~other/Games", {"~other/Games", Text::FolderNotAbsolute}},
        {"Games", {"Games", Text::FolderNotAbsolute}},
        {"", {"", Text::FolderNotAbsolute}},
        {"/opt/line\nbreak", {"/opt/line\nbreak", Text::FolderControlCharacter}},
        {"/opt/tab\t", {"/opt/tab\t", Text::FolderControlCharacter}},
        {"/opt/\xE4", {"/opt/\xE4", Text::FolderNotUtf8}},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        const FolderCheck check = InstallFolderFor(typed, h);
        EXPECT_EQ(check.folder, expected.folder);
        EXPECT_EQ(check.refusal, expected.refusal);
    }
}

// Without its record the install could not be removed again: a record that cannot be written
// fails the install, naming the reason, and it is rolled back like any other failure.
TEST_F(Installer, RecordThatCannotBeWrittenFailsAndRollsBack) {
    ScriptedSetupUi ui;
    HeadlessInstallStore record;
    record.failWrites = true;
    HeadlessDesktop entries;
    WorkingFolder here(source);
    SetupServices services{ui, record, entries, *drives, installed.string(), home.string(), store.Folder()};
    EXPECT_EQ(RunSetup(services), 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find(
                  "„the install record in memory“ kann nicht geschrieben werden (Input/output error)"),
              std::string::npos)
        << ui.errors[0];
    EXPECT_EQ(ui.told, (std::vector<std::string>{"setup 4 de|setup 2 de"}));
    EXPECT_TRUE(Tree(installed).empty());
    EXPECT_TRUE(entries.entries.empty());
    EXPECT_FALSE(record.record);
}

// Files of the game's names that no earlier install made are the user's: setup replaces them (and
// uninstall deletes them later) only after a yes, and under --yes it refuses, naming them.
TEST_F(Installer, UsersFilesOfTheGamesNamesAreReplacedOnlyAfterAYes) {
    // The answer to the question, and the status; no answer: --yes, which asks nothing.
    const std::pair<std::optional<Answer>, int> cases[] = {
        {std::nullopt, 1}, {Answer::No, 1}, {Answer::Cancel, 1}, {Answer::Unanswered, 1}, {Answer::Yes, 0},
    };
    for (const auto& [answer, status] : cases) {
        SCOPED_TRACE(answer ? static_cast<int>(*answer) : -1);
        std::filesystem::remove_all(installed);
        std::filesystem::remove_all(applications);
        temp.Write("home/.local/share/Vondrel/ReadMe.txt", "mine");
        temp.Write("home/.local/share/Vondrel/language.lng",
                   "mine too");  // not the game's name: its case differs
        temp.Write("home/.local/share/Vondrel/Notes.txt", "no name of the game's");
        ScriptedSetupUi ui;
        ui.unattended = !answer;
        if (answer) ui.answers = {*answer};
        EXPECT_EQ(Install(ui), status);
        const std::vector<std::string>& shown = answer ? ui.questions : ui.errors;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("ReadMe.txt"), std::string::npos);
        for (const char* name : {"language.lng", "Notes.txt"})
            EXPECT_EQ(shown[0].find(name), std::string::npos);
        EXPECT_EQ(ReadFile(installed / "language.lng"), "mine too");
        if (status == 0) {
            EXPECT_EQ(ReadFile(installed / "ReadMe.txt"), "read me");
            store.Remove();
            continue;
        }
        EXPECT_EQ(ReadFile(installed / "ReadMe.txt"), "mine");
        EXPECT_EQ(Tree(installed), (std::vector<std::string>{"Notes.txt", "ReadMe.txt", "language.lng"}));
        EXPECT_FALSE(store.Read());
        EXPECT_EQ(ui.told.back(), "setup 4 de|setup 2 de");
    }
}

// The files an earlier install listed are the game's: installing over it asks nothing, and neither
// does installing again where an uninstall left the language and the player's files.
TEST_F(Installer, InstallOverTheGamesOwnFilesAsksNothing) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    for (bool uninstalled : {false, true}) {
        SCOPED_TRACE(uninstalled);
        if (uninstalled) {
            ScriptedSetupUi remove;
            ASSERT_EQ(Uninstall(remove), 0);
            temp.Write("home/.local/share/Vondrel/Saves/00000001.gsf", "a save");
        }
        ScriptedSetupUi again;
        again.unattended = true;
        EXPECT_EQ(Install(again), 0);
        EXPECT_TRUE(again.questions.empty());
        EXPECT_TRUE(again.errors.empty()) << again.errors[0];
    }
}

// An uninstall killed as it removed its own program leaves the uninstaller alone in its folder.
// Setup under --yes takes it as the game's own where it holds exactly the archive's uninstaller,
// with the record of that folder or with none; one of other bytes that no list names is the user's,
// and is named.
TEST_F(Installer, AnUninstallerLeftAloneIsTheGamesOwn) {
    const std::string archived = "#!/bin/sh\nexit 0\n";
    struct Case {
        const char* what;
        bool recorded;
        std::string held;
        int status;
    } cases[] = {
        {"the archive's, recorded", true, archived, 0},
        {"the archive's, no record", false, archived, 0},
        {"a byte longer", false, archived + "\n", 1},
        {"a byte shorter", false, archived.substr(0, archived.size() - 1), 1},
        {"another byte", false, "#!/bin/sh\nexit 1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSetupUi first;
        ASSERT_EQ(Install(first), 0);
        LeaveUninstallerAlone(installed);
        if (!c.recorded) std::filesystem::remove_all(configHome / "Dorn");
        temp.Write("home/.local/share/Vondrel/uninstall", c.held);
        ScriptedSetupUi ui;
        ui.unattended = true;
        EXPECT_EQ(Install(ui), c.status);
        EXPECT_EQ(ReadFile(installed / "uninstall"), c.status == 0 ? archived : c.held);
        if (c.status == 0) {
            EXPECT_TRUE(ui.errors.empty()) << ui.errors[0];
            EXPECT_TRUE(std::filesystem::exists(installed / "main.fd"));
        } else {
            ASSERT_EQ(ui.errors.size(), 1u);
            EXPECT_NE(ui.errors[0].find(installed.string() + "/ "), std::string::npos) << ui.errors[0];
            EXPECT_NE(ui.errors[0].find(": uninstall."), std::string::npos) << ui.errors[0];
        }
        std::filesystem::remove_all(installed);
        std::filesystem::remove_all(configHome / "Dorn");
    }
}

// One install at a time: while one stands, another folder is refused, naming the install there;
// once it is removed the other folder takes the next one. After the uninstallers nothing is left.
TEST_F(Installer, AnotherFolderIsRefusedWhileAnInstallStands) {
    const std::filesystem::path other = home / "Other Games/Vondrel";
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    const std::string recorded = store.Read()->path;
    for (bool yes : {false, true}) {
        ScriptedSetupUi second;
        second.folder = other.string();
        second.unattended = yes;
        EXPECT_EQ(Install(second), 1);
        ASSERT_EQ(second.errors.size(), 1u);
        EXPECT_NE(second.errors[0].find(installed.string() + "/uninstall"), std::string::npos)
            << second.errors[0];
        EXPECT_FALSE(std::filesystem::exists(other));
        EXPECT_EQ(store.Read()->path, recorded);
    }
    // The same folder again, however it is typed, is a reinstall.
    ScriptedSetupUi same;
    same.folder = installed.string() + "/";
    EXPECT_EQ(Install(same), 0);

    ScriptedSetupUi removeFirst, third, removeThird;
    ASSERT_EQ(Uninstall(removeFirst), 0);
    third.folder = other.string();
    EXPECT_EQ(Install(third), 0);
    EXPECT_EQ(Uninstall(removeThird), 0);
    // Nothing of the player's was there: the folders setup made go with the language file.
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_FALSE(std::filesystem::exists(home / "Other Games"));
    EXPECT_TRUE(Tree(applications).empty());
    EXPECT_FALSE(store.Read());
}

// A record whose folder no longer holds an install stands for nothing the uninstaller could
// remove: it does not keep setup from installing elsewhere.
TEST_F(Installer, RecordOfAFolderThatIsGoneDoesNotStopAnInstall) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    std::filesystem::remove_all(installed);
    ScriptedSetupUi second;
    second.folder = (home / "Other").string();
    EXPECT_EQ(Install(second), 0) << (second.errors.empty() ? "" : second.errors[0]);
    EXPECT_EQ(store.Read()->path, (home / "Other").string() + "/");
}

// The game is installed and its uninstaller can remove it, so the install stands; the user is told
// once that it is, without which entries, and how to start and remove the game without them.
TEST_F(Installer, MenuEntriesNotWrittenAreNamedWithHowToStartTheGame) {
    ScriptedSetupUi ui;
    ui.choice = 1;
    HeadlessInstallStore record;
    HeadlessDesktop entries;
    entries.failWrites = true;
    WorkingFolder here(source);
    SetupServices services{ui, record, entries, *drives, installed.string(), home.string(), store.Folder()};
    EXPECT_EQ(RunSetup(services), 0);
    const std::string folder = installed.string() + "/";
    EXPECT_EQ(ui.told,
              (std::vector<std::string>{
                  "setup 1 en|Vondrel is installed in " + folder +
                  ", but its menu entries vondrel.desktop, vondrel-release-notes.desktop, "
                  "vondrel-whats-new.desktop, vondrel-license.desktop, vondrel-language.desktop, "
                  "vondrel-uninstall.desktop could not be written in the menu in memory: start the game "
                  "with " +
                  folder + "Vondrel, and remove it with " + folder + "uninstall."}));
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_TRUE(record.record);
}

// A folder setup takes is one its uninstaller can remove and a menu entry can name: the root
// folder, the home folder and a folder holding it, however they are typed, and a name that is not
// UTF-8 or holds a line end or a tab, are refused at the question, naming why, and the question
// comes again; nothing is written. Then a folder of its own is taken.
TEST_F(Installer, FoldersSetupDoesNotTakeAreRefusedAtTheQuestion) {
    std::filesystem::create_directory_symlink(home, temp.Absolute() / "home-link");
    const std::string homeFolder = home.string() + "/";
    const std::string homeReason = ": it is your home folder, or holds it;";
    const std::pair<std::string, std::string> cases[] = {
        {"~", homeFolder + homeReason},
        {"~/", homeFolder + homeReason},
        {"~/.", homeFolder + homeReason},
        {home.string(), homeFolder + homeReason},
        {home.string() + "//./", homeFolder + homeReason},
        {(temp.Absolute() / "home-link").string(),
         (temp.Absolute() / "home-link").string() + "/" + homeReason},
        {temp.Absolute().string(), temp.Absolute().string() + "/" + homeReason},
        {"/", "/: it is the root folder;"},
        {"//", "/: it is the root folder;"},
        {"~/Games/../..", ": it goes up with \"..\""},
        {"~/Spiele \xE4\xF6/Vondrel", ": its name is not UTF-8 text"},
        {"~/line\nend/Vondrel", ": its name holds a line end, a tab or another control character"},
        {"~/tab\there/Vondrel", ": its name holds a line end, a tab or another control character"},
        {"~/return\rhere/Vondrel", ": its name holds a line end, a tab or another control character"},
    };
    const auto before = Snapshot(temp.Absolute());
    for (const auto& [typed, refusal] : cases) {
        SCOPED_TRACE(typed);
        ScriptedSetupUi ui;
        ui.choice = 1;
        ui.folder = typed;
        EXPECT_EQ(Install(ui), 1);
        EXPECT_EQ(ui.foldersAsked, 2);
        ASSERT_EQ(ui.errors.size(), 1u);
        EXPECT_EQ(ui.errors[0].rfind("setup 5 en|Setup does not install into ", 0), 0u) << ui.errors[0];
        EXPECT_NE(ui.errors[0].find(refusal), std::string::npos) << ui.errors[0];
        EXPECT_EQ(Snapshot(temp.Absolute()), before);
    }
    ScriptedSetupUi ui;
    ui.folder = "~";
    ui.moreFolders = {"~/Games/Vondrel"};
    EXPECT_EQ(Install(ui), 0);
    EXPECT_EQ(store.Read()->path, home.string() + "/Games/Vondrel/");
}

// Setup writes only the names the archive gives, as they are spelled: a user's file or folder whose
// name differs from one of the game's only in case is not in its way (nothing is asked, even under
// --yes), and its uninstaller leaves it.
TEST_F(Installer, UsersFilesOfAnotherCaseAreNotInTheWay) {
    for (const char* file : {"README.TXT", "readme.txt", "misc/Sub/File.dat", "MISC/Sub/File.dat"})
        temp.Write(std::string("home/.local/share/Vondrel/") + file, "mine");
    ScriptedSetupUi ui;
    ui.unattended = true;
    EXPECT_EQ(Install(ui), 0);
    EXPECT_TRUE(ui.errors.empty()) << ui.errors[0];
    EXPECT_EQ(ReadFile(installed / "ReadMe.txt"), "read me");
    EXPECT_EQ(ReadFile(installed / "Misc/Sub/File.dat").empty(), false);
    ScriptedSetupUi remove;
    EXPECT_EQ(Uninstall(remove), 0);
    EXPECT_EQ(Tree(installed), (std::vector<std::string>{"Language.LCFG", "MISC/", "MISC/Sub/",
                                                         "MISC/Sub/File.dat", "README.TXT", "misc/",
                                                         "misc/Sub/", "misc/Sub/File.dat", "readme.txt"}));
    for (const char* file : {"README.TXT", "readme.txt", "misc/Sub/File.dat", "MISC/Sub/File.dat"})
        EXPECT_EQ(ReadFile(installed / file), "mine");
}

// A folder name a menu entry can hold is installed with entries that the desktop's own validator
// passes and that GLib, which most desktops' launchers use, loads and starts: each runs the
// installed program, or the document opener on the document named from the folder, in that
// folder, with nothing else on its command line, and shows the installed icon, whose path GLib
// reads back exactly; uninstall removes the folder whole.
TEST_F(Installer, MenuEntriesHoldEveryFolderNameTheyCan) {
    const char* const held[] = {"My Games",
                                "it's \"quoted\"",
                                "cost $5 `now`",
                                "100% sure %f",
                                "100%",
                                "back\\slash\\",
                                "Spiele \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F",
                                "semi;colon=eq#hash[x]",
                                "a=b",
                                "-dash",
                                " blank "};
    // What a launcher starts writes where it runs, which program it is and its words, a line each.
    const std::string recorder =
        "#!/bin/sh\n{ pwd -P; readlink -f -- \"$0\"; for word; do printf '%s\\n' \"$word\"; done; } "
        ">\"$MENU_RECORD\"\n";
    const auto writeProgram = [&](const std::filesystem::path& path) {
        std::filesystem::remove(path);
        std::ofstream(path) << recorder;
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    };
    const std::filesystem::path bin = temp.Absolute() / "bin", record = temp.Absolute() / "record";
    std::filesystem::create_directories(bin);
    writeProgram(bin / "xdg-open");
    ScopedEnvironment environment(
        {{"PATH", bin.string() + ":" + std::getenv("PATH")},
         {"MENU_RECORD", record.string()},
         {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (temp.Absolute() / "no-bus").string()}});
    RebuildSetupFolder({.extra = {{kGameIconFile, "an icon"}}});
    for (const char* name : held) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = home / name / "Vondrel";
        ScriptedSetupUi ui;
        ui.folder = folder.string();
        ASSERT_EQ(Install(ui), 0) << (ui.errors.empty() ? "" : ui.errors[0]);
        const std::string validate = "desktop-file-validate '" + applications.string() + "'/*.desktop";
        EXPECT_EQ(std::system(validate.c_str()), 0);
        const std::string real = std::filesystem::canonical(folder).string();
        for (const char* program : {"Vondrel", "Tonvik", "uninstall"}) writeProgram(folder / program);
        const std::string opener = std::filesystem::canonical(bin / "xdg-open").string();
        const std::pair<const char*, std::vector<std::string>> cases[] = {
            {"vondrel.desktop", {real + "/Vondrel"}},
            {"vondrel-release-notes.desktop", {opener, "./ReadMe.txt"}},
            {"vondrel-whats-new.desktop", {opener, "./WhatsNew.txt"}},
            {"vondrel-license.desktop", {opener, "./Docs/License.txt"}},
            {"vondrel-language.desktop", {real + "/Tonvik"}},
            {"vondrel-uninstall.desktop", {real + "/uninstall"}},
        };
        for (const auto& [entry, command] : cases) {
            SCOPED_TRACE(entry);
            std::filesystem::remove(record);
            std::string error;
            const pid_t started = StartThroughGlib((applications / entry).string(), &error);
            ASSERT_GT(started, 0) << error << "\n" << ReadFile(applications / entry);
            ASSERT_EQ(WaitForChild(started, std::chrono::seconds(30)), 0);
            std::vector<std::string> heard = {real};
            heard.insert(heard.end(), command.begin(), command.end());
            std::istringstream lines(ReadFile(record));
            std::vector<std::string> recorded;
            for (std::string line; std::getline(lines, line);) recorded.push_back(line);
            EXPECT_EQ(recorded, heard);
            // A document named is one installed there.
            if (command.size() == 2) {
                EXPECT_TRUE(std::filesystem::is_regular_file(real + "/" + command[1]));
            }
            EXPECT_EQ(GlibIconFile((applications / entry).string()), real + "/" + kGameIconFile);
        }
        EXPECT_EQ(ReadFile(real + "/" + kGameIconFile), "an icon");
        ScriptedSetupUi remove;
        EXPECT_EQ(Uninstall(remove), 0);
        EXPECT_FALSE(std::filesystem::exists(home / name));
    }
}

// A folder typed through a "/proc" name is taken in real form, once, at the question: installed
// into, recorded, kept in the room's copy with its files and named in the menu entries as that,
// whatever the working folder later, and its uninstaller removes it from anywhere. A record in
// another form (a "/proc" name, a link on the way) is refused by uninstall, which removes nothing
// of what it now leads to and keeps the record.
TEST_F(Installer, AFolderTypedThroughALinkIsTakenInRealForm) {
    ScriptedSetupUi ui;
    ui.folder = "/proc/self/cwd/Vondrel";  // setup runs in its own folder
    ASSERT_EQ(Install(ui), 0);
    const std::string real = source.string() + "/Vondrel/";
    EXPECT_EQ(store.Read()->path, real);
    EXPECT_EQ(store.Read()->uninstallCommand, real + "uninstall");
    const std::optional<InstalledCopy> copy =
        ParseInstalledCopy(ReadFile(configHome / "Dorn/Vondrel/installed.lst"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->folder, real);
    EXPECT_FALSE(copy->files.empty());
    for (const std::string& entry : Tree(applications))
        EXPECT_EQ(ReadFile(applications / entry).find("/proc/"), std::string::npos) << entry;
    ScriptedSetupUi remove;
    EXPECT_EQ(Uninstall(remove), 0);
    EXPECT_FALSE(std::filesystem::exists(source / "Vondrel"));

    std::filesystem::create_directory_symlink(temp.Absolute() / "elsewhere", temp.Absolute() / "link");
    for (const std::string& recorded :
         {std::string("/proc/self/cwd/Vondrel/"), (temp.Absolute() / "link/Vondrel").string() + "/"}) {
        SCOPED_TRACE(recorded);
        // What the record leads to now, from where uninstall runs: the user's own files.
        for (const char* folder : {"Vondrel", "elsewhere/Vondrel"}) {
            temp.Write(std::string(folder) + "/main.fd", "mine");
            temp.Write(std::string(folder) + "/uninst.lst", "main.fd\n");
        }
        ASSERT_TRUE(store.Write({recorded, "Vondrel", recorded + "uninstall"}));
        ScriptedSetupUi refused;
        EXPECT_EQ(Uninstall(refused), 1);
        ASSERT_EQ(refused.errors.size(), 1u);
        EXPECT_EQ(refused.errors[0].find("Error|Uninstall removes nothing from " + recorded +
                                         ": it is not the folder's own path"),
                  0u)
            << refused.errors[0];
        EXPECT_EQ(ReadFile(temp.Absolute() / "Vondrel/main.fd"), "mine");
        EXPECT_EQ(ReadFile(temp.Absolute() / "elsewhere/Vondrel/main.fd"), "mine");
        EXPECT_EQ(store.Read()->path, recorded);
    }
}
