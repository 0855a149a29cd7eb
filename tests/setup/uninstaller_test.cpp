#include "setup/uninstaller.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/headless/headless_install_store.h"
#include "setup/install_room.h"
#include "setup/setup_words.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"

namespace {

using Uninstaller = SetupHome;

// The question of an install in Deutsch, its texts from its archive: message 28 and the folder it
// removes.
std::string GermanQuestion(const std::filesystem::path& folder) {
    return "uninstall 10 de|uninstall 28 de\nEntfernt wird die Installation von Vondrel in " +
           folder.string() + "/.";
}

}  // namespace

TEST_F(Uninstaller, RemovesExactlyWhatWasInstalled) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    // What the game and the user add: the game's own files go, the user's file and its folder stay,
    // and so does the language chosen.
    for (const char* own : {"fps.txt", "vondrel.log", "Screen.SCRS", "Sound.SNDS"})
        temp.Write(std::string("home/.local/share/Vondrel/") + own, "the game's");
    temp.Write("home/.local/share/Vondrel/Misc/Sub/mine.txt", "mine");
    temp.Write("home/.local/share/Vondrel/Docs/Notes/keep.txt", "keep");
    temp.Write("home/.local/share/applications/other.desktop", "another program's entry");

    ScriptedSetupUi ui;
    EXPECT_EQ(Uninstall(ui), 0);
    EXPECT_EQ(ui.questions, std::vector<std::string>{GermanQuestion(installed)});
    // What is being done while it is done, then that it is done.
    EXPECT_EQ(ui.told, (std::vector<std::string>{"uninstall 31 de|uninstall 30 de",
                                                 "uninstall 1 de|uninstall 29 de"}));
    EXPECT_EQ(Tree(installed),
              (std::vector<std::string>{"Docs/", "Docs/Notes/", "Docs/Notes/keep.txt", "Language.LCFG",
                                        "Misc/", "Misc/Sub/", "Misc/Sub/mine.txt"}));
    EXPECT_EQ(Tree(applications), (std::vector<std::string>{"other.desktop"}));
    EXPECT_FALSE(store.Read());
    EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
}

// Nothing of the player's left: the language file goes, and so do the folders setup made for the
// install, but never one it did not make, nor the applications folder other programs share. The
// player's files keep the folder and the language chosen.
TEST_F(Uninstaller, WhatSetupMadeGoesWhenNothingOfThePlayersIsLeft) {
    struct Case {
        const char* what;
        std::filesystem::path folder;
        const char* playersFile;        // below the folder; nullptr: none
        std::vector<std::string> left;  // below the home folder
    } cases[] = {
        {"nothing of the player's",
         home / "My Games/Space/Vondrel",
         nullptr,
         {".config/", ".local/", ".local/share/", ".local/share/applications/"}},
        {"a save",
         home / "My Games/Space/Vondrel",
         "Saves/1.gsf",
         {".config/", ".local/", ".local/share/", ".local/share/applications/", "My Games/",
          "My Games/Space/", "My Games/Space/Vondrel/", "My Games/Space/Vondrel/Language.LCFG",
          "My Games/Space/Vondrel/Saves/", "My Games/Space/Vondrel/Saves/1.gsf"}},
        {"a folder setup did not make",
         home / "Mine",
         nullptr,
         {".config/", ".local/", ".local/share/", ".local/share/applications/", "Mine/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder == home / "Mine") std::filesystem::create_directories(c.folder);
        ScriptedSetupUi install;
        install.folder = c.folder.string();
        ASSERT_EQ(Install(install), 0);
        if (c.playersFile != nullptr)
            temp.Write((c.folder / c.playersFile).lexically_relative(temp.Absolute()).string(), "mine");
        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui), 0);
        EXPECT_EQ(Tree(home), c.left);
        std::filesystem::remove_all(home / "My Games");
        std::filesystem::remove_all(home / "Mine");
    }
    ScriptedSetupUi again;
    EXPECT_EQ(Uninstall(again), 1);
    EXPECT_EQ(again.errors, (std::vector<std::string>{"Error|Vondrel not installed on your computer"}));
}

TEST_F(Uninstaller, AnswerOtherThanYesDeletesNothing) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    const auto before = Tree(installed);
    for (Answer answer : {Answer::No, Answer::Cancel}) {
        ScriptedSetupUi ui;
        ui.answers = {answer};
        EXPECT_EQ(Uninstall(ui), 1);
        EXPECT_EQ(Tree(installed), before);
        EXPECT_TRUE(store.Read());
        EXPECT_EQ(Tree(applications).size(), 6u);
    }
}

