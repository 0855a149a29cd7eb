// The main screen and its menu: the labels, the columns, every command reaching what it starts
// (test doubles stand in for whole games), the idle demo, quitting, and a game that fails.
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "campaign/autosave.h"
#include "campaign/in_game_menu.h"
#include "campaign/save_file_reader.h"
#include "campaign/screen_hooks.h"
#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/exceptions.h"
#include "foundation/version_block.h"
#include "graphics/font.h"
#include "graphics/text_layout.h"
#include "platform/key_table.h"
#include "screens/main_screen.h"
#include "screens/menu_columns.h"
#include "script/object_lifetime.h"
#include "script/object_manager.h"
#include "shell/game_globals.h"
#include "shell/input_device.h"
#include "shell/key_mappings.h"
#include "tests/support/error_message.h"
#include "tests/support/game_harness.h"
#include "tests/support/main_screen_content.h"
#include "tests/support/write_faults/write_faults.h"
#include "tools/content/block_writer.h"
#include "tools/content/sound_builder.h"
#include "tools/content/startup_archive.h"
#include "ui/dialog_window.h"
#include "ui/text_controls.h"
#include "ui/visual.h"
#include "ui/window_services.h"
#include "world/player.h"

namespace {

// One static text control as the tests compare it: its id, its position read from kVisualX and
// kVisualY, and its caption. The defaulted == lets EXPECT_EQ compare whole vectors of them field
// by field.
struct Shown {
    int32_t id, x, y;
    std::string text;
    bool operator==(const Shown&) const = default;
};

// Prints the four fields, so a failed EXPECT_EQ on Shown values or vectors of them shows readable
// values instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{" << s.id << ", " << s.x << ", " << s.y << ", " << s.text << "}";
}

// Copies an engine String into a std::string through its View, so it can be concatenated into call
// records and compared with literals.
std::string Text(const String& text) {
    return std::string(text.View());
}

// Reads the whole file in binary. A missing file gives an empty string, because the stream fails
// and the iterator range is then empty.
std::string FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent directories first, so paths such as "Add/Test.scn" can be written into a
// fresh working directory. Any existing file is overwritten.
void WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << bytes;
}

// Main column entry k (the captions end 20 pixels from the right edge, tops 50 apart).
constexpr int32_t kEntryX = 640 - 25;
// Worked: k = 6 gives 15 + 300 + 3 = 318. That is 3 pixels below the top of the Quit caption at
// 315 (see the column test), so the click lands inside the caption.
constexpr int32_t EntryY(int k) {
    return 15 + 50 * k + 3;
}
// The answers of the quit question.
constexpr int32_t kYesX = 367, kNoX = 397, kAnswerY = 267;
// The main column's ids in list order: new game 40, load 41, scores 56, demo 44, credits 43,
// options 48, quit 42. It is also the column each command case expects to be back afterwards.
const std::vector<int32_t> kMainColumn{40, 41, 56, 44, 43, 48, 42};
// What the startGame double records for new game, campaign, one player. Two cases expect it.
constexpr const char* kCampaign1 = "start Levels\\Campaign\\Campaign1Player.PCFG Campaign 0";

