// The help window: texts on F1 and from scripts, the tips switch and what it leaves recorded.
#include "campaign/help_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/engine_string.h"
#include "graphics/text_layout.h"
#include "platform/key_table.h"
#include "script/object_manager.h"
#include "shell/input_device.h"
#include "tests/support/error_message.h"
#include "tests/support/game_harness.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/window_services.h"
#include "world/event_manager.h"
#include "world/player.h"

namespace {

// Message number in Help.mes used for the window's F1 help, the button's help and the tips; the
// constructor stores "Help text" under it.
constexpr int32_t kHelpNumber = 5;
// Event name recorded on players while tips are off; Recorded checks for it on one player.
constexpr const char* kDontShow = "DONTSHOWTIPS";

class HelpSystemTest : public ::testing::Test {
  protected:
    HelpSystemTest() {
        // Entries 117 and 119 label the help's buttons; the width of 473's text sets where the
        // switch sits, so switchX depends on it.
        game.AddMessages(
            "system.mes",
            {{117, "OK"}, {119, "Cancel"}, {473, "T"}, {474, "SWITCHSWITCH"}, {475, "SWITCHSWITCH"}});
        game.AddPicture("Misc\\Up.dpf").AddPicture("Misc\\Down.dpf");
        game.AddMessages("Help.mes", {{kHelpNumber, "Help text"}});
        game.Start();
        // Two players, each with a mouse-enabled device, so the tests can check that the switch is
        // recorded for each of them and not just the first.
        for (int i = 0; i < 2; ++i) {
            auto* pilot = new PlayerObject(game.Class("Player"));
            auto device = std::make_unique<InputDevice>();
            device->SetMouseEnabled(true);
            pilot->SetInput(std::move(device));
            game.Players().AppendObject(pilot);
            pilots[i] = pilot;
        }
        // The help frame is 440 wide and one text line plus 70 high, centred on 640 x 480. For
        // example, a 16-pixel line gives frameHeight 86, frameX 100, frameY (480 - 86) / 2 = 197
        // and buttonY 197 + 86 - 12 = 271.
        const int32_t line = TextHeight(*game.FontNamed("HelpFont"), "Help text");
        frameHeight = line + 70;
        frameX = (640 - 440) / 2;
        frameY = (480 - frameHeight) / 2;
        buttonY = frameY + frameHeight - 12;
        // The switch follows its "T" label. With "T" 8 pixels wide and frameX 100, switchX is 100
        // + 8 + 20 + 25 = 153.
        switchX = frameX + TextWidth(*game.FontNamed("StaticText"), "T") + 20 + 25;
    }

    // A press and release of the first button at (x, y), from the time given on.
    void ClickAt(uint32_t time, int32_t x, int32_t y) {
        // The release comes 80 ms after the press. Callers space clicks 300 ms apart so that one
        // click's release never overlaps the next press.
        game.At(time, [this, x, y] {
            game.MovePointer(x, y);
            game.SetButton(VK_LBUTTON, true);
        });
        game.At(time + 80, [this] { game.SetButton(VK_LBUTTON, false); });
    }
    void ClickSwitch(uint32_t time) { ClickAt(time, switchX, buttonY); }
    // The OK button lies 25 pixels inside the frame's right edge, at x 515 for frameX 100.
    void ClickOk(uint32_t time) { ClickAt(time, frameX + 440 - 25, buttonY); }
    // The window has help for F1 and a button at (100, 100) with help; the device's actions 0-6 are
    // the four directions, primary, secondary (X) and close (C).
    void AddHelp(DialogWindow& window, InputDevice& device) {
        window.SetHelp(kHelpNumber, String("Help.mes"));
        ControlObject& button =
            NewControlByName(game.Cpu(), "TextButton", {100, 100, game.Text("Button"), 7});
        button.SetHelpText("Help.mes", kHelpNumber);
        window.AddControl(&button, kListOwned);
        device.SetMouseEnabled(true);
        device.Actions().SetCodes({VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'Z', 'X', 'C'});
    }
    bool Recorded(int i) { return EventManager::HasEvent(pilots[i], String(kDontShow)); }
    void Show(uint32_t flags, DialogWindow* over = nullptr) {
        // No parent window by default. The call blocks until the help is closed, so clicks must be
        // scheduled before it.
        HelpSystem::ShowTips(game.Cpu(), over, "Help.mes", kHelpNumber, flags);
    }