TEST_F(Uninstaller, WithoutLanguageFileTextsComeInLanguageOne) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    std::filesystem::remove(installed / "Language.LCFG");
    ScriptedSetupUi ui;
    ui.answers = {Answer::No};
    EXPECT_EQ(Uninstall(ui), 1);
    EXPECT_EQ(ui.questions,
              (std::vector<std::string>{"uninstall 10 en|uninstall 28 en\nThis removes the install of "
                                        "Vondrel in " +
                                        installed.string() + "/."}));
}

// With nothing installed, or after a first install was undone, there is no "Language.LCFG" to
// read: the user's locale gives the language where the release carries it, else language 1.
TEST_F(Uninstaller, WithNothingInstalledTheLocaleGivesTheLanguage) {
    const std::string german = "Fehler|Vondrel ist auf Ihrem Computer nicht installiert";
    const std::string english = "Error|Vondrel not installed on your computer";
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const std::string& said;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", german},
        {nullptr, nullptr, "de", german},
        {nullptr, "de_AT@euro", "en_GB.UTF-8", german},
        {"en_US.UTF-8", "de_DE", "de_DE", english},
        {"", "", "de_CH", german},
        {nullptr, nullptr, "fr_FR.UTF-8", english},
        {nullptr, nullptr, "des_XX", english},
        {nullptr, nullptr, "C.UTF-8", english},
        {nullptr, nullptr, nullptr, english},
    };
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) setenv(name, value, 1);
        if (value == nullptr) unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
                     << (c.lang ? c.lang : "-"));
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui), 1);
        EXPECT_EQ(ui.errors, std::vector<std::string>{c.said});
    }
    // A first install killed half-way: the uninstall undoes it, and says so and the rest in German.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    EXPECT_EXIT(
        {
            ScriptedSetupUi killed;
            Install(killed, [](uint32_t index, const InstallControl&) {
                if (index == 2) raise(SIGKILL);
            });
        },
        testing::KilledBySignal(SIGKILL), "");
    set("LANG", "de_DE.UTF-8");
    ScriptedSetupUi ui;
    EXPECT_EQ(Uninstall(ui), 1);
    EXPECT_EQ(ui.told, (std::vector<std::string>{"Deinstallation|Eine nicht abgeschlossene Installation von "
                                                 "Vondrel wurde rückgängig gemacht: " +
                                                 installed.string() +
                                                 "/ ist wieder so, wie jene Installation "
                                                 "es vorfand."}));
    EXPECT_EQ(ui.errors, std::vector<std::string>{german});
}

// Nothing the player may have damaged or deleted keeps the game from being removed: a text
// "uninstall.mes" lacks is the built-in one of the install's language; with a damaged language file
// the texts come from the archive in language 1; without the archive they are the built-in ones of
// the language set (the question's last line naming the folder all the same); "uninst.lst" deleted
// by hand is read from the room's copy.
TEST_F(Uninstaller, WhatIsDamagedOrMissingStillRemovesTheGame) {
    const std::string folderLine = " " + installed.string() + "/.";
    struct Case {
        const char* what;
        uint32_t omitted;          // the message "uninstall.mes" lacks; 0: none
        const char* languageFile;  // nullptr: as setup wrote it (Deutsch)
        const char* archive;       // nullptr: as setup wrote it; "": none
        bool list;
        std::string said;  // the start of the question, or of the ending told
    } cases[] = {
        {"message 1 missing", 1, nullptr, nullptr, true, "Vondrel deinstallieren|uninstall 29 de"},
        {"message 29 missing", 29, nullptr, nullptr, true, "uninstall 1 de|Vondrel wurde entfernt."},
        {"damaged language file", 0, "damaged", nullptr, true, "uninstall 10 en|uninstall 28 en"},
        {"no archive", 0, nullptr, "", true,
         "Vondrel deinstallieren|Vondrel von diesem Computer entfernen? Ihre gespeicherten Spiele und andere "
         "Dateien, die Sie hinzugefügt haben, bleiben im Spielordner.\nEntfernt wird die Installation von "
         "Vondrel in" +
             folderLine},
        {"both", 0, "SE", "", true,
         "Uninstall Vondrel|Remove Vondrel from this computer? Your saved games and any other files "
         "you added stay in the game folder.\nThis removes the install of Vondrel in" +
             folderLine},
        {"a damaged archive", 0, nullptr, "not an archive", true, "Vondrel deinstallieren|Vondrel von"},
        {"uninst.lst deleted", 0, nullptr, nullptr, false, "uninstall 10 de|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupFolderOptions options;
        options.uninstallMessages = WithoutMessage(UninstallMessageFile(), c.omitted);
        RebuildSetupFolder(options);
        ScriptedSetupUi install;
        ASSERT_EQ(Install(install), 0);
        if (c.languageFile != nullptr) temp.Write("home/.local/share/Vondrel/Language.LCFG", c.languageFile);
        if (c.archive != nullptr) std::filesystem::remove(installed / "main.fd");
        if (c.archive != nullptr && *c.archive != 0)
            temp.Write("home/.local/share/Vondrel/main.fd", c.archive);
        if (!c.list) std::filesystem::remove(installed / "uninst.lst");
        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui), 0);
        EXPECT_TRUE(ui.errors.empty()) << ui.errors[0];
        ASSERT_EQ(ui.questions.size(), 1u);
        ASSERT_FALSE(ui.told.empty());
        EXPECT_TRUE(ui.questions[0].rfind(c.said, 0) == 0 || ui.told.back().rfind(c.said, 0) == 0)
            << ui.questions[0] << "\n"
            << ui.told.back();
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
    }
}

