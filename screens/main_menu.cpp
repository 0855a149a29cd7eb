/*
 * Handles the main menu window's events and the games it starts. MenuHandler filters events, turns
 * a long idle into a demo click, and dispatches menu ids. Each id either shows a submenu, starts a
 * flow, or opens a screen through the replaceable MenuGames table. Starting a new game spans two
 * events: choosing campaign, arcade or scenario stores newGameKind (and chosenScenarioFile), and
 * the later player-count click reads them in StartGame. ResetMenuState returns this file-wide
 * state to a campaign with no scenario.
 */
#include "screens/main_menu.h"

#include <memory>
#include <string>
#include <vector>

#include "campaign/game_manager.h"
#include "campaign/load_and_fly.h"
#include "campaign/player_files.h"
#include "campaign/save_file_reader.h"
#include "campaign/save_game.h"
#include "campaign/save_screens.h"
#include "campaign/save_slots.h"
#include "campaign/screen_hooks.h"
#include "foundation/block_reader.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "foundation/random.h"
#include "foundation/script_memory.h"
#include "screens/high_score_window.h"
#include "screens/input_settings.h"
#include "screens/main_screen.h"
#include "screens/menu_columns.h"
#include "script/message_manager.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "shell/game_globals.h"
#include "shell/game_ids.h"
#include "shell/input_device.h"
#include "shell/key_mappings.h"
#include "ui/dialog_window.h"
#include "ui/message_box.h"
#include "ui/window_services.h"