    GameHarness game;
    PlayerObject* pilots[2] = {};
    int32_t frameHeight = 0, frameX = 0, frameY = 0, buttonY = 0, switchX = 0;
};

TEST_F(HelpSystemTest, TheSwitchIsRecordedForEveryPlayerOnClosing) {
    struct Case {
        int switchClicks;
        bool recordedAfter;
    };
    // The cases share one fixture, so each starts from what the one before recorded. One click
    // turns tips off; no click keeps them off; one more click turns them on again; two clicks turn
    // them off and back on.
    const Case cases[] = {{1, true}, {0, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        const uint32_t start = game.Now();
        // Switch clicks start 200 ms after now and come 300 ms apart, and OK follows 300 ms after
        // the last one. Two clicks, for example, fall at 200 and 500 and OK at 800.
        for (int k = 0; k < c.switchClicks; ++k) ClickSwitch(start + 200 + 300 * k);
        ClickOk(start + 200 + 300 * c.switchClicks);
        Show(0);
        EXPECT_EQ(Recorded(0), c.recordedAfter) << c.switchClicks;
        EXPECT_EQ(Recorded(1), c.recordedAfter) << c.switchClicks;
        // The global tips state follows what closing the help recorded.
        EXPECT_EQ(HelpSystem::TipsEnabled(), !c.recordedAfter);
    }
}

TEST_F(HelpSystemTest, ATipIsLeftOutWhileTipsAreOffAndHelpIsNot) {
    // Tips are switched off for all players before the tip is asked for.
    EventManager::RecordEventAll(game.Cpu(), String(kDontShow), 0, String(""), 1);
    const uint32_t before = game.Now();
    // With tips off, a tip returns at once without opening a window, so no time passes.
    Show(kHelpIsTip);  // no window: nothing would close it
    EXPECT_EQ(game.Now(), before);

    ClickOk(before + 200);
    // Flags 0 shows the help even with tips off. OK without touching the switch leaves the record
    // in place.
    Show(0);
    EXPECT_GT(game.Now(), before);
    EXPECT_TRUE(Recorded(0));
    EXPECT_FALSE(HelpSystem::TipsEnabled());
}

// F1 in a native window, or the second button over one of its controls, shows the help over that
// window (which the help window draws behind it) and runs it with the window's device.
TEST_F(HelpSystemTest, HelpAskedInANativeWindowShowsOverIt) {
    enum class Ask { kF1, kSecondButton, kSecondAction };
    for (const Ask ask : {Ask::kF1, Ask::kSecondButton, Ask::kSecondAction}) {
        SCOPED_TRACE(static_cast<int>(ask));
        DialogWindow window(&game.Cpu(), &game.Screen(), EngineCursor(game.Cpu()));
        InputDevice device;
        AddHelp(window, device);
        bool overWindow = false;
        bool helpClosed = false;
        const uint32_t start = game.Now();
        // The clicks are scheduled from the window's start event, so they arrive while the help
        // runs nested inside this window's loop.
        window.SetCallback([&](DialogWindow& w, int32_t event, int32_t, int32_t) {
            if (event == kEventStart) {
                const uint32_t t = game.Now();
                if (ask == Ask::kF1) {
                    game.PressKey(VK_F1);
                    game.ReleaseKey(VK_F1);
                } else {
                    // (102, 102) lies on the button placed at (100, 100), so the second button or
                    // the secondary action asks for that button's help.
                    game.MovePointer(102, 102);
                    const int32_t key = ask == Ask::kSecondButton ? VK_RBUTTON : 'X';
                    game.At(t + 60, [this, key] {
                        if (key == VK_RBUTTON)
                            game.SetButton(VK_RBUTTON, true);
                        else
                            game.PressKey(key);
                    });
                    game.At(t + 140, [this, key] {
                        if (key == VK_RBUTTON)
                            game.SetButton(VK_RBUTTON, false);
                        else
                            game.ReleaseKey(key);
                    });
                }
                // 300 ms in, the help should be open as a child of the window.
                game.At(t + 300, [&] { overWindow = window.ChildOpen(); });
                // Clicking the switch makes closing record the event; Recorded then shows that the
                // help both ran and was closed.
                ClickSwitch(t + 400);
                ClickOk(t + 700);
            }
            // The first frame drawn after 1200 ms ends the window with result 1.
            if (event == kEventAfterDraw && game.Now() > start + 1200) {
                helpClosed = Recorded(0);
                w.SetResult(1);
            }
        });
        window.Run(device);
        EXPECT_TRUE(overWindow);
        EXPECT_TRUE(helpClosed);  // the help ran, and was closed, between two frames of the window
        // Removing the record lets the next ask start with tips on again.
        EventManager::RemoveEventAll(game.Cpu(), String(kDontShow));
    }
}

// Whichever way the help opens and whichever way it is closed, what closed it does not reach the
// window under it: the close key, Escape and the click on the help's button end the help only.
TEST_F(HelpSystemTest, WhatClosesTheHelpDoesNotReachTheWindowUnderIt) {
    enum class Ask { kF1, kSecondButton };
    enum class Close { kCloseKey, kEscape, kButton };
    struct Case {
        Ask ask;
        Close close;
    };
    std::vector<Case> cases;
    for (Ask ask : {Ask::kF1, Ask::kSecondButton})
        for (Close close : {Close::kCloseKey, Close::kEscape, Close::kButton}) cases.push_back({ask, close});
    for (const Case& c : cases) {
        // The trace reads as ask times 10 plus close; the second button closed with Escape, for
        // example, gives 11.
        SCOPED_TRACE(static_cast<int>(c.ask) * 10 + static_cast<int>(c.close));
        DialogWindow window(&game.Cpu(), &game.Screen(), EngineCursor(game.Cpu()));
        InputDevice device;
        AddHelp(window, device);
        int closeRequests = 0;
        int clicks = 0;
        bool helpOpen = false;
        const uint32_t start = game.Now();
        window.SetCallback([&](DialogWindow& w, int32_t event, int32_t, int32_t) {
            // Close requests and primary clicks that reach this window are counted; the test
            // expects neither.
            if (event == kEventClose) ++closeRequests;
            if (event == kEventPrimary) ++clicks;
            if (event == kEventStart) {
                const uint32_t t = game.Now();
                game.MovePointer(102, 102);
                if (c.ask == Ask::kF1) {
                    game.PressKey(VK_F1);
                    game.ReleaseKey(VK_F1);
                } else {
                    game.At(t + 60, [this] { game.SetButton(VK_RBUTTON, true); });
                    game.At(t + 140, [this] { game.SetButton(VK_RBUTTON, false); });
                }
                game.At(t + 300, [&] { helpOpen = window.ChildOpen(); });
                if (c.close == Close::kButton) {
                    ClickOk(t + 400);
                } else {
                    // As the window delivers it: the key, then its character.
                    const int32_t key = c.close == Close::kCloseKey ? 'C' : VK_ESCAPE;
                    // 'c' is the character typed with the close key C, and 27 is the ASCII
                    // character of Escape.
                    const uint8_t typed = c.close == Close::kCloseKey ? 'c' : 27;
                    game.At(t + 400, [this, key, typed] {
                        game.PressKey(key);
                        game.TypeChar(typed);
                    });
                    game.At(t + 480, [this, key] { game.ReleaseKey(key); });
                }
            }
            if (event == kEventAfterDraw && game.Now() > start + 1200) w.SetResult(1);
        });
        // Result 1 shows the window ended through its own after-draw step, not through what closed
        // the help.
        EXPECT_EQ(window.Run(device), 1);
        EXPECT_TRUE(helpOpen);
        EXPECT_EQ(closeRequests, 0);
        EXPECT_EQ(clicks, 0);
    }
}

TEST_F(HelpSystemTest, AMissingMessageShowsNoWindow) {
    const uint32_t before = game.Now();
    // Message 99 does not exist in Help.mes, so an engine error is raised and no window runs.
    EXPECT_EQ(ErrorMessage([&] { HelpSystem::ShowTips(game.Cpu(), nullptr, "Help.mes", 99, 0); }),
              "Message #99 not found in Help.mes");
    EXPECT_EQ(game.Now(), before);
}

TEST_F(HelpSystemTest, ScriptsAskThroughNativesFourAndFive) {
    GameObject help = game.New("HelpSystem");
    EventManager::RecordEventAll(game.Cpu(), String(kDontShow), 0, String(""), 1);
    const uint32_t before = game.Now();
    // With tips recorded off, method 5 returns at once, as a tip does.
    game.CallMethod(help.get(), 5, {0, game.Text("Help.mes"), kHelpNumber});
    EXPECT_EQ(game.Now(), before);
    // These clicks are scheduled before method 4 is called; method 4 shows the help even with tips
    // off, and the switch click turns tips back on for both players.
    ClickSwitch(before + 200);
    ClickOk(before + 500);
    game.CallMethod(help.get(), 4, {0, game.Text("Help.mes"), kHelpNumber});
    EXPECT_FALSE(Recorded(0));
    EXPECT_TRUE(HelpSystem::TipsEnabled());
}

}  // namespace