// Without "uninst.lst" or the room's copy of it nothing is removed, since nothing says what is the
// game's, even when "main.fd" went too: the game's programs are still there.
TEST_F(Uninstaller, ListAndItsCopyDeletedRemoveNothing) {
    for (const bool archiveToo : {false, true}) {
        SCOPED_TRACE(archiveToo);
        ScriptedSetupUi again;
        again.choice = 1;
        ASSERT_EQ(Install(again), 0);
        std::filesystem::remove(installed / "uninst.lst");
        std::filesystem::remove(configHome / "Dorn/Vondrel/installed.lst");
        if (archiveToo) std::filesystem::remove(installed / "main.fd");
        const auto before = Tree(installed);
        ScriptedSetupUi lost;
        EXPECT_EQ(Uninstall(lost), 1);
        ASSERT_EQ(lost.errors.size(), 1u);
        EXPECT_NE(lost.errors[0].find("nothing was removed"), std::string::npos) << lost.errors[0];
        EXPECT_EQ(Tree(installed), before);
        EXPECT_TRUE(store.Read());
        EXPECT_EQ(Tree(applications).size(), 6u);
        std::filesystem::remove_all(installed);
        ScriptedSetupUi forget;
        EXPECT_EQ(Uninstall(forget), 0);
    }
}

// A record whose folder holds no install is forgotten with its menu entries, and said so; nothing
// in that folder is touched.
// A record whose folder holds no install, or names a folder setup does not install into (left by an
// older setup), is forgotten with the menu entries, saying which it was; nothing in that folder is
// touched.
TEST_F(Uninstaller, RecordOfAFolderWithoutAnInstallIsForgotten) {
    temp.Write("home/keep.txt", "keep");
    temp.Write("home/uninst.lst", "keep.txt\n");
    temp.Write("home/main.fd", "x");
    temp.Write("plain/file.txt", "x");
    std::filesystem::create_symlink(home, temp.Absolute() / "home-link");
    std::filesystem::create_directories(temp.Absolute() / "empty");
    const std::string gone =
        " no longer holds an install of Vondrel: its install record and menu entries were removed.";
    const std::string refused = ", where setup does not install (";
    const std::pair<std::string, std::string> cases[] = {
        {"/", refused + "it is the root folder;"},
        {home.string(), refused + "it is your home folder, or holds it;"},
        {home.string() + "/", refused + "it is your home folder, or holds it;"},
        {(temp.Absolute() / "home-link").string(), refused + "it is your home folder, or holds it;"},
        {temp.Absolute().string(), refused + "it is your home folder, or holds it;"},
        {"relative/folder", refused + "it is not a full path that begins with /)"},
        {(temp.Absolute() / "missing").string(), gone},
        {(temp.Absolute() / "plain/file.txt").string(), gone},
        {(temp.Absolute() / "empty").string(), gone},
        {(temp.Absolute() / "plain").string(), gone},
    };
    for (const auto& [path, said] : cases) {
        SCOPED_TRACE(path);
        HeadlessInstallStore record;
        record.record = InstallRecord{path, "Vondrel", path + "uninstall"};
        HeadlessDesktop entries;
        // The record's entry, and another install's, which stays.
        entries.entries["vondrel.desktop"].workingFolder = path;
        entries.entries["vondrel-license.desktop"].workingFolder = (temp.Absolute() / "other").string();
        ScriptedSetupUi ui;
        ui.choice = 1;
        UninstallServices services{ui, record, entries, *drives, home.string(), store.Folder(), {}};
        EXPECT_EQ(RunUninstall(services), 0);
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_TRUE(ui.questions.empty());
        const std::string shown = path.back() == '/' ? path : path + "/";
        ASSERT_EQ(ui.told.size(), 1u);
        EXPECT_EQ(ui.told[0].rfind("Uninstall|", 0), 0u);
        EXPECT_NE(ui.told[0].find(shown + said), std::string::npos) << ui.told[0];
        EXPECT_FALSE(record.record);
        EXPECT_EQ(entries.entries.size(), 1u);
        EXPECT_EQ(entries.entries.count("vondrel-license.desktop"), 1u);
        EXPECT_EQ(Tree(home), (std::vector<std::string>{".config/", ".local/", ".local/share/", "keep.txt",
                                                        "main.fd", "uninst.lst"}));
        EXPECT_EQ(ReadFile(temp.Absolute() / "plain/file.txt"), "x");
    }
}

