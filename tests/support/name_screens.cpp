/*
 * Fills a GameHarness with the pictures, fonts and message texts that the high-score name entry
 * and the player screen read. It also registers an "Arena" scenario class, adds the player
 * set-up's entries, and appends pilots whose keyboard devices use a given dialog key set.
 * RunPlayerScreen opens the player screen from inside a caller window's start event.
 */
#include "tests/support/name_screens.h"

#include <memory>

#include "screens/player_screen.h"
#include "script/object_manager.h"
#include "shell/game_ids.h"
#include "shell/input_device.h"
#include "tests/support/game_harness.h"
#include "tests/support/keyboard_typing.h"
#include "tests/support/shop_scene.h"
#include "tools/content/player_file.h"
#include "ui/dialog_window.h"
#include "ui/window_services.h"
#include "world/player.h"
#include "world/player_config.h"

void AddHighScoreScreens(GameHarness& game) {
    // The horn picture has two frames; the other pictures have the default frame count.
    game.AddPicture("Misc\\Horn.dpf", {.frames = 2});
    for (const char* picture : {"Misc\\SchemaLine.dpf", "Misc\\Up.dpf", "Misc\\Down.dpf"})
        game.AddPicture(picture);
    game.AddFont("EventsList").AddFont("BigMenu");
    game.AddMessages("system.mes", {{117, "OK"}, {119, "Cancel"}, {520, "Name?"}, {521, "Best"}});
    // "Arena" derives from GTTClass and overrides virtual slot 3 with PushTextWords("Arena").
    game.AddClass({.name = "Arena", .base = "GTTClass", .virtuals = {{3, PushTextWords("Arena")}}});
}

void KeepArenaScenario(GameHarness& game) {
    // A new "Arena" object is kept under kScenarioId.
    game.Keep(kScenarioId, game.New("Arena"));
}

void AddPlayerScreen(GameHarness& game) {
    for (const char* picture : {"Misc\\SchemaLine.dpf", "Misc\\Up.dpf", "Misc\\Down.dpf"})
        game.AddPicture(picture);
    game.AddFont("EventsList");
    game.AddMessages("system.mes", {{102, "Close"},
                                    {380, "Info"},
                                    {381, "Quests"},
                                    {382, "Deeds"},
                                    {383, "Feats"},
                                    {384, "Skills"},
                                    {390, "Money"},
                                    {310, "cr"},
                                    {411, "Experience"},
                                    {410, "Next"},
                                    {480, "Level"}});
}

void RunPlayerScreen(GameHarness& game, InputDevice& input) {
    // The caller has the game's CPU, screen and engine cursor. Only the start event does anything:
    // it shows the player screen over the caller and then sets the caller's result to 0.
    DialogWindow caller(&game.Cpu(), &game.Screen(), EngineCursor(game.Cpu()));
    caller.SetCallback([](DialogWindow& w, int32_t event, int32_t, int32_t) {
        if (event != kEventStart) return;
        ShowPlayerScreen(w);
        w.SetResult(0);
    });
    caller.Run(input);
}

void AddPlayerSetup(GameHarness& game, const DialogKeys& keys) {
    // The pilot is stored into "DefPlCfg.PCFG" through StoredBytes under the name "Ann.stored".
    PlayerConfig pilot;
    pilot.SetName("Ann");
    pilot.SetFields(10, 0, 1, 0);
    AddShopContent(game);
    game.AddEntry("AllItems.lst", kBatteryClass);
    game.AddEntry("DefPlCfg.PCFG", StoredBytes(pilot, "Ann.stored"));
    game.AddEntry("Keys.INPD", DialogKeysFile(keys));
}

PlayerObject& AddTypist(GameHarness& game, const std::string& name, const DialogKeys& keys) {
    // Allocated with new and handed to the player list by AppendObject; nothing here deletes it.
    auto* pilot = new PlayerObject(game.Class("Player"));
    pilot->SetInput(std::make_unique<InputDevice>());
    BindDialogKeys(*pilot->Input(), keys);
    pilot->SetName(String(name.c_str()));
    game.Players().AppendObject(pilot);
    return *pilot;
}
