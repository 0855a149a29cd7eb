// The install room: its journal's lines, one run at a time, and the words every language carries.
#include "setup/install_room.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/headless/headless_install_store.h"
#include "setup/file_identity.h"
#include "setup/install_list.h"
#include "setup/journal.h"
#include "setup/language_choice.h"
#include "setup/language_selector.h"
#include "setup/setup_words.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/working_folder.h"

namespace {

using Room = SetupHome;

// The "{n}" of a text, in order of first appearance.
std::set<std::string> Values(const std::string& text) {
    std::set<std::string> values;
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
        values.insert(text.substr(at, 3));
    return values;
}

}  // namespace

TEST(JournalLines, ValuesOfAnyBytesComeBackWhole) {
    using Values = std::vector<std::string>;
    const Values cases[] = {
        {"folder", "/home/u/My Games/Vondrel/"},
        {"kept", "a\\b\tc", "line\nend\r"},
        {"committed"},
        {""},
        {"\\", "\\t", "\\\\n"},
    };
    for (const Values& values : cases) {
        const std::string line = EncodeLine(values);
        ASSERT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(DecodeLine(line.substr(0, line.size() - 1)), values) << line;
    }
    for (const char* bad : {"a\\", "a\\x", "a\nb", "a\rb"}) EXPECT_EQ(DecodeLine(bad), std::nullopt) << bad;
}