// The constructor starts the harness and replaces each hook the menu launches through with a
// lambda that records one line in calls. It then builds the dialog window with MenuHandler as its
// callback. The destructor puts every changed global back, so later tests start clean.
class MainMenuTest : public ::testing::Test {
  protected:
    MainMenuTest() {
        AddMainScreenContent(game);
        game.AddMessages("Misc\\Credits.mes", {{1, "The makers"}});
        game.Start();
        // The pointer and button presses of ClickAt only reach the menus while the mouse is
        // enabled.
        GameKeys().SetMouseEnabled(true);
        MainMenuGames& games = MenuGames();
        // Records the file, the class and the count as one line. With failGame set it throws a
        // fatal error, which the engine-error test expects to leave the menu.
        games.startGame = [this](Processor&, const String& file, const String& cls, int32_t n) {
            calls.push_back("start " + Text(file) + " " + Text(cls) + " " + std::to_string(n));
            if (failGame) ThrowFatal("The level broke");
        };
        // An empty chosenSave gives back a null save, which the cases treat as a cancelled load:
        // only "load screen" is recorded.
        games.loadDialog = [this](Processor&, InputDevice&) {
            calls.push_back("load screen");
            std::unique_ptr<SaveFileContent> save;
            if (!chosenSave.empty()) {
                save = std::make_unique<SaveFileContent>();
                save->source = String(chosenSave.c_str());
            }
            return save;
        };
        // Returns chosenScenario. An empty one is the cancelled choice of the "scenario cancelled"
        // case.
        games.scenarioDialog = [this](Processor&, InputDevice&) {
            calls.push_back("scenario screen");
            return String(chosenScenario.c_str());
        };
        // Records the save's source, so the "play ..." line shows which file the load screen gave
        // back.
        games.loadSave = [this](Processor&, std::unique_ptr<SaveFileContent> save) {
            calls.push_back("play " + Text(save->source));
        };
        // onDemo lets a test act once the demo has started, for example by scheduling a quit so
        // the screen's loop can end.
        games.playDemo = [this](Processor&, const char* demo, const char* level, const char* players) {
            calls.push_back(std::string("demo ") + demo + " " + level + " " + players);
            if (onDemo) onDemo();
        };
        games.highScores = [this](Processor&, InputDevice&) { calls.push_back("scores"); };
        // The credits case expects the text and flags here as "story The makers 1". With failGame
        // set it throws like startGame.
        Screens().storyScreen = [this](Processor&, std::string_view text, uint32_t flags) {
            calls.push_back("story " + std::string(text) + " " + std::to_string(flags));
            if (failGame) ThrowFatal("The story broke");
        };
        // Tells apart whether the menu passed this fixture's window as the parent of the options
        // screen.
        Screens().screenOptions = [this](Processor&, InputDevice&, DialogWindow* parent) {
            calls.push_back(parent == window.get() ? "screen options" : "screen options elsewhere");
        };
        window = std::make_unique<DialogWindow>(&game.Cpu(), &game.Screen(), EngineCursor(game.Cpu()));
        window->SetCallback(MenuHandler);
        // Clears the state the menu handler keeps between events, such as the idle count the demo
        // test reads with IdleTicks.
        ResetMenuState();
    }
    // The window goes first, then the launch hooks, the data version (the version test changes it)
    // and the load request flag that the command cases set.
    ~MainMenuTest() override {
        window.reset();
        ResetMainMenuGames();
        DataVersion().SetWords(ProgramVersion().Words());
        SetLoadRequested(false);
    }

    // Sends a primary-action event for each id straight to MenuHandler, with no clicks. A sequence
    // such as {40, 46, 52} walks new game, campaign, one player in one synchronous call.
    void Choose(const std::vector<int32_t>& ids) {
        for (int32_t id : ids) MenuHandler(*window, kEventPrimary, 0, id);
    }
    // The texts of the menu entries (ids 40-99) or of the labels (id 0), in list order.
    std::vector<Shown> Texts(bool menu) {
        // Walks the controls in window order and keeps only static texts.
        std::vector<Shown> shown;
        for (uint32_t i = 0; i < window->ControlCount(); ++i) {
            auto* text = dynamic_cast<StaticTextObject*>(window->ControlAt(i));
            // Labels carry id 0, which lies outside kFirstMenuId..kLastMenuId. The range test
            // therefore splits menu entries from labels.
            if (text == nullptr || (text->Id() >= kFirstMenuId && text->Id() <= kLastMenuId) != menu)
                continue;
            shown.push_back({text->Id(), text->Int(kVisualX), text->Int(kVisualY), Text(text->Text())});
        }
        return shown;
    }
    // The ids of the current column in control order. The column tests compare them with the
    // expected lists.
    std::vector<int32_t> ColumnIds() {
        std::vector<int32_t> ids;
        for (const Shown& s : Texts(true)) ids.push_back(s.id);
        return ids;
    }
    // A click of the first button at the time given.
    void ClickAt(uint32_t time, int32_t x, int32_t y) {
        // The press happens at the given time and the release 80 ms later, so the screen sees the
        // button down on at least one frame before it comes up.
        game.At(time, [this, x, y] {
            game.MovePointer(x, y);
            game.SetButton(VK_LBUTTON, true);
        });
        game.At(time + 80, [this] { game.SetButton(VK_LBUTTON, false); });
    }
    // Quit and its question answered yes, from the time given.
    void QuitAt(uint32_t time) {
        // EntryY(6) is the seventh entry, Quit (id 42 in kMainColumn). The yes answer follows 400
        // ms later, once the question is up.
        ClickAt(time, kEntryX, EntryY(6));
        ClickAt(time + 400, kYesX, kAnswerY);
    }
    // A screen still up at the time given fails the test.
    void Deadline(uint32_t time) {
        // The throw happens inside the harness's timed event. A MainScreen loop that never returns
        // therefore ends the test with this message instead of hanging it.
        game.At(time, [] { throw std::runtime_error("the screen is still up"); });
    }