// The home folder is refused even when it holds both files an install leaves; any other folder
// needs only one of them, or a program of the game other than the uninstaller (which an uninstall
// deletes last, and may leave for the user to delete). A file of a name the room's copy of the list
// names does not mark it: that may be the user's own, put there once the game was removed.
TEST_F(Uninstaller, TheHomeGuardDecidesAndEitherInstallFileMarksAFolder) {
    struct Case {
        const char* folder;  // below the temporary folder
        bool list;
        bool archive;
        bool copied;  // the room's copy names a file that is there, and nothing else is
        const char* program;
        Standing standing;
    };
    const Case cases[] = {
        {"home", true, true, false, nullptr, Standing::Refused},
        {"only-list", true, false, false, nullptr, Standing::Stands},
        {"only-archive", false, true, false, nullptr, Standing::Stands},
        {"both", true, true, false, nullptr, Standing::Stands},
        {"neither", false, false, false, nullptr, Standing::Gone},
        {"copied", false, false, true, nullptr, Standing::Gone},
        {"missing", false, false, false, nullptr, Standing::Gone},
        {"game", false, false, false, "Vondrel", Standing::Stands},
        {"selector", false, false, false, "Tonvik", Standing::Stands},
        {"uninstaller", false, false, false, "uninstall", Standing::Gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::filesystem::path folder =
            c.folder == std::string("home") ? home : temp.Absolute() / c.folder;
        if (c.folder != std::string("missing")) std::filesystem::create_directories(folder);
        if (c.list) temp.Write((folder / "uninst.lst").lexically_relative(temp.Absolute()).string(), "");
        if (c.archive) temp.Write((folder / "main.fd").lexically_relative(temp.Absolute()).string(), "");
        if (c.program) temp.Write((folder / c.program).lexically_relative(temp.Absolute()).string(), "");
        InstallRoom::Opening opening =
            InstallRoom::Open(store.Folder(), store, Words(), home.string(), desktop, *drives);
        ASSERT_TRUE(opening.room);
        const std::string path = folder.string() + "/";
        ASSERT_TRUE(store.Write({path, "Vondrel", path + "uninstall"}));
        std::filesystem::remove(opening.room->CopyPath());
        if (c.copied) {
            temp.Write((folder / "ReadMe.txt").lexically_relative(temp.Absolute()).string(), "");
            std::ofstream(opening.room->CopyPath()) << InstalledCopyText({path, {}, {"ReadMe.txt"}, {}});
        }
        const RecordedInstall recorded = opening.room->Recorded();
        EXPECT_EQ(recorded.standing, c.standing);
        EXPECT_EQ(recorded.folder, path);
        std::filesystem::remove(opening.room->CopyPath());
        store.Remove();
    }
}

TEST_F(Uninstaller, HostileListLinesAndLinksDeleteNothingOutside) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    temp.Write("outside/victim.txt", "v");
    temp.Write("outside/sub/victim.txt", "v");
    std::filesystem::create_directories(installed / "Docs");
    // A folder of the install replaced by a link to the outside, and lines that leave the folder.
    std::filesystem::create_directory_symlink(temp.Absolute() / "outside/sub", installed / "Linked");
    std::ofstream(installed / "uninst.lst", std::ios::app)
        << "..\\..\\..\\..\\outside\\victim.txt\n"
        << (temp.Absolute() / "outside/victim.txt").string() << "\n"
        << "Linked\\victim.txt\n"
        << "C:\\outside\\victim.txt\n"
        << "Docs\\\\x\n"
        << std::string(5000, 'a') << "\r\n";
    ScriptedSetupUi ui;
    EXPECT_EQ(Uninstall(ui), 0);
    EXPECT_EQ(ReadFile(temp.Absolute() / "outside/victim.txt"), "v");
    EXPECT_EQ(ReadFile(temp.Absolute() / "outside/sub/victim.txt"), "v");
    EXPECT_EQ(Tree(installed), (std::vector<std::string>{"Language.LCFG", "Linked"}));
}