// A journal read back: an unfinished last line is a step that never began and is cut off; anything
// that is not a journal of this setup (or of an earlier release, with its identities of numbers or
// none) is refused, naming the file.
TEST(JournalFile, ReadBackWithAnUnfinishedLastLineDropped) {
    TempDir dir;
    const std::string path = (dir.Absolute() / "setup.journal").string();
    const std::string id = ContentIdentity("a b"), run = NewRunId(), found = NewRunId();
    const JournalForgets forgets{"/old/Vondrel/", ForgetKind::Unreachable, "/media/USB/Vondrel/"};
    {
        Journal journal(path, Words(), "");
        journal.Append(Step::Folder, {"/g/", run, found, "/", "uuid:1234-ABCD"});
        journal.Append(Step::Forgets, ForgetsValues(forgets));
        journal.Append(Step::Wrote, {"a b", "a b.setup-new"});
        journal.Append(Step::Written, {"a b", id});
    }
    std::ofstream(path, std::ios::app) << "kept\tReadMe";  // killed while the line was written
    {
        Journal journal(path, Words(), "");
        ASSERT_EQ(journal.Entries().size(), 4u);
        EXPECT_EQ(journal.Version(), 4);
        EXPECT_EQ(journal.Folder(), "/g/");
        EXPECT_EQ(journal.RunId(), run);
        EXPECT_EQ(journal.FoundRunId(), found);
        EXPECT_EQ(journal.FolderDrive()->identity, "uuid:1234-ABCD");
        EXPECT_EQ(ForgetsValues(journal.Forgets()), ForgetsValues(forgets));
        EXPECT_EQ(journal.Entries()[2].values, (std::vector<std::string>{"a b", "a b.setup-new"}));
        EXPECT_EQ(journal.IdentityOf(2), id);
        EXPECT_EQ(journal.Identifies(3), 2u);
        journal.Append(Step::Record, {"/old/Vondrel/", "Vondrel", "/old/Vondrel/uninstall", found});
        journal.Append(Step::Recorded, {id});
        journal.Append(Step::Committed);
        EXPECT_TRUE(journal.Committed());
        EXPECT_EQ(journal.IdentityOf(4), id);
    }
    EXPECT_EQ(dir.Read("setup.journal"),
              "Vondrel setup journal 4\nfolder\t/g/\t" + run + "\t" + found +
                  "\t/\tuuid:1234-ABCD\nforgets\t/old/Vondrel/\tunreachable\t/media/USB/Vondrel/\nwrote\ta "
                  "b\ta b.setup-new\nwritten\ta b\t" +
                  id + "\nrecord\t/old/Vondrel/\tVondrel\t/old/Vondrel/uninstall\t" + found + "\nrecorded\t" +
                  id + "\ncommitted\n");
    const std::string numbers = "2049:12:5:1700000000.000000001";
    const std::string v1 = "Vondrel setup journal 1\nfolder\t/g/\n",
                      v2 = "Vondrel setup journal 2\nfolder\t/g/\n",
                      v3 = "Vondrel setup journal 3\nfolder\t/g/\t" + run + "\tnone\n",
                      v4 = "Vondrel setup journal 4\nfolder\t/g/\t" + run + "\tnone\tnone\tnone\n";
    dir.Write("setup.journal", v2 + "kept\ta\ta.setup-kept\t" + numbers + "\n");
    {
        Journal earlier(path, Words(), "");
        EXPECT_EQ(earlier.Version(), 2);
        EXPECT_EQ(earlier.IdentityOf(1), numbers);
        EXPECT_EQ(earlier.RunId(), "");
    }
    // A journal of the release before names no drive and forgets nothing.
    dir.Write("setup.journal", v3 + "record\t/g/\tVondrel\t/g/uninstall\n");
    EXPECT_FALSE(Journal(path, Words(), "").FolderDrive());
    // Why each is refused, and the journals refused for it (after the folder, the line or lines of
    // a journal of version 1, 2 or 3).
    const std::pair<const char*, std::vector<std::string>> damaged[] = {
        {"not a journal of this setup", {"not a journal\n", "Vondrel setup journal 5\nfolder\t/g/\n"}},
        {"its first step is not the folder", {"Vondrel setup journal 1\nwrote\tx\n"}},
        // Sizes and entry numbers are whole numbers, or the undo would act on what they make of it.
        // Identities and ids are of their version's form; its list is a file.
        {"a line is not a step",
         {v1 + "erased\tx\n", v1 + "kept\tonly one\n", v1 + "list\t-5\n", v1 + "list\t9999999999999999\n",
          v1 + "undone\tfirst\n", v1 + "wrote\ta\ta.setup-new\nwritten\ta\t" + numbers + "\n",
          v2 + "wrote\ta\ta.setup-new\nwritten\ta\t2049:12:5:1700000000\n",
          v2 + "wrote\ta\ta.setup-new\nwritten\ta\t" + id + "\n", v2 + "kept\ta\ta.setup-kept\n",
          v2 + "wrote\ta\n", v2 + "list\tnone\n", v2 + "undone\t1\n",
          "Vondrel setup journal 3\nfolder\t/g/\n",
          "Vondrel setup journal 3\nfolder\t/g/\t" + run + "\t" + run.substr(1) + "\n",
          v3 + "kept\ta\ta.setup-kept\t" + numbers + "\n",
          v3 + "wrote\ta\ta.setup-new\nwritten\ta\t" + numbers + "\n",
          v3 + "wrote\ta\ta.setup-new\nwritten\ta\t" + id.substr(0, id.size() - 1) + "\n",
          // Its drive's mount is a path; what it forgets, of a kind it knows, names a folder for one;
          // a record's run is a run's id.
          v3 + "forgets\tnone\tnone\tnone\n", v3 + "record\t/g/\tVondrel\t/g/uninstall\t" + run + "\n",
          "Vondrel setup journal 4\nfolder\t/g/\t" + run + "\tnone\n",
          "Vondrel setup journal 4\nfolder\t/g/\t" + run + "\tnone\tmedia\tnone\n",
          v4 + "forgets\t/old/\tlost\tnone\n", v4 + "forgets\tnone\tgone\tnone\n",
          v4 + "forgets\t/old/\tgone\twaiting\n", v4 + "record\t/g/\tVondrel\t/g/uninstall\tx\n"}},
        // An identity follows what it identifies, once.
        {"its steps are not in the order setup writes them",
         {v3 + "written\ta\t" + id + "\n",
          v3 + "wrote\ta\ta.setup-new\nwritten\ta\t" + id + "\nwritten\ta\t" + id + "\n",
          v3 + "recorded\t" + id + "\n", v3 + "record\tnone\ncommitted\nrecorded\t" + id + "\n",
          v4 + "made\t/g/\nforgets\tnone\tnone\t/g/\n"}},
    };
    for (const auto& [why, texts] : damaged) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            dir.Write("setup.journal", text);
            EXPECT_EQ(ErrorMessage([&] { Journal journal(path, Words(), ""); }),
                      Words().Say(Text::JournalDamaged, {path, why}));
        }
    }
}

