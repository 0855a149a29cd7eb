// The save, load and scenario screens driven by injected input.
#include "campaign/save_screens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/save_file_reader.h"
#include "campaign/save_game.h"
#include "campaign/save_slots.h"
#include "campaign/scene_reset.h"
#include "screens/main_menu.h"
#include "shell/game_globals.h"
#include "shell/game_ids.h"
#include "shell/input_device.h"
#include "tests/campaign/menu_screens_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/modes_for_root.h"
#include "tests/support/save_fixture.h"
#include "tests/support/write_faults/write_faults.h"
#include "ui/dialog_window.h"
#include "ui/window_services.h"
#include "world/player.h"

namespace {

std::string Text(const String& text) {
    return std::string(text.Text(), text.Size());
}

// A content name ("Saves\\x.gsf") as the disk has it.
std::string OnDisk(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

TEST(SaveScreenWheel, TheFirstRowStaysWithinTheListWhateverTheTurn) {
    struct Case {
        uint32_t first;
        int32_t steps;
        uint32_t count;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, -10, 15, 4},        {4, 3, 15, 1},
        {4, 10, 15, 0},         {0, -1, 5, 0},
        {0, INT32_MIN, 15, 4},  {3, INT32_MAX, 15, 0},
        {UINT32_MAX, 0, 15, 4}, {UINT32_MAX, INT32_MIN, UINT32_MAX, UINT32_MAX - 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelFirstRow(c.first, c.steps, c.count), c.expected)
            << c.first << " " << c.steps << " " << c.count;
}

class SaveScreensTest : public MenuScreensTest {
  protected:
    // A scenario is running: the saves made name its class, and can be loaded.
    SaveScreensTest() { game.Keep(kScenarioId, game.New("Scenario")); }

    // Runs the save screen with the input placed before and writes what it chose.
    std::string Save() {
        SaveChoice choice = RunSaveGameDialog(game.Cpu(), Device());
        if (choice.header != nullptr) WritePlayersConfig(game.Cpu(), *choice.header, choice.fileName);
        return Text(choice.fileName);
    }
    // Runs the load screen: the file of the save it read, or "".
    std::string Load() {
        const std::unique_ptr<SaveFileContent> save = RunLoadGameDialog(game.Cpu(), Device());
        return save != nullptr ? Text(save->source) : "";
    }
    std::string Title(uint32_t row) {
        const SaveHeader* header = SlotHeader(row);
        return header != nullptr ? std::string(header->Text(6)) : "<none>";
    }
};

TEST_F(SaveScreensTest, PickRenameOverwriteAndLoadBack) {
    // The only row is "New": Enter saves without a question.
    TypeAt(game.Now() + 100, "\r");
    const std::string first = Save();
    ASSERT_EQ(first.rfind("Saves\\", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".gsf");

    // Rows: the save, then "New". A second click on the selected row opens its title; clicking the
    // other row stores what was typed; back on the save, OK asks, and Yes overwrites.
    uint32_t t = game.Now();
    ClickAt(t += 200, RowX(), RowY(0));
    TypeAt(t += 200, "Xy");
    ClickAt(t += 200, RowX(), RowY(1));
    ClickAt(t += 300, RowX(), RowY(0));
    ClickAt(t += 300, kOkX, kButtonY);
    ClickAt(t += 600, kYesX, kAnswerY);
    EXPECT_EQ(Save(), first);

    TypeAt(game.Now() + 100, "\r");
    EXPECT_EQ(Load(), first);
    EXPECT_EQ(Title(0), "NewXy");
}

TEST_F(SaveScreensTest, DecliningTheOverwriteKeepsTheScreenOpen) {
    TypeAt(game.Now() + 100, "\r");
    const std::string first = Save();
    uint32_t t = game.Now();
    ClickAt(t += 200, kOkX, kButtonY);  // row 0, a save: the question
    ClickAt(t += 600, kNoX, kAnswerY);
    ClickAt(t += 600, kCancelX, kButtonY);
    EXPECT_EQ(Save(), "");
}

TEST_F(SaveScreensTest, EscapeLeavesEveryScreenWithoutAName) {
    TypeAt(game.Now() + 100, "\r");
    Save();
    const std::function<std::string()> runs[] = {
        [&] { return Save(); },
        [&] { return Load(); },
        [&] { return Text(RunScenarioDialog(game.Cpu(), Device())); },
    };
    for (const auto& run : runs) {
        TypeAt(game.Now() + 100, "\x1b");
        EXPECT_EQ(run(), "");
    }
}

// Fifteen saves: a wheel turn of ten notches towards the end stops at the last full page, whose
// first row is the fifth save; the up arrow scrolls back, the down arrow on again.
TEST_F(SaveScreensTest, TheWheelAndTheArrowsScrollWithinTheList) {
    for (int n = 1; n <= 15; ++n) {
        const std::string stem = "000000" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        SaveHeader header;
        header.Fill({stem, "Scenario", "A scenario", "", "", "Save " + stem, "", ""});
        WriteSaveGame(game.Cpu(), header, SaveFileName(stem));
    }
    struct Case {
        std::vector<int32_t> arrowYs;  // clicked after the wheel turn
        std::string loaded;
    };
    const Case cases[] = {
        {{}, "Saves\\00000005.gsf"},
        {{90}, "Saves\\00000004.gsf"},
        {{90, 90, 395}, "Saves\\00000004.gsf"},
    };
    for (const Case& c : cases) {
        uint32_t t = game.Now();
        game.At(t += 200, [this] { game.TurnWheel(-10 * 120); });
        for (int32_t y : c.arrowYs) ClickAt(t += 300, 622, y + 2);  // the 4 x 4 arrow at (620, y)
        ClickAt(t += 300, RowX(), RowY(0));
        TypeAt(t += 300, "\r");
        EXPECT_EQ(Load(), c.loaded);
    }
}

// The list position is a convenience: on a read-only disk the load goes on without it, and the log
// line (on standard error, as the log cannot be written either) says why it was not written.
TEST_F(SaveScreensTest, ASaveLoadsWhenItsListPositionCannotBeWritten) {
    TypeAt(game.Now() + 100, "\r");
    const std::string file = Save();
    TypeAt(game.Now() + 100, "\r");
    testing::internal::CaptureStderr();
    {
        const WriteFaults readOnly(1, EROFS, true);
        EXPECT_EQ(Load(), file);
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("\"Saves\\SavePos.SVP\": Read-only file system"), std::string::npos) << told;
}

// The menu loads the save the load screen read and checked, whatever its file holds by then.
TEST_F(SaveScreensTest, TheMenuLoadsTheSaveTheLoadScreenRead) {
    game.Keep(kScenarioId, game.New(kTestScenarioClass));
    pilot->SetMoneyTenths(10);
    TypeAt(game.Now() + 100, "\r");
    const std::string chosen = Save();
    const std::string bytes = ReadGameFile(chosen);
    pilot->SetMoneyTenths(20);
    SaveHeader header;
    header.Fill(CurrentGameTexts(game.Cpu(), "00000002", "Other"));
    WriteSaveGame(game.Cpu(), header, SaveFileName("00000002"));
    const std::string other = ReadGameFile("Saves\\00000002.gsf");
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"as it was", [] {}},
        {"replaced by another game's", [&] { WriteGameFile(chosen, other); }},
        {"damaged", [&] { WriteGameFile(chosen, bytes.substr(0, bytes.size() - 16)); }},
        {"deleted", [&] { std::filesystem::remove(OnDisk(chosen)); }},
    };
    // The main screen's loop reads the keys of "Keys.INPD".
    struct MenuBack {
        bool mouse = GameKeys().MouseEnabled();
        ~MenuBack() {
            ResetMainMenuGames();
            GameKeys().SetMouseEnabled(mouse);
        }
    } back;
    GameKeys().SetMouseEnabled(true);
    DialogWindow menu(&game.Cpu(), &game.Screen(), EngineCursor(game.Cpu()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGameFile(chosen, bytes);
        MenuGames().loadDialog = [&](Processor& processor, InputDevice& input) {
            auto save = RunLoadGameDialog(processor, input);
            c.meanwhile();
            return save;
        };
        ClickAt(game.Now() + 100, RowX(), RowY(0));
        TypeAt(game.Now() + 400, "\r");
        EXPECT_EQ(ErrorMessage([&] { LoadChosenGame(menu); }), "no error");
        pilot = dynamic_cast<PlayerObject*>(game.Players().ObjectList().First());
        ASSERT_NE(pilot, nullptr);
        EXPECT_EQ(pilot->MoneyTenths(), 10);
        EXPECT_EQ(game.Players().ObjectList().Count(), 1u);
    }
}

// A save damaged past its header is listed, but chosen it is refused in a box naming it, with a
// line in the log, and the list shows again (Escape closes the box), where another save can be
// chosen; the damaged file stays as it was.
TEST_F(SaveScreensTest, ADamagedSaveChosenIsRefusedAndTheListShowsAgain) {
    TypeAt(game.Now() + 100, "\r");
    const std::string good = Save();
    ClickAt(game.Now() + 100, RowX(), RowY(1));
    TypeAt(game.Now() + 400, "\r");
    const std::string damaged = Save();
    const std::string whole = ReadGameFile(damaged);
    // Cut short: its players are lost, its header still lists it.
    const std::string cut = whole.substr(0, whole.size() - 16);
    WriteGameFile(damaged, cut);
    uint32_t t = game.Now();
    TypeAt(t += 200, "\r");
    TypeAt(t += 600, "\x1b");
    ClickAt(t += 600, RowX(), RowY(0));
    TypeAt(t += 400, "\r");
    EXPECT_EQ(Load(), good);
    EXPECT_NE(game.Log().find("Wrong save game file \"" + damaged + "\""), std::string::npos) << game.Log();
    EXPECT_EQ(ReadGameFile(damaged), cut);
}

// A save that cannot be read is not listed: the only row is "New", whose save goes to a file of
// its own and leaves the other as it was.
TEST_F(SaveScreensTest, AnUnreadableSaveIsNotListedAndStaysAsItWas) {
    WriteGameFile("Saves\\00000004.gsf", "not a save");
    TypeAt(game.Now() + 100, "\r");
    EXPECT_EQ(Save(), "Saves\\00000001.gsf");
    SaveSlotList();
    EXPECT_EQ(SaveSlots().Used(), 1u);
    EXPECT_EQ(Title(0), kNewSaveTitle);
    EXPECT_EQ(ReadGameFile("Saves/00000004.gsf"), "not a save");
}

// A save the player may not read is in the load list under its file's name, marked so; chosen, it
// is refused in a box naming it and why (logged too), and the list shows again, where another save
// loads. One the player may read is listed and loads as any other. The file stays as it was.
TEST_F(SaveScreensTest, ASaveThePlayerMayNotReadIsListedAndNamedWhenChosen) {
    const struct {
        const char* what;
        std::filesystem::perms mode;
        std::string title;  // of row 1
    } cases[] = {
        {"readable", std::filesystem::perms::owner_read, kNewSaveTitle},
        {"not readable", std::filesystem::perms::owner_write, "00000002.gsf cannot be read"},
    };
    TypeAt(game.Now() + 100, "\r");
    const std::string readable = Save();
    const std::string bytes = ReadGameFile(readable);
    const std::string second = "Saves\\00000002.gsf";
    const ModesHoldForRoot modes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGameFile(second, bytes);
        std::filesystem::permissions(OnDisk(second), c.mode);
        const size_t logged = game.Log().size();
        uint32_t t = game.Now();
        ClickAt(t += 200, RowX(), RowY(1));
        TypeAt(t += 400, "\r");
        const bool refused = c.mode == std::filesystem::perms::owner_write;
        if (refused) {
            TypeAt(t += 600, "\x1b");
            ClickAt(t += 600, RowX(), RowY(0));
            TypeAt(t += 400, "\r");
        }
        EXPECT_EQ(Load(), refused ? readable : second);
        EXPECT_EQ(Title(1), c.title);
        const std::string why = "FR::File \"" + second + "\" cannot be read (Permission denied)";
        EXPECT_EQ(game.Log().find(why, logged) != std::string::npos, refused) << game.Log();
        std::filesystem::permissions(OnDisk(second), std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadGameFile(second), bytes);
    }
}

// Whatever holds the next save's name, in any case of letters, is passed over: the "New" row saves
// under the next free name, and what held the name stays.
TEST_F(SaveScreensTest, TheNewRowSavesPastANameThatIsTaken) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* name;  // what is made there
        fs::file_type type;
        std::string saved;
    };
    const Case cases[] = {
        {"nothing", "Saves/00000002.gsf", fs::file_type::not_found, "Saves\\00000002.gsf"},
        {"a folder", "Saves/00000002.gsf", fs::file_type::directory, "Saves\\00000003.gsf"},
        {"a folder in capitals", "Saves/00000002.GSF", fs::file_type::directory, "Saves\\00000003.gsf"},
        {"a link to nowhere", "Saves/00000002.gsf", fs::file_type::symlink, "Saves\\00000003.gsf"},
        {"a pipe", "Saves/00000002.gsf", fs::file_type::fifo, "Saves\\00000003.gsf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("Saves");
        TypeAt(game.Now() + 100, "\r");
        ASSERT_EQ(Save(), "Saves\\00000001.gsf");
        if (c.type == fs::file_type::directory) fs::create_directory(c.name);
        if (c.type == fs::file_type::symlink) fs::create_symlink("nowhere", c.name);
        if (c.type == fs::file_type::fifo) {
            ASSERT_EQ(mkfifo(c.name, 0644), 0);
        }
        ClickAt(game.Now() + 100, RowX(), RowY(1));
        TypeAt(game.Now() + 400, "\r");
        EXPECT_EQ(Save(), c.saved);
        EXPECT_TRUE(fs::is_regular_file(OnDisk(c.saved)));
        if (c.type != fs::file_type::not_found) {
            EXPECT_EQ(fs::symlink_status(c.name).type(), c.type);
        }
    }
}

TEST_F(SaveScreensTest, AStoredTitleLongerThanTheFieldIsCutToFit) {
    const std::string longTitle(40, 'L');
    SaveHeader header;
    header.Fill({"00000007", "no scenario", "no scenario", "", "", longTitle, "", ""});
    WriteSaveGame(game.Cpu(), header, SaveFileName("00000007"));

    uint32_t t = game.Now();
    ClickAt(t += 200, RowX(), RowY(0));
    TypeAt(t += 200, "Z");  // the field is full: nothing more fits
    ClickAt(t += 200, RowX(), RowY(1));
    ClickAt(t += 300, kCancelX, kButtonY);
    EXPECT_EQ(Save(), "");
    EXPECT_EQ(Title(0), std::string(kSlotNameCapacity - 1, 'L'));
}

}  // namespace