// Once the game is gone, a record that cannot be deleted is named and the end is status 1.
TEST_F(Uninstaller, RecordThatCannotBeDeletedIsNamed) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    HeadlessInstallStore record;
    record.record = store.Read();
    record.failWrites = true;
    ScriptedSetupUi ui;
    UninstallServices services{ui, record, desktop, *drives, home.string(), store.Folder(), {}};
    EXPECT_EQ(RunUninstall(services), 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find(record.Location()), std::string::npos) << ui.errors[0];
    EXPECT_EQ(ui.told.size(), 1u);  // what is being done, and no "done"
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_TRUE(Tree(applications).empty());
}

// Menu entries are not the game: those that cannot be removed are named, and the game is removed
// without them. Nothing says "nothing was removed" after something was.
TEST_F(Uninstaller, MenuEntriesThatStayAreNamedAndTheGameGoes) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    HeadlessDesktop entries;
    for (const char* file : {"vondrel.desktop", "vondrel-uninstall.desktop"})
        entries.entries[file].workingFolder = installed.string();
    entries.failWrites = true;
    ScriptedSetupUi ui;
    ui.choice = 1;
    UninstallServices services{ui, store, entries, *drives, home.string(), store.Folder(), {}};
    EXPECT_EQ(RunUninstall(services), 0);
    EXPECT_EQ(ui.errors, (std::vector<std::string>{
                             "uninstall 5 de|Diese Menüeinträge in the menu in memory konnten nicht "
                             "entfernt werden: vondrel.desktop, vondrel-uninstall.desktop. "
                             "Löschen Sie sie selbst."}));
    EXPECT_EQ(ui.told.back(), "uninstall 1 de|uninstall 29 de");
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_FALSE(store.Read());
}

// Only a file a setup recorded as its own kept copy is ever put back: the user's own file of such a
// name stays as it is, through a reinstall and an uninstall.
TEST_F(Uninstaller, UsersFileNamedLikeAKeptCopyIsTheUsers) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    temp.Write("home/.local/share/Vondrel/ReadMe.txt:setup-kept", "mine");
    ScriptedSetupUi again;
    ASSERT_EQ(Install(again), 0);
    EXPECT_EQ(ReadFile(installed / "ReadMe.txt"), "read me");
    EXPECT_EQ(ReadFile(installed / "ReadMe.txt:setup-kept"), "mine");
    ScriptedSetupUi ui;
    EXPECT_EQ(Uninstall(ui), 0);
    EXPECT_EQ(Tree(installed), (std::vector<std::string>{"Language.LCFG", "ReadMe.txt:setup-kept"}));
    EXPECT_EQ(ReadFile(installed / "ReadMe.txt:setup-kept"), "mine");
}

// Each listed name is deleted once, and only the file of exactly that name: the user's files whose
// names differ from the game's only in case stay, whether the list, the room's copy or both name
// the game's files.
TEST_F(Uninstaller, UsersFilesOfAnotherCaseStay) {
    const char* const usersFiles[] = {"README.TXT",        "readme.txt", "Misc/Sub/FILE.DAT",
                                      "MISC/Sub/File.dat", "MAIN.FD",    "Uninstall"};
    for (const char* lost : {"", "uninst.lst", "installed.lst"}) {
        SCOPED_TRACE(lost);
        std::filesystem::remove_all(installed);
        ScriptedSetupUi install;
        ASSERT_EQ(Install(install), 0);
        for (const char* file : usersFiles)
            temp.Write(std::string("home/.local/share/Vondrel/") + file, "mine");
        if (std::string(lost) == "uninst.lst") std::filesystem::remove(installed / lost);
        if (std::string(lost) == "installed.lst")
            std::filesystem::remove(std::filesystem::path(store.Folder()) / lost);
        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui), 0) << (ui.errors.empty() ? "" : ui.errors[0]);
        EXPECT_EQ(Tree(installed),
                  (std::vector<std::string>{"Language.LCFG", "MAIN.FD", "MISC/", "MISC/Sub/",
                                            "MISC/Sub/File.dat", "Misc/", "Misc/Sub/", "Misc/Sub/FILE.DAT",
                                            "README.TXT", "Uninstall", "readme.txt"}));
        for (const char* file : usersFiles) EXPECT_EQ(ReadFile(installed / file), "mine") << file;
    }
}

