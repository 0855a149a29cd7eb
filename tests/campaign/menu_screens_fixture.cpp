/*
 * Builds a running test game for the menu screens. It registers the pictures, the font and the
 * numbered system messages, adds the save classes and starts the game. It then appends one player
 * whose input device has the mouse on, and resets the selected and first visible save slot to
 * zero. ClickAt and TypeAt schedule input at given times on the harness clock. The destructor
 * empties the save slots and clears the load request, so each test starts without saves listed or
 * a load pending.
 */
#include "tests/campaign/menu_screens_fixture.h"

#include <memory>

#include "campaign/in_game_menu.h"
#include "campaign/save_slots.h"
#include "platform/key_table.h"
#include "script/object_manager.h"
#include "shell/input_device.h"
#include "tests/support/save_fixture.h"
#include "world/player.h"

MenuScreensTest::MenuScreensTest() {
    for (const char* picture :
         {"Misc\\SaveDisk.dpf", "Misc\\SchemaLine.dpf", "Misc\\Up.dpf", "Misc\\Down.dpf", "Misc\\Stars.dpf"})
        game.AddPicture(picture);
    game.AddFont("BigMenu");
    game.AddMessages("system.mes", {{117, "OK"},
                                    {119, "Cancel"},
                                    {120, "Yes"},
                                    {121, "No"},
                                    {185, "Back"},
                                    {191, "Save"},
                                    {192, "Leave"},
                                    {193, "Settings"},
                                    {196, "Load"},
                                    {311, "Scenario"},
                                    {312, "System"},
                                    {313, "Planet"},
                                    {314, "Keys"},
                                    {315, "Screen"},
                                    {342, "Leave?"},
                                    {344, "Over?"},
                                    {495, "Date"},
                                    {505, "Pilot"},
                                    {510, "Scenarios"}});
    // A scenario that starts, for the saves the screens load.
    AddSaveClasses(game);
    game.Start();
    // Created after Start so the Player class is available; Device() dereferences the input set
    // just below, so this player must keep it.
    pilot = new PlayerObject(game.Class("Player"));
    auto device = std::make_unique<InputDevice>();
    device->SetMouseEnabled(true);
    pilot->SetInput(std::move(device));
    game.Players().AppendObject(pilot);
    // The slot indexes are shared state reached by reference; zeroing them keeps one test's
    // selection or scroll from carrying into the next.
    SelectedSlot() = 0;
    FirstVisibleSlot() = 0;
}

MenuScreensTest::~MenuScreensTest() {
    SaveSlots().Clear();
    SetLoadRequested(false);
}

void MenuScreensTest::ClickAt(uint32_t time, int32_t x, int32_t y) {
    game.At(time, [this, x, y] {
        game.MovePointer(x, y);
        game.SetButton(VK_LBUTTON, true);
    });
    // The button goes up 80 after it went down, so one click is two scheduled events; tests space
    // clicks 200 or more apart so a press never lands before the previous release.
    game.At(time + 80, [this] { game.SetButton(VK_LBUTTON, false); });
}

void MenuScreensTest::TypeAt(uint32_t time, const std::string& text) {
    game.At(time, [this, text] {
        // Each char goes through uint8_t, so bytes above 127 arrive as 128 to 255 and not as
        // negative values.
        for (char c : text) game.TypeChar(static_cast<uint8_t>(c));
    });
}

InputDevice& MenuScreensTest::Device() {
    return *pilot->Input();
}