    GameHarness game;
    std::unique_ptr<DialogWindow> window;
    std::vector<std::string> calls;
    std::string chosenSave;
    std::string chosenScenario;
    bool failGame = false;
    std::function<void()> onDemo;
};

// Minor and build are written with two digits each, and the build only when it is not zero.
// Worked: {2, 5, 12, 'c'} gives "2.05.12c", and {1, 11, 0, 'b'} gives "1.11b".
TEST(FormatVersionTest, TheBuildIsShownOnlyWhenItIsNotZero) {
    const std::pair<VersionWords, const char*> cases[] = {
        {{1, 11, 0, 'b'}, "1.11b"}, {{1, 11, 3, 'a'}, "1.11.03a"}, {{2, 5, 12, 'c'}, "2.05.12c"}};
    for (const auto& [version, text] : cases) EXPECT_EQ(Text(FormatVersion(version)), text);
}

TEST_F(MainMenuTest, TheDataVersionIsShownOneLineAboveOnlyWhenItsNumberDiffers) {
    struct Case {
        const char* what;
        VersionWords data;
        std::vector<Shown> labels;
    };
    Font* font = game.FontNamed("Copyright");
    const int32_t line = TextHeight(*font, "A") + static_cast<int32_t>(font->LineGap());
    const Shown copyright{0, 5, 475, "(c) Dorn"}, program{0, 635, 475, "1.11b"};
    const Case cases[] = {
        {"another letter only", {1, 11, 0, 'c'}, {copyright, program}},
        {"another build", {1, 11, 3, 'b'}, {copyright, program, {0, 635, 475 - line, "1.11.03b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the screen from an empty window, so labels from the case before
        // cannot be counted again.
        window->ClearControls();
        DataVersion().SetWords(c.data);
        BuildMainScreen(*window);
        EXPECT_EQ(Texts(false), c.labels);
        // The star field and the ship (at the centre) come first.
        EXPECT_EQ(window->ControlAt(1)->Int(kVisualX), 320);
        EXPECT_EQ(window->ControlAt(1)->Int(kVisualY), 240);
    }
}

TEST_F(MainMenuTest, ColumnsReplaceEachOtherAndKeepTheRestOfTheScreen) {
    BuildMainScreen(*window);
    // Everything that is not one of the seven main entries. Each later column must leave this
    // count unchanged, so only the column is replaced.
    const uint32_t others = window->ControlCount() - 7;
    EXPECT_EQ(Texts(true), (std::vector<Shown>{{40, 620, 15, "New game"},
                                               {41, 620, 65, "Load game"},
                                               {56, 620, 115, "Scores"},
                                               {44, 620, 165, "Demo"},
                                               {43, 620, 215, "Credits"},
                                               {48, 620, 265, "Options"},
                                               {42, 620, 315, "Quit"}}));
    struct Case {
        std::function<void()> show;
        std::vector<int32_t> ids;
        int32_t lastY;
    };
    // The last entry's top is 15 + 50 × (entries − 1). Worked: four entries in the new game column
    // give 165. Counts 0 and 1 both show one player and back. For 7 the column stops at four
    // counts, 52 to 55.
    const Case cases[] = {
        {[&] { ShowNewGameMenu(*window); }, {46, 47, 60, 45}, 165},
        {[&] { ShowOptionsMenu(*window); }, {49, 50, 45}, 115},
        {[&] { ShowPlayerCountMenu(*window, 0); }, {52, 45}, 65},
        {[&] { ShowPlayerCountMenu(*window, 1); }, {52, 45}, 65},
        {[&] { ShowPlayerCountMenu(*window, 2); }, {52, 53, 45}, 115},
        {[&] { ShowPlayerCountMenu(*window, 7); }, {52, 53, 54, 55, 45}, 215},
        {[&] { BuildMainMenu(*window); }, kMainColumn, 315},
    };
    for (const Case& c : cases) {
        c.show();
        EXPECT_EQ(ColumnIds(), c.ids);
        EXPECT_EQ(Texts(true).back().y, c.lastY);
        EXPECT_EQ(window->ControlCount() - c.ids.size(), others);
    }
}

TEST_F(MainMenuTest, EveryCommandReachesWhatItStarts) {
    // The scenario file names the class TestScenario and its level file. The level file holds
    // three PCFG blocks around one OTHR block, and the scenario case counts them as three players:
    // entries 52, 53, 54 and back.
    WriteFile("Add/Test.scn", "TestScenario \"Levels\\Test.PCFG\"\n");
    WriteFile("Levels/Test.PCFG",
              SEBlock("PCFG", "") + SEBlock("OTHR", "") + SEBlock("PCFG", "") + SEBlock("PCFG", ""));
    struct Case {
        const char* what;
        std::vector<int32_t> ids;
        std::vector<std::string> calls;
        // Empty values make the doubles answer as if the dialog was cancelled.
        std::string scenario = "", save = "";
        bool loadRequested = false;                 // during a game
        std::vector<int32_t> column = kMainColumn;  // afterwards
    };
    const std::string scn = "Add\\Test.scn";
    const Case cases[] = {
        {"campaign", {40, 46, 52}, {kCampaign1}},
        {"campaign for 2", {40, 46, 53}, {"start Levels\\Campaign\\Campaign2Player.PCFG Campaign 0"}},
        {"arcade for 2", {40, 47, 53}, {"start Levels\\Arcade\\ArcadePlayers.PCFG ArcadeScenario 2"}},
        // A scenario's players are counted in its file.
        {"scenario", {40, 60}, {"scenario screen"}, scn, "", false, {52, 53, 54, 45}},
        {"scenario 3", {40, 60, 54}, {"scenario screen", "start Levels\\Test.PCFG TestScenario 3"}, scn},
        {"scenario cancelled", {40, 60}, {"scenario screen"}},
        {"save loaded", {41}, {"load screen", "play Saves\\1.gsf"}, "", "Saves\\1.gsf"},
        {"load cancelled", {41}, {"load screen"}},
        // A load asked for during a game is served when the main column is back.
        {"in game", {40, 46, 52}, {kCampaign1, "load screen", "play Saves\\2.gsf"}, "", "Saves\\2.gsf", true},
        {"credits", {43}, {"story The makers 1"}},
        {"high scores", {56}, {"scores"}},
        {"screen options", {48, 50}, {"screen options"}, "", "", false, {49, 50, 45}},
        {"back", {48, 45}, {}},
        {"ids 51, 58, 59 and 61 do nothing", {51, 58, 59, 61}, {}},
    };
    // The screen is built once. Each case only rebuilds the main column and sets the doubles'
    // answers.
    BuildMainScreen(*window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        chosenSave = c.save;
        chosenScenario = c.scenario;
        BuildMainMenu(*window);
        // Stands for a load asked for during a game. In the "in game" case it is served after the
        // started game returns, and each case expects the flag cleared afterwards.
        SetLoadRequested(c.loadRequested);
        Choose(c.ids);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(ColumnIds(), c.column);
        EXPECT_FALSE(LoadRequested());
    }
}

// Each loaded game that asks for a load in its turn replaces what the one before made: given back at
// the next load, not when the main screen's loop turns again.
TEST_F(MainMenuTest, LoadsAskedForGameAfterGameHoldNoMoreThanAFew) {
    // Held for the whole test body, around the chain of loads.
    const ReleaseHold mainScreen;
    std::vector<size_t> waiting;
    GameObject previous;
    chosenSave = "Saves\\00000001.gsf";
    // Each load records how many destroyed objects are awaiting release, then makes a new Player
    // that replaces the previous one. It asks for another load until 12 have been recorded.
    MenuGames().loadSave = [&](Processor&, std::unique_ptr<SaveFileContent>) {
        waiting.push_back(DestroyedAwaitingRelease());
        previous = game.New("Player");
        SetLoadRequested(waiting.size() < 12);
    };
    // Setting the flag before BuildMainMenu makes building the column serve the load at once. The
    // hook's own requests then chain the next loads.
    SetLoadRequested(true);
    BuildMainMenu(*window);
    // Releases the last loaded Player before the counts are checked.
    previous.reset();
    ASSERT_EQ(waiting.size(), 12u);
    // The twelfth count equals the fifth, so what waits for release stops growing after a few
    // loads instead of rising with every one.
    EXPECT_EQ(waiting.back(), waiting[4]);
}

TEST_F(MainMenuTest, ConfirmedInputSettingsRewriteKeysINPD) {
    BuildMainScreen(*window);
    // The cancelled pass runs first and must leave no Keys.INPD. The confirmed pass then creates
    // it, and the file is read back after the loop.
    for (const bool confirm : {false, true}) {
        std::vector<std::string> names;
        Screens().inputSettings = [&](Processor&, InputDevice& input, const std::vector<String>& given,
                                      const std::vector<InputDevice*>& copies) {
            EXPECT_EQ(&input, &GameKeys());
            for (const String& name : given) names.push_back(Text(name));
            // Gives the first copy two action codes. The read-back expects exactly these: a count
            // of 2 and 'W' as code 1.
            copies.at(0)->Actions().SetCodes({'Q', 'W'});
            return confirm;
        };
        // Options (48), then input settings (49).
        Choose({48, 49});
        EXPECT_EQ(names, std::vector<std::string>{"Keys set 1"});
        EXPECT_EQ(std::filesystem::exists("Keys.INPD"), confirm);
    }
    FileBlockReader reader;
    reader.Open(String("Keys.INPD"));
    InputDevice written;
    reader >> written;
    EXPECT_EQ(written.Actions().Count(), 2u);
    EXPECT_EQ(written.Actions().Code(1), uint32_t{'W'});
}

// The menus run on the first mapping of "Keys.INPD": confirmed changes reach it at once (the close
// action on O, the mouse off), cancelled ones do not.
TEST_F(MainMenuTest, ConfirmedInputSettingsReachTheMenusAtOnce) {
    BuildMainScreen(*window);
    const std::vector<uint32_t> keys = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, 'X', 'C', 'V'};
    WriteFile("./Keys.INPD", InputDeviceFile(keys, true));
    // GameKeys start equal to the file, so the cancelled pass must leave code 6 at 'C' and the
    // mouse enabled.
    GameKeys().Actions().SetCodes({keys[0], keys[1], keys[2], keys[3], keys[4], keys[5], keys[6], keys[7]});
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        Screens().inputSettings = [&](Processor&, InputDevice&, const std::vector<String>&,
                                      const std::vector<InputDevice*>& copies) {
            // Writes 'O' straight into the first copy's action slot 6, the close action by the
            // keys above.
            StoreU32(copies.at(0)->ActionSlot(6), 'O');
            copies.at(0)->SetMouseEnabled(false);
            return confirm;
        };
        Choose({48, 49});
        // Cancelled runs first, so the check still sees 'C'. Confirmed then sees 'O'.
        EXPECT_EQ(GameKeys().Actions().Code(6), confirm ? uint32_t{'O'} : uint32_t{'C'});
        EXPECT_EQ(GameKeys().MouseEnabled(), !confirm);
    }
}

// A "Keys.INPD" of the player's with mappings the game cannot fly with: the input settings show
// every player, each usable mapping in its place and the others with the keys the game has for them
// (the archive's has too few here, so the built-in ones), and OK writes them all and keeps the file.
TEST_F(MainMenuTest, InputSettingsOfADamagedKeyFileShowEveryPlayerAndKeepTheFile) {
    BuildMainScreen(*window);
    const std::string first =
        InputDeviceFile({VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, 'X', 'C', 'V'}, true);
    // The first action code of the built-in mapping for the second player, expected wherever a
    // mapping from the file is unusable.
    const uint32_t builtIn2 = BuiltInKeyMapping(1)->Actions().Code(0);
    // Case one holds only the first mapping, yet two players are expected. In case two, the second
    // mapping has out-of-range codes and the third only seven keys, so both take builtIn2, while
    // the fourth keeps its '4'.
    const struct {
        const char* what;
        std::string file;
        std::vector<uint32_t> firstKeys;
    } cases[] = {
        {"cut after the first mapping", first, {VK_LEFT, builtIn2}},
        {"the second naming no key, the third short, a fourth after them",
         first + InputDeviceFile({0xFFFFFFFF, 0x7FFFFFFF, 256, 100000, 0, 'E', 'R', 'F'}) +
             InputDeviceFile({'1', '2', '3', '4', '5', '6', '7'}) +
             InputDeviceFile({'4', 'J', 'I', 'K', 'U', 'O', 'P', 'H'}),
         {VK_LEFT, builtIn2, builtIn2, '4'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the backup of the case before, so FileBytes compares this case's backup only.
        std::filesystem::remove("Keys.INPD.bad");
        WriteFile("./Keys.INPD", c.file);
        std::vector<std::string> names;
        std::vector<uint32_t> firstKeys;
        Screens().inputSettings = [&](Processor&, InputDevice&, const std::vector<String>& given,
                                      const std::vector<InputDevice*>& copies) {
            for (const String& name : given) names.push_back(Text(name));
            for (const InputDevice* copy : copies) firstKeys.push_back(copy->Actions().Code(0));
            return true;
        };
        Choose({48, 49});
        ASSERT_EQ(names.size(), c.firstKeys.size());
        // Names run "Keys set 1" up to the number of players shown.
        EXPECT_EQ(names.back(), "Keys set " + std::to_string(names.size()));
        EXPECT_EQ(firstKeys, c.firstKeys);
        // The damaged file is kept byte for byte under the .bad name.
        EXPECT_EQ(FileBytes("Keys.INPD.bad"), c.file);
        std::vector<uint32_t> written;
        // Reads the rewritten Keys.INPD back through the archive. Each mapping's first code must
        // be what the settings showed.
        for (const auto& mapping : ReadKeyMappings(*game.Cpu().Archive()))
            written.push_back(mapping->Actions().Code(0));
        EXPECT_EQ(written, c.firstKeys);
    }
}

// Keys confirmed but not written (the disk is full) are taken nowhere: the menus, the next input
// settings and a new game's players all keep the keys the file holds.
TEST_F(MainMenuTest, KeysThatCannotBeWrittenAreTakenNowhere) {
    BuildMainScreen(*window);
    const std::vector<uint32_t> keys = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, 'X', 'C', 'V'};
    const std::string file =
        InputDeviceFile(keys, true) + InputDeviceFile({'A', 'D', 'W', 'S', 'Q', 'E', 'R', 'F'});
    WriteFile("./Keys.INPD", file);
    // The menus start on the file's first mapping, whose close key (action 6) is 'C'.
    GameKeys().TakeSettings(*ReadKeyMappings(*game.Cpu().Archive()).front());
    std::vector<uint32_t> shownCloseKeys;
    Screens().inputSettings = [&](Processor&, InputDevice&, const std::vector<String>&,
                                  const std::vector<InputDevice*>& copies) {
        shownCloseKeys.push_back(copies.at(0)->Actions().Code(6));
        StoreU32(copies.at(0)->ActionSlot(6), 'O');
        return true;
    };
    {
        // Writes made in this scope fail with ENOSPC, a full disk. The scope ends before the
        // second Choose.
        const WriteFaults full(1, ENOSPC, true);
        // Escape is pressed and released while the confirmed keys are being written. If the
        // screens still wait after 5 s, Deadline throws.
        game.At(game.Now() + 400, [this] { game.PressKey(VK_ESCAPE); });
        game.At(game.Now() + 480, [this] { game.ReleaseKey(VK_ESCAPE); });
        Deadline(game.Now() + 5000);
        Choose({48, 49});
    }
    // The failed write leaves the file as it was.
    EXPECT_EQ(FileBytes("Keys.INPD"), file);
    EXPECT_EQ(GameKeys().Actions().Code(6), uint32_t{'C'});
    EXPECT_EQ(ReadKeyMappings(*game.Cpu().Archive()).front()->Actions().Code(6), uint32_t{'C'});
    Choose({48, 49});
    // Both runs showed 'C', so the 'O' that could not be written did not reach the next input
    // settings either.
    EXPECT_EQ(shownCloseKeys, (std::vector<uint32_t>{'C', 'C'}));
}

TEST(DemoForRandomTest, TheLowerHalfOfTheRandomNumbersPlaysTheFirstDemo) {
    // 16383 and 16384 are the edges of the two halves of 0..32767.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {16383, 1}, {16384, 2}, {32767, 2}};
    for (const auto& [r, demo] : cases) EXPECT_EQ(DemoForRandom(r), demo) << r;
}

TEST_F(MainMenuTest, TheDemoStartsOnThe1052ndRestReportInARow) {
    BuildMainScreen(*window);
    struct Case {
        const char* what;
        size_t demos;
        int32_t idle;
        std::vector<std::pair<int32_t, int>> events;  // event, times
    };
    const Case cases[] = {
        {"1051 do nothing", 0, 1051, {{kEventRest, 1051}}},
        {"the 1052nd starts it and the count starts again", 1, 0, {{kEventRest, 1052}}},
        {"drawing reports keep the count",
         1,
         0,
         {{kEventRest, 1000}, {kEventBeforeDraw, 5}, {kEventAfterDraw, 5}, {kEventRest, 52}}},
        {"a key starts the count again", 0, 1000, {{kEventRest, 1000}, {kEventKey, 1}, {kEventRest, 1000}}},
        {"a pointer move too", 0, 1051, {{kEventRest, 1051}, {kEventPointer, 1}, {kEventRest, 1051}}},
        {"twice", 2, 0, {{kEventRest, 2104}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts from zero. Without the reset, the counts left by the case before would
        // carry over.
        ResetMenuState();
        calls.clear();
        for (const auto& [event, times] : c.events)
            for (int i = 0; i < times; ++i) MenuHandler(*window, event, 0, 0);
        EXPECT_EQ(calls.size(), c.demos);
        // Worked: "twice" sends 2104 = 2 × 1052 rests, which gives two demos and leaves the count
        // at 0.
        EXPECT_EQ(IdleTicks(), c.idle);
    }
}

TEST_F(MainMenuTest, LeftAloneTheRunningScreenPlaysADemo) {
    // Quits 400 ms after the demo starts, so MainScreen returns and the test can check the calls.
    onDemo = [this] { QuitAt(game.Now() + 400); };
    // Long enough for the idle count to reach the demo before the deadline throws.
    Deadline(game.Now() + 60000);
    MainScreen();
    ASSERT_EQ(calls.size(), 1u);
    // rfind at position 0 checks that the call starts with "demo ".
    EXPECT_EQ(calls[0].rfind("demo ", 0), 0u);
}

// Yes ends the screen; no and Escape keep it, which the credits then show.
TEST_F(MainMenuTest, QuitAsksFirst) {
    for (const int32_t answerX : {kYesX, kNoX, -1}) {  // -1: Escape
        SCOPED_TRACE(answerX);
        calls.clear();
        uint32_t t = game.Now();
        ClickAt(t += 400, kEntryX, EntryY(6));
        // Character 27 is Escape.
        if (answerX < 0) game.At(t += 400, [this] { game.TypeChar(27); });
        if (answerX > 0) ClickAt(t += 400, answerX, kAnswerY);
        const bool ends = answerX == kYesX;
        // For no and Escape the screen must still answer: the credits are opened, then quit is
        // answered yes.
        if (!ends) {
            ClickAt(t += 400, kEntryX, EntryY(4));  // the credits
            QuitAt(t += 400);
        }
        Deadline(t + 20000);
        MainScreen();
        EXPECT_EQ(calls, ends ? std::vector<std::string>{} : std::vector<std::string>{"story The makers 1"});
        // Lets Escape come up, so the next pass starts with the key released.
        game.ReleaseKey(27);
    }
}

// An engine error of what a menu entry starts is not caught there: it leaves the main screen for the
// game thread's handler, which logs and shows it and ends the program.
TEST_F(MainMenuTest, EngineErrorsOfTheActionsLeaveTheMainScreen) {
    // Makes the startGame and storyScreen doubles throw.
    failGame = true;
    const struct {
        const char* what;
        std::vector<int32_t> ids;
        const char* error;
    } cases[] = {
        {"a game", {40, 46, 52}, "The level broke"},  // new game, campaign, one player
        {"the credits", {43}, "The story broke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMenuState();
        // Choose calls MenuHandler directly, so the thrown error reaches ErrorMessage unless the
        // menu catches it.
        EXPECT_EQ(ErrorMessage([&] { Choose(c.ids); }), c.error);
    }
    // An empty log shows the menu did not log the error itself.
    EXPECT_EQ(game.Log(), "");
}

// The game's own demo call hands the three texts over in the order the demo player pops them (the
// recording is opened first, the players file after the loading screen), and while the demo flies
// the player's autosave is not written.
TEST_F(MainMenuTest, TheDemoFliesItsRecordingAndLeavesTheAutosaveAlone) {
    // Puts the real hooks back, so the game's own playDemo runs instead of the fixture's double.
    ResetMainMenuGames();
    const auto demo = [this] {
        return ErrorMessage([this] {
            MenuGames().playDemo(game.Cpu(), "Demo\\Demo 1\\Demo1.DEMO", "Level1",
                                 "Demo\\Demo 1\\Demo1.PCFG");
        });
    };
    // With no recording file yet, the error names the recording, so it is opened first.
    EXPECT_NE(demo().find("Demo1.DEMO"), std::string::npos);

    // An empty recording lets the demo get past it. The error then names the players file, which
    // is reached after the loading screen.
    WriteFile("Demo/Demo 1/Demo1.DEMO", "");
    WriteFile("Saves/-AutoSav.gsf", "the player's own");
    // A player exists, so AutoSave has something to write.
    game.Players().AppendObject(new PlayerObject(game.Class("Player")));
    bool demoRunning = false;
    // The loading screen shows during the demo. The double notes that the demo is flying and tries
    // an autosave there.
    Screens().loadingScreen = [&](Processor& processor, int32_t) {
        demoRunning = DemoFlightRunning();
        AutoSave(processor);
    };
    EXPECT_NE(demo().find("Demo1.PCFG"), std::string::npos);
    EXPECT_TRUE(demoRunning);
    const auto autosave = [] {
        std::ifstream saved("Saves/-AutoSav.gsf", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(saved), {});
    };
    EXPECT_EQ(autosave(), "the player's own");
    AutoSave(game.Cpu());  // outside a demo it is written
    EXPECT_NE(autosave(), "the player's own");
}

// The main screen plays nothing, neither when it opens nor when a game started from it has ended,
// whatever music the archive holds.
TEST(MainScreenMusicTest, TheMainScreenPlaysNoMusic) {
    GameHarness game;
    AddMainScreenContent(game);
    game.AddEntry("Music\\Menu.mod", ModFile({"M.K.", 4}));
    game.Start();
    GameKeys().SetMouseEnabled(true);
    int games = 0;
    MenuGames().startGame = [&games](Processor&, const String&, const String&, int32_t) { ++games; };
    const auto click = [&game](uint32_t time, int32_t x, int32_t y) {
        game.At(time, [&game, x, y] {
            game.MovePointer(x, y);
            game.SetButton(VK_LBUTTON, true);
        });
        game.At(time + 80, [&game] { game.SetButton(VK_LBUTTON, false); });
    };
    // New game, campaign, one player (the first entry of each column), then quit and yes.
    for (uint32_t k = 0; k < 3; ++k) click(500 + 500 * k, kEntryX, EntryY(0));
    click(2500, kEntryX, EntryY(6));
    click(2900, kYesX, kAnswerY);
    // Fails the test if the screen has not ended 8 s in.
    game.At(8000, [] { throw std::runtime_error("the screen is still up"); });
    EXPECT_EQ(ErrorMessage([] { MainScreen(); }), "no error");
    // Lets pending audio work finish before the recorded calls are counted.
    game.SettleSound();
    EXPECT_EQ(games, 1);
    const std::vector<std::string> calls = game.AudioCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.starts_with("PlayLooped"); }),
              0);
    // Not part of the fixture, so the real hooks are put back here.
    ResetMainMenuGames();
}

}  // namespace
