// The install room: its journal's lines, one run at a time, and the words every language carries.
#include "setup/install_room.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/headless/headless_install_store.h"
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
// that is not a journal of this setup is refused, naming the file.
TEST(JournalFile, ReadBackWithAnUnfinishedLastLineDropped) {
    TempDir dir;
    const std::string path = (dir.Absolute() / "setup.journal").string();
    {
        Journal journal(path, Words());
        journal.Append(Step::Folder, {"/g/"});
        journal.Append(Step::Wrote, {"a b"});
    }
    std::ofstream(path, std::ios::app) << "kept\tReadMe";  // killed while the line was written
    {
        Journal journal(path, Words());
        ASSERT_EQ(journal.Entries().size(), 2u);
        EXPECT_EQ(journal.Folder(), "/g/");
        EXPECT_EQ(journal.Entries()[1].values, std::vector<std::string>{"a b"});
        journal.Append(Step::Committed);
        EXPECT_TRUE(journal.Committed());
    }
    EXPECT_EQ(dir.Read("setup.journal"), "Vondrel setup journal 1\nfolder\t/g/\nwrote\ta b\ncommitted\n");
    const std::pair<const char*, const char*> damaged[] = {
        {"not a journal\n", "not a journal of this setup"},
        {"Vondrel setup journal 1\nwrote\tx\n", "its first step is not the folder"},
        {"Vondrel setup journal 1\nfolder\t/g/\nerased\tx\n", "a line is not a step"},
        {"Vondrel setup journal 1\nfolder\t/g/\nkept\tonly one\n", "a line is not a step"},
        // Sizes and entry numbers are whole numbers, or the undo would act on what they make of it.
        {"Vondrel setup journal 1\nfolder\t/g/\nlist\t-5\n", "a line is not a step"},
        {"Vondrel setup journal 1\nfolder\t/g/\nlist\t9999999999999999\n", "a line is not a step"},
        {"Vondrel setup journal 1\nfolder\t/g/\nundone\tfirst\n", "a line is not a step"},
    };
    for (const auto& [text, why] : damaged) {
        dir.Write("setup.journal", text);
        EXPECT_EQ(ErrorMessage([&] { Journal journal(path, Words()); }),
                  Words().Say(Text::JournalDamaged, {path, why}));
    }
}

// A journal that cannot be read stops setup and uninstall before they change anything, and stays.
TEST_F(Room, DamagedJournalStopsEveryRunAndStays) {
    ScriptedSetupUi first;
    first.choice = 1;
    ASSERT_EQ(Install(first), 0);
    temp.Write("home/.config/Dorn/Vondrel/setup.journal", "not a journal\n");
    const auto before = Snapshot(home);
    ScriptedSetupUi setup, remove;
    setup.choice = remove.choice = 1;
    EXPECT_EQ(Install(setup), 1);
    EXPECT_EQ(Uninstall(remove), 1);
    for (const ScriptedSetupUi* ui : {&setup, &remove}) {
        ASSERT_EQ(ui->errors.size(), 1u);
        EXPECT_NE(ui->errors[0].find("cannot be read (not a journal of this setup)"), std::string::npos)
            << ui->errors[0];
    }
    EXPECT_TRUE(remove.questions.empty());
    EXPECT_EQ(Snapshot(home), before);
}

// One setup or uninstall at a time for a user: while one holds the room, another says so in its
// language and ends with 1, having changed nothing.
TEST_F(Room, ASecondRunWhileOneHoldsTheRoomChangesNothing) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    const auto before = Snapshot(home);
    HeadlessInstallStore other;
    InstallRoom::Opening held = InstallRoom::Open(store.Folder(), other, Words());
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
// setup forgets it and its menu entries first, and says so.
TEST_F(Room, SetupForgetsARecordWhoseFolderIsGone) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    std::filesystem::remove_all(installed);
    ScriptedSetupUi second;
    second.choice = 1;
    second.folder = (home / "Other").string();
    EXPECT_EQ(Install(second), 0);
    ASSERT_GE(second.told.size(), 1u);
    EXPECT_EQ(second.told[0],
              "Setup|" + installed.string() +
                  "/ no longer holds an install of Vondrel: its install record and menu entries "
                  "were removed.");
    EXPECT_EQ(store.Read()->path, (home / "Other").string() + "/");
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