namespace {

enum NewGameKind : int32_t { kCampaign = 0, kArcade = 1, kScenario = 2 };

constexpr uint32_t kQuitQuestion = 343;
constexpr uint32_t kKeySetName = 328;
constexpr int32_t kQuestionTypingSpeed = 200;
constexpr int32_t kYesAnswer = 2;
constexpr uint32_t kCreditsFlags = 1;
constexpr auto kArcadeAndCampaignPlayers = static_cast<int32_t>(kPlayersWithKeys);

int32_t idleTicks = 0;
int32_t newGameKind = kCampaign;
String chosenScenarioFile;

void PlayDemo(Processor& processor, const char* demoFile, const char* level, const char* playerFile) {
    auto* manager = processor.Objects().GetObject(kGameManagerId);
    if (manager == nullptr) ThrowFatal("No GameManager to play the demo");
    // The texts stay in script memory for the whole flight: the flight keeps the level's name.
    const ScriptBuffer<char> texts[] = {CopyTextToScript(demoFile), CopyTextToScript(level),
                                        CopyTextToScript(playerFile)};
    // The three texts go onto the data stack as demo file, level, then player file, the order
    // LoadAndFly takes them from.
    for (const ScriptBuffer<char>& text : texts) processor.DataStack().Push(ToScript(text.get()));
    LoadAndFly(processor, *manager);
}

MainMenuGames DefaultGames() {
    MainMenuGames games;
    games.startGame = LoadPlayerFile;
    games.loadDialog = RunLoadGameDialog;
    games.scenarioDialog = RunScenarioDialog;
    games.loadSave = [](Processor& processor, std::unique_ptr<SaveFileContent> save) {
        // A loaded save is applied at the running GameManager's current game time.
        SaveGameFile::Load(processor, GameManagerObject::Get(processor).GameTime(), std::move(save));
    };
    games.playDemo = PlayDemo;
    games.highScores = ShowHighScores;
    return games;
}

Processor& ProcessorOf(DialogWindow& window) {
    Processor* processor = window.GetProcessor();
    if (processor == nullptr) ThrowFatal("The main menu has no processor");
    return *processor;
}

// The device of the main screen's loop: the key mapping of "Keys.INPD".
InputDevice& KeysOf(DialogWindow& window) {
    InputDevice* input = window.Input();
    // A window with no input of its own falls back to GameKeys, the mapping start-up read.
    return input != nullptr ? *input : GameKeys();
}

void ChooseScenario(DialogWindow& window) {
    Processor& processor = ProcessorOf(window);
    newGameKind = kScenario;
    chosenScenarioFile = MenuGames().scenarioDialog(processor, KeysOf(window));
    // An empty file name means the dialog was cancelled, so the main menu is shown again instead
    // of a player count.
    if (chosenScenarioFile.Empty()) {
        BuildMainMenu(window);
        return;
    }
    const ScenarioFile scenario = ReadScenarioFile(chosenScenarioFile);
    // The scenario's player file decides how many player-count choices are offered.
    ShowPlayerCountMenu(window, static_cast<int32_t>(CountPlayers(processor, scenario.playerFile)));
}

void StartGame(DialogWindow& window, int32_t players) {
    Processor& processor = ProcessorOf(window);
    switch (newGameKind) {
        case kCampaign:
            // A campaign has only a one-player and a two-player configuration: any count but 1
            // takes the two-player file. Zero is passed as the count.
            MenuGames().startGame(processor,
                                  String(players == 1 ? "Levels\\Campaign\\Campaign1Player.PCFG"
                                                      : "Levels\\Campaign\\Campaign2Player.PCFG"),
                                  String("Campaign"), 0);
            break;
        case kArcade:
            MenuGames().startGame(processor, String("Levels\\Arcade\\ArcadePlayers.PCFG"),
                                  String("ArcadeScenario"), players);
            break;
        default: {
            // The scenario file is read again here because only its name was kept between the two
            // clicks.
            const ScenarioFile scenario = ReadScenarioFile(chosenScenarioFile);
            MenuGames().startGame(processor, scenario.playerFile, scenario.className, players);
            break;
        }
    }
    // StartGame returns after the game ends, so the top menu is rebuilt for the return.
    BuildMainMenu(window);
}

void PlayRandomDemo(DialogWindow& window) {
    Processor& processor = ProcessorOf(window);
    // Values 0 to 16383 play demo 1. From 16384, (2 × 16384) / 32767 is 1, so demo 2 plays.
    const int32_t demo = DemoForRandom(EngineRand());
    if (demo == 1)
        MenuGames().playDemo(processor, "Demo\\Demo 1\\Demo1.DEMO", "Level1", "Demo\\Demo 1\\Demo1.PCFG");
    else
        MenuGames().playDemo(processor, "Demo\\Demo 2\\Demo2.DEMO", "Level3", "Demo\\Demo 2\\Demo2.PCFG");
}

void AskToQuit(DialogWindow& window) {
    Processor& processor = ProcessorOf(window);
    const int32_t answer =
        MessageBoxOverWindow(processor, window, SystemMessage(processor, kQuitQuestion),
                             kMessageBoxThird | kMessageBoxFourth, nullptr, kQuestionTypingSpeed);
    // Only the yes answer (2) ends the menu, with result 0; any other answer leaves it open.
    if (answer == kYesAnswer) window.SetResult(0);
}

void ShowCredits(DialogWindow& window) {
    Processor& processor = ProcessorOf(window);
    auto* messages = dynamic_cast<MessageManager*>(processor.Objects().GetObject(kMessageManagerId));
    if (messages == nullptr) ThrowFatal("No message manager (object %u)", kMessageManagerId);
    // The credits are message 1 of "Misc\Credits.mes", shown as a story screen.
    const String text(messages->GetMessage(String("Misc\\Credits.mes"), 1));
    ShowStoryScreen(processor, text.View(), kCreditsFlags);
}

void EditKeyMappings(DialogWindow& window) {
    Processor& processor = ProcessorOf(window);
    const auto& settings = Screens().inputSettings;
    if (!settings) return;
    FD::File* archive = processor.Archive();
    if (archive == nullptr) ThrowFatal("No archive to read \"Keys.INPD\" from");
    // The screen edits a freshly read copy of the mappings, not the live GameKeys, so a cancelled
    // screen changes nothing.
    const std::vector<std::unique_ptr<InputDevice>> mappings = ReadKeyMappings(*archive);
    std::vector<InputDevice*> editable;
    std::vector<String> names;
    const String setName = SystemMessage(processor, kKeySetName);
    for (size_t i = 0; i < mappings.size(); ++i) {
        editable.push_back(mappings[i].get());
        // Each mapping gets a column headed by system message 328, then its 1-based number, for
        // example "… 1" and "… 2".
        names.push_back(setName + " " + String(static_cast<int>(i + 1)));
    }
    if (!settings(processor, KeysOf(window), names, editable)) return;
    // Keys that could not be written are not taken: the menus, the next input settings and the next
    // flight all run on what the file holds.
    if (!KeepKeys(processor, KeysOf(window), &window, editable)) return;
    // The menus run on the mapping start-up read from the file's first block: they take the new
    // keys now, not at the next start.
    GameKeys().TakeSettings(*mappings.front());
}

}  // namespace