// One setup or uninstall at a time for a user: while one holds the room, another says so in its
// language and ends with 1, having changed nothing.
TEST_F(Room, ASecondRunWhileOneHoldsTheRoomChangesNothing) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    const auto before = Snapshot(home);
    HeadlessInstallStore other;
    InstallRoom::Opening held =
        InstallRoom::Open(store.Folder(), other, Words(), home.string(), desktop, *drives);
    ASSERT_TRUE(held.room);
    ScriptedSetupUi setup, remove;
    setup.choice = 1;
    EXPECT_EQ(Install(setup), 1);
    EXPECT_EQ(Uninstall(remove), 1);
    EXPECT_EQ(setup.errors, (std::vector<std::string>{"Error|" + Words(kEnglish).Say(Text::Busy)}));
    EXPECT_EQ(remove.errors, (std::vector<std::string>{"Fehler|" + Words(kDeutsch).Say(Text::Busy)}));
    EXPECT_TRUE(setup.told.empty());
    EXPECT_TRUE(remove.questions.empty());
    EXPECT_EQ(Snapshot(home), before);
    held.room.reset();
    ScriptedSetupUi now;
    EXPECT_EQ(Uninstall(now), 0);
    // With nothing recorded the room leaves nothing of its own.
    EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
}

// A record whose folder no longer holds an install does not keep setup from installing elsewhere:
// setup forgets it and its menu entries with the install, and says so.
TEST_F(Room, SetupForgetsARecordWhoseFolderIsGone) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    std::filesystem::remove_all(installed);
    ScriptedSetupUi second;
    second.choice = 1;
    second.folder = (home / "Other").string();
    EXPECT_EQ(Install(second), 0);
    ASSERT_GE(second.told.size(), 1u);
    EXPECT_EQ(second.told.back(),
              "setup 1 en|setup 3 en " + installed.string() +
                  "/ no longer holds an install of Vondrel: its install record and menu entries "
                  "were removed.");
    EXPECT_EQ(store.Read()->path, (home / "Other").string() + "/");
}