// With nothing installed uninstall says so and leaves no folder behind, not even the configuration
// folder the install room would lie in.
TEST_F(Uninstaller, NothingInstalledLeavesNoFolderBehind) {
    std::filesystem::remove_all(configHome);
    for (int run = 0; run < 2; ++run) {
        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui), 1);
        EXPECT_EQ(ui.errors, (std::vector<std::string>{"Error|Vondrel not installed on your computer"}));
        EXPECT_FALSE(std::filesystem::exists(configHome));
    }
}

// A folder of the install replaced by a link to the user's folder between the look and the delete:
// uninstall deletes what it looked at, never through the link, and the user's file of that name
// stays whole.
TEST_F(Uninstaller, ALinkSwappedInAfterTheLookIsNeverFollowed) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    temp.Write("mine/File.dat", "mine");
    const std::filesystem::path sub = installed / "Misc/Sub";
    BeforeDiskCall([&](const SeenCall& call) {
        if (call.call != DiskCall::Unlink || call.path != (sub / "File.dat").string()) return false;
        std::filesystem::rename(sub, installed / "Misc/Moved");
        std::filesystem::create_directory_symlink(temp.Absolute() / "mine", sub);
        return true;
    });
    ScriptedSetupUi ui;
    Uninstall(ui);
    BeforeDiskCall({});
    EXPECT_EQ(ReadFile(temp.Absolute() / "mine/File.dat"), "mine");
    EXPECT_FALSE(std::filesystem::exists(installed / "Misc/Moved/File.dat"));
}

// A settings folder restored from a backup, or lost: the record names a folder the install has
// left, names another install that stands, or is gone. The menu's uninstall (the uninstaller in
// the folder its entries start in) removes the install it belongs to, with its entries, and never
// says that nothing is installed; the record of a folder that holds nothing is forgotten (its
// entries went with its own uninstall, and the ending does not claim them), and
// another install the record names stays whole, with its record and entry, for its own uninstaller.
TEST_F(Uninstaller, ARestoredSettingsFolderLeavesTheMenusUninstallItsOwnInstall) {
    enum class Restored { RecordOfALeftFolder, RecordOfAnotherInstall, NoRecord };
    const std::filesystem::path other = home / "Games/Vondrel";
    const std::filesystem::path backup = temp.Absolute() / "backup";
    const std::string otherEntry = "vondrel-license.desktop";
    for (const Restored restored :
         {Restored::RecordOfALeftFolder, Restored::RecordOfAnotherInstall, Restored::NoRecord}) {
        SCOPED_TRACE(static_cast<int>(restored));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(configHome);
        std::filesystem::create_directories(dataHome);
        // Installed in the other folder, the settings folder backed up, with one entry of that install.
        ScriptedSetupUi first;
        first.folder = other.string();
        ASSERT_EQ(Install(first), 0);
        std::filesystem::create_directories(backup);
        std::filesystem::copy(configHome, backup / "config", std::filesystem::copy_options::recursive);
        std::filesystem::copy(applications / otherEntry, backup / otherEntry);
        if (restored == Restored::RecordOfALeftFolder) {
            ScriptedSetupUi removed;
            ASSERT_EQ(Uninstall(removed), 0);
        }
        // Then, the settings folder lost, installed in the default folder, which takes the entries.
        std::filesystem::remove_all(configHome / "Dorn");
        ScriptedSetupUi second;
        ASSERT_EQ(Install(second), 0);
        const auto otherInstall = Snapshot(other);
        if (restored != Restored::NoRecord) {
            std::filesystem::remove_all(configHome);
            std::filesystem::rename(backup / "config", configHome);
        }
        if (restored == Restored::RecordOfAnotherInstall)
            std::filesystem::copy(backup / otherEntry, applications / otherEntry,
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(backup);

        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui, installed.string() + "/"), 0) << (ui.errors.empty() ? "" : ui.errors[0]);
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_EQ(ui.questions, std::vector<std::string>{GermanQuestion(installed)});
        EXPECT_EQ(ui.told.back(), "uninstall 1 de|uninstall 29 de");
        // No record names it: nothing tells that setup made its folder, which stays, emptied.
        EXPECT_EQ(Tree(installed), std::vector<std::string>{});
        if (restored == Restored::RecordOfAnotherInstall) {
            EXPECT_EQ(ui.told.front(),
                      "Deinstallation|Dieses Deinstallationsprogramm entfernt die Installation "
                      "von Vondrel, zu der es gehört, in " +
                          installed.string() + "/. Der Installationseintrag nennt eine andere, in " +
                          other.string() +
                          "/: Diese bleibt, mit ihrem Eintrag und ihren "
                          "Menüeinträgen.");
            EXPECT_EQ(Snapshot(other), otherInstall);
            EXPECT_EQ(Tree(applications), std::vector<std::string>{otherEntry});
            ASSERT_TRUE(store.Read());
            EXPECT_EQ(store.Read()->path, other.string() + "/");
            // Its own uninstaller removes that one.
            ScriptedSetupUi last;
            EXPECT_EQ(Uninstall(last, other.string() + "/"), 0);
            EXPECT_FALSE(std::filesystem::exists(other));
        }
        if (restored == Restored::RecordOfALeftFolder) {
            EXPECT_EQ(ui.told.front(),
                      "Deinstallation|" + other.string() +
                          "/ enthält keine Installation von Vondrel mehr: Ihr Installationseintrag wurde "
                          "entfernt.");
        }
        EXPECT_TRUE(Tree(applications).empty());
        EXPECT_FALSE(store.Read());
        EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
    }
}