MainMenuGames& MenuGames() {
    // The table is built on first use and lives for the run. Entries may be replaced, and
    // ResetMainMenuGames restores the defaults.
    static MainMenuGames games = DefaultGames();
    return games;
}

void ResetMainMenuGames() {
    MenuGames() = DefaultGames();
}

int32_t DemoForRandom(int32_t r) {
    return (2 * r) / 32767 == 0 ? 1 : 2;
}

int32_t IdleTicks() {
    return idleTicks;
}

void ResetMenuState() {
    ForgetMainScreenSize();
    idleTicks = 0;
    // Without this, a later player-count click could start the scenario chosen before the reset.
    newGameKind = kCampaign;
    chosenScenarioFile = String();
}

void LoadChosenGame(DialogWindow& window) {
    Processor& processor = ProcessorOf(window);
    std::unique_ptr<SaveFileContent> save = MenuGames().loadDialog(processor, KeysOf(window));
    if (save == nullptr) return;
    MenuGames().loadSave(processor, std::move(save));
}

void MenuHandler(DialogWindow& window, int32_t event, int32_t /*position*/, int32_t p2) {
    // Between frames: a frame being drawn keeps the display it locked.
    if (event != kEventBeforeDraw && event != kEventAfterDraw) FollowWindowSize(window);
    if (event == kEventRest) {
        // The comparison uses the value before the increment: after kIdleDemoReports rest events
        // in a row, the next one becomes a click on the demo entry and the count restarts. Draw
        // events neither count nor reset it.
        if (idleTicks++ >= kIdleDemoReports) {
            idleTicks = 0;
            event = kEventPrimary;
            p2 = kMenuDemo;
        }
    } else if (event != kEventBeforeDraw && event != kEventAfterDraw) {
        idleTicks = 0;
    }
    // Only primary events with ids from kFirstMenuId to kMenuScenario are handled; others,
    // including any other window's ids, end here.
    if (event != kEventPrimary || p2 < kFirstMenuId || p2 > kMenuScenario) return;

    Processor& processor = ProcessorOf(window);
    switch (p2) {
        case kMenuNewGame:
            ShowNewGameMenu(window);
            break;
        case kMenuOptions:
            ShowOptionsMenu(window);
            break;
        case kMenuBack:
            BuildMainMenu(window);
            break;
        case kMenuCampaign:
        case kMenuArcade:
            newGameKind = p2 == kMenuCampaign ? kCampaign : kArcade;
            ShowPlayerCountMenu(window, kArcadeAndCampaignPlayers);
            break;
        case kMenuScenario:
            ChooseScenario(window);
            break;
        case kMenuLoadGame:
            LoadChosenGame(window);
            // The menu is rebuilt whether or not a save was chosen and loaded.
            BuildMainMenu(window);
            break;
        case kMenuQuit:
            AskToQuit(window);
            break;
        case kMenuCredits:
            ShowCredits(window);
            break;
        case kMenuDemo:
            PlayRandomDemo(window);
            break;
        case kMenuInputSettings:
            EditKeyMappings(window);
            break;
        case kMenuScreenOptions:
            if (Screens().screenOptions) Screens().screenOptions(processor, KeysOf(window), &window);
            break;
        case kMenuHighScores:
            MenuGames().highScores(processor, KeysOf(window));
            break;
        default:
            // Player-count ids map to counts: kMenuOnePlayer gives 1 and kMenuFourPlayers gives 4.
            if (p2 >= kMenuOnePlayer && p2 <= kMenuFourPlayers) StartGame(window, p2 - kMenuOnePlayer + 1);
            break;
    }
}