// A reinstall killed once it recorded the install is finished by the next run: a file it kept aside
// goes only where its name holds what the run wrote there. Where the user's file stands there since,
// or nothing, the kept file is not known to be replaced: it stays, named, and so does the user's.
TEST_F(Room, AKeptFileGoesOnlyWhereItsNameHoldsWhatTheRunWrote) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path readMe = installed / "ReadMe.txt", kept = installed / "ReadMe.txt.setup-kept";
    const struct {
        const char* what;
        std::function<void()> then;
        bool goes;
    } cases[] = {
        {"the run's file", [] {}, true},
        {"the user's file since", [&] { temp.Write("home/.local/share/Vondrel/ReadMe.txt", "mine"); }, false},
        {"nothing", [&] { std::filesystem::remove(readMe); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(installed);
        std::filesystem::remove_all(configHome / "Dorn");
        ScriptedSetupUi first, next;
        ASSERT_EQ(Install(first), 0);
        EXPECT_EXIT(
            {
                ScriptedSetupUi killed;
                Install(killed, {}, [](size_t, const JournalEntry& entry) {
                    if (entry.step == Step::Committed) raise(SIGKILL);
                });
            },
            testing::KilledBySignal(SIGKILL), "");
        ASSERT_TRUE(std::filesystem::exists(kept));
        c.then();
        next.agree = false;
        EXPECT_EQ(Install(next), 1);
        EXPECT_EQ(std::filesystem::exists(kept), !c.goes);
        if (!c.goes) {
            EXPECT_NE(next.told.at(0).find("ReadMe.txt.setup-kept"), std::string::npos) << next.told[0];
        }
        if (c.what == std::string("the user's file since")) {
            EXPECT_EQ(ReadFile(readMe), "mine");
        }
    }
}

// Every text the tools show exists in every language the release carries, with the same values. (The
// answers each language takes are the terminal runs' tests.)
TEST(SetupWords, EveryTextInEveryLanguage) {
    ASSERT_EQ(CarriedLanguages(), (std::vector<int32_t>{kEnglish, kDeutsch}));
    for (Text text : AllTexts()) {
        const std::string english = RawText(text, kEnglish);
        for (int32_t language : CarriedLanguages()) {
            const std::string said = RawText(text, language);
            EXPECT_FALSE(said.empty()) << english;
            EXPECT_EQ(Values(said), Values(english)) << said;
        }
    }
    EXPECT_EQ(Words(7).Language(), kEnglish);  // a language without texts of its own
}

// Tonvik offers the language set, so that Enter keeps it, and says it stays. (A change, confirmed
// in the language chosen, is the terminal runs' and the dialogs' test.)
TEST(LanguageSelector, OffersTheLanguageSet) {
    TempDir dir;
    dir.Write("Language.lng", "1 English\n2 Deutsch\n");
    WorkingFolder here(dir.Absolute());
    const std::pair<std::string, size_t> cases[] = {
        {std::string("SELCFG\x0E\x00\x00\x00\x00\x00\x01\x00\x00\x00", 16), 1},  // English, shown second
        {std::string("SELCFG\x0E\x00\x00\x00\x00\x00\x02\x00\x00\x00", 16), 0},
        {"damaged", 0},
    };
    for (const auto& [file, offered] : cases) {
        dir.Write("Language.LCFG", file);
        ScriptedSetupUi ui;
        ui.choice = std::nullopt;
        EXPECT_EQ(RunLanguageSelector(ui), 1);
        EXPECT_EQ(ui.offeredLanguage, offered);
    }
    dir.Write("Language.LCFG", std::string("SELCFG\x0E\x00\x00\x00\x00\x00\x01\x00\x00\x00", 16));
    ScriptedSetupUi keep;
    keep.choice = 1;
    EXPECT_EQ(RunLanguageSelector(keep), 0);
    EXPECT_EQ(keep.told, (std::vector<std::string>{"Set language|The language of Vondrel stays English."}));
}

// A journal that no run of the tools could have written (not a journal, a step of the wrong shape,
// a folder setup does not install into, a path outside what its run could touch, steps out of
// their order) is damaged: setup and uninstall name it and why, keep it as it is, change nothing
// (an install that stands is not asked about) and end with 1.
TEST_F(Room, JournalsNoRunCouldHaveWrittenAreReportedKeptAndObeyedInNothing) {
    ScriptedSetupUi first;
    first.choice = 1;
    ASSERT_EQ(Install(first), 0);
    const std::string g = (home / "Games/Vondrel").string() + "/";
    temp.Write("home/notes.txt", "mine");
    temp.Write("home/Games/Vondrel/notes.txt", "mine too");
    temp.Write("home/Games/Vondrel/x:setup-kept", "kept");
    temp.Write("home/Games/Vondrel/uninst.lst", "notes.txt\n");
    temp.Write("outside/victim.txt", "theirs");
    std::filesystem::create_directories(home / "Documents/Empty");
    std::filesystem::create_directory_symlink(temp.Absolute() / "outside", home / "Games/Vondrel/Link");
    const std::string badLine = "a line is not a step",
                      badFolder = "its folder is not one setup installs into",
                      stray = "a step names a path its setup could not have touched",
                      order = "its steps are not in the order setup writes them";
    const std::pair<std::string, std::string> cases[] = {
        {"not a journal\n", "not a journal of this setup"},
        {"folder\t" + g + "\nwrote\tnotes.txt\nrecord\ta\tb\n", badLine},
        {"folder\t" + g + "\nrecord\tsomething\n", badLine},
        {"folder\t" + g + "\nrecord\ta\tb\tc\td\n", badLine},
        {"folder\t" + home.string() + "/\nwrote\tnotes.txt\n", badFolder},
        {"folder\t" + home.string() + "\nwrote\tnotes.txt\n", badFolder},
        {"folder\t/\nmade\t" + (home / "Documents/Empty").string() + "\n", badFolder},
        {"folder\tGames/Vondrel/\nwrote\tnotes.txt\n", badFolder},
        {"folder\t" + temp.Absolute().string() + "/\nwrote\thome/notes.txt\n", badFolder},
        {"folder\t" + g + "..\nwrote\tnotes.txt\n", badFolder},
        {"folder\t" + g + "\nmade\t" + (home / "Documents/Empty").string() + "\n", stray},
        {"folder\t" + g + "\nmade\t" + home.string() + "\n", stray},
        {"folder\t" + g + "\nmade\tGames\n", stray},
        {"folder\t" + g + "\nwrote\t../../notes.txt\n", stray},
        {"folder\t" + g + "\nwrote\t" + (home / "notes.txt").string() + "\n", stray},
        {"folder\t" + g + "\nwrote\ta//b\n", stray},
        {"folder\t" + g + "\nkept\tLink/new.txt\tx:setup-kept\n", stray},
        {"folder\t" + g + "\nkept\tnotes.txt\tnotes.bak\n", stray},
        {"folder\t" + g + "\nkept\tnotes.txt\tnotes.txt:setup-kept-0\n", stray},
        {"folder\t" + g + "\nfolder\t" + g + "\n", order},
        {"folder\t" + g + "\nlist\tnone\nlist\t10\n", order},
        {"folder\t" + g + "\ncommitted\n", order},
        {"folder\t" + g + "\nrecord\tnone\ncommitted\nwrote\tnotes.txt\n", order},
        {"folder\t" + g + "\nrecord\tnone\nrecord\tnone\n", order},
        {"folder\t" + g + "\nwrote\tnotes.txt\nundone\t2\n", order},
        {"folder\t" + g + "\nwrote\tnotes.txt\nundone\t1\nwrote\tx\n", order},
    };
    const std::string journal = "home/.config/Dorn/Vondrel/setup.journal";
    const auto withoutLock = [&] {
        auto files = Snapshot(temp.Absolute());
        files.erase("home/.config/Dorn/Vondrel/setup.lock");
        return files;
    };
    for (const auto& [steps, why] : cases) {
        SCOPED_TRACE(steps);
        const std::string text = steps.rfind("not", 0) == 0 ? steps : "Vondrel setup journal 1\n" + steps;
        temp.Write(journal, text);
        const auto before = withoutLock();
        ScriptedSetupUi setup, remove;
        setup.choice = remove.choice = 1;
        EXPECT_EQ(Install(setup), 1);
        EXPECT_EQ(Uninstall(remove), 1);
        for (const ScriptedSetupUi* ui : {&setup, &remove}) {
            ASSERT_EQ(ui->errors.size(), 1u);
            EXPECT_NE(ui->errors[0].find((temp.Absolute() / journal).string() +
                                         "\" of a setup that did not "
                                         "finish cannot be read (" +
                                         why + ")"),
                      std::string::npos)
                << ui->errors[0];
        }
        EXPECT_TRUE(remove.questions.empty());
        EXPECT_EQ(withoutLock(), before);
        EXPECT_EQ(temp.Read(journal), text);
    }
}