// An uninstall stopped once it had deleted the list, with the room's copy lost: nothing of the
// install but the uninstaller is left in the folder the record names. Run from there (by hand, its
// entry gone), the uninstaller finishes the job, and the record goes with it.
TEST_F(Uninstaller, AnUninstallerLeftAloneInItsRecordedFolderFinishesTheJob) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    for (const std::string& name : Tree(installed)) {
        if (name != "uninstall") std::filesystem::remove_all(installed / name);
    }
    std::filesystem::remove(configHome / "Dorn/Vondrel/installed.lst");
    std::filesystem::remove_all(applications);
    ScriptedSetupUi ui;
    EXPECT_EQ(Uninstall(ui, installed.string() + "/"), 0) << (ui.errors.empty() ? "" : ui.errors[0]);
    // Without its archive and language file, in the built-in texts of language 1; the folder setup
    // made stays, emptied, as the copy that named it is lost.
    EXPECT_EQ(ui.told.back(), "Vondrel uninstall|Vondrel has been removed.");
    EXPECT_EQ(Tree(installed), std::vector<std::string>{});
    EXPECT_FALSE(store.Read());
    EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
}

// A drive gone read-only, or a file of the install that cannot be deleted: the uninstall ends with
// 1, and the menu entries, the record and the room's copy stay byte for byte, so that the menu still
// starts the game and its uninstaller. Once the deletions can be made, it removes everything.
TEST_F(Uninstaller, AnUninstallThatCannotFinishLeavesEntriesAndRecordByteForByte) {
    const std::string below = installed.string() + "/";
    const std::filesystem::path copy = configHome / "Dorn/Vondrel/installed.lst";
    struct Case {
        const char* what;
        std::function<int(const SeenCall& call)> error;
    } cases[] = {
        {"a read-only drive",
         [&](const SeenCall& call) {
             return call.call != DiskCall::Fsync && call.path.rfind(below, 0) == 0 ? EROFS : 0;
         }},
        {"the archive", [&](const SeenCall& call) { return call.path == below + "main.fd" ? EBUSY : 0; }},
        {"the list", [&](const SeenCall& call) { return call.path == below + "uninst.lst" ? EIO : 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSetupUi install;
        ASSERT_EQ(Install(install), 0);
        const auto entries = Snapshot(applications);
        const std::string record = ReadFile(store.FilePath()), copied = ReadFile(copy);
        ASSERT_EQ(entries.size(), 6u);
        FailDiskCalls(c.error);
        ScriptedSetupUi failed;
        EXPECT_EQ(Uninstall(failed), 1);
        FailDiskCalls({});
        ASSERT_EQ(failed.errors.size(), 1u);
        EXPECT_EQ(
            failed.errors[0].rfind("uninstall 5 de|In " + below + " konnte Folgendes nicht gelöscht", 0), 0u)
            << failed.errors[0];
        EXPECT_EQ(Snapshot(applications), entries);
        EXPECT_EQ(ReadFile(store.FilePath()), record);
        EXPECT_EQ(ReadFile(copy), copied);
        ScriptedSetupUi again;
        EXPECT_EQ(Uninstall(again), 0) << (again.errors.empty() ? "" : again.errors[0]);
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_TRUE(Tree(applications).empty());
        EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
    }
}

// An uninstall killed as it removed its own program leaves the uninstaller alone in its folder (on
// a stick, say). Run by hand, that leftover removes itself, never another install: one the record
// names elsewhere stays byte for byte with its record and entries; a record of its own folder is
// finished with it (the record, the room's copy and the folders setup made go); with no record it
// goes alone. The uninstaller beside the game's other programs, as where they are built, belongs to
// no folder and removes the recorded install.
TEST_F(Uninstaller, AnUninstallerLeftAloneRemovesItselfAndNoOtherInstall) {
    enum class Recorded { AnotherInstall, ItsFolder, Nothing, FromTheBuildFolder };
    const std::filesystem::path stick = temp.Absolute() / "stick/Games/Vondrel";
    const std::filesystem::path build = temp.Absolute() / "build/programs";
    struct Case {
        Recorded recorded;
        std::string told;               // the ending
        std::vector<std::string> left;  // in the temporary folder's "stick"
    } cases[] = {
        {Recorded::AnotherInstall,
         "Deinstallation|Dieses Deinstallationsprogramm war alles, was in " + stick.string() +
             "/ von einer Installation von Vondrel übrig war, deren Deinstallation nicht abgeschlossen "
             "wurde: "
             "Es hat sich selbst entfernt, und sonst nichts. Die Installation von Vondrel in " +
             installed.string() + "/ bleibt, wie sie ist, mit ihrem Eintrag und ihren Menüeinträgen.",
         {"Games/", "Games/Vondrel/"}},
        {Recorded::ItsFolder, "Vondrel uninstall|Vondrel has been removed.", {}},
        {Recorded::Nothing,
         "Uninstall|This uninstaller was all that was left in " + stick.string() +
             "/ of an install of Vondrel whose uninstall did not finish: it has removed itself, and nothing "
             "else.",
         {"Games/", "Games/Vondrel/"}},
        {Recorded::FromTheBuildFolder,
         "uninstall 1 de|uninstall 29 de",
         {"Games/", "Games/Vondrel/", "Games/Vondrel/uninstall"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.recorded));
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(temp.Absolute() / "stick");
        std::filesystem::create_directories(configHome);
        std::filesystem::create_directories(dataHome);
        ScriptedSetupUi onStick;
        onStick.folder = stick.string();
        ASSERT_EQ(Install(onStick), 0);
        LeaveUninstallerAlone(stick);
        if (c.recorded == Recorded::AnotherInstall || c.recorded == Recorded::FromTheBuildFolder) {
            ScriptedSetupUi other;
            ASSERT_EQ(Install(other), 0);
        }
        if (c.recorded == Recorded::Nothing) std::filesystem::remove_all(configHome / "Dorn");
        for (const char* program : {"Vondrel", "Tonvik", "setup", "uninstall"})
            temp.Write((build / program).lexically_relative(temp.Absolute()).string(), "a program");
        const auto otherInstall = Snapshot(installed);
        const auto entries = Snapshot(applications);
        const std::string record = ReadFile(store.FilePath());

        ScriptedSetupUi ui;
        const bool fromBuild = c.recorded == Recorded::FromTheBuildFolder;
        EXPECT_EQ(Uninstall(ui, (fromBuild ? build : stick).string() + "/"), 0)
            << (ui.errors.empty() ? "" : ui.errors[0]);
        EXPECT_TRUE(ui.errors.empty()) << ui.errors[0];
        ASSERT_FALSE(ui.told.empty());
        EXPECT_EQ(ui.told.back(), c.told);
        EXPECT_EQ(Tree(temp.Absolute() / "stick"), c.left);
        EXPECT_EQ(Tree(build), (std::vector<std::string>{"Tonvik", "Vondrel", "setup", "uninstall"}));
        if (c.recorded == Recorded::AnotherInstall) {
            EXPECT_TRUE(ui.questions.empty());
            EXPECT_EQ(Snapshot(installed), otherInstall);
            EXPECT_EQ(Snapshot(applications), entries);
            EXPECT_EQ(ReadFile(store.FilePath()), record);
        } else {
            EXPECT_FALSE(std::filesystem::exists(installed));
            EXPECT_TRUE(Tree(applications).empty());
            EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
        }
    }
}
