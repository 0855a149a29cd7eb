// Names kept with the keyboard: a key held from the flight types nothing into the name entry, Enter
// ends the typing on every screen with a field, the modifiers type with the keys they go with, and a
// player without a mouse keeps a name typed on the player screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_table.h"
#include "screens/all_items_shop.h"
#include "screens/high_scores.h"
#include "screens/player_screen.h"
#include "script/object_manager.h"
#include "shell/game_hooks.h"
#include "shell/input_device.h"
#include "tests/support/error_message.h"
#include "tests/support/game_harness.h"
#include "tests/support/keyboard_typing.h"
#include "tests/support/name_screens.h"
#include "tests/support/shop_scene.h"
#include "world/event_manager.h"
#include "world/player.h"

namespace {

constexpr DialogKeys kDemoKeys = {"DemoKeys", VK_SPACE, 'X', 'C'};

// A key the system repeats every 30 ms from the time given to the time it comes up, typing its
// character each time: held since before the time given.
void HoldWithRepeats(GameHarness& game, uint32_t from, uint32_t until, int32_t key, char c) {
    for (uint32_t t = from; t < until; t += 30)
        game.At(t, [&game, key, c] {
            game.PressKey(key);
            game.TypeChar(static_cast<uint8_t>(c));
        });
    game.At(until, [&game, key] { game.ReleaseKey(key); });
}

// A finished game whose pilot "Pilot", playing with the keys given, scored 300 into the scenario's
// empty table.
class NameEntry {
  public:
    explicit NameEntry(const DialogKeys& keys) {
        AddHighScoreScreens(game);
        game.Start();
        KeepArenaScenario(game);
        pilot = &AddTypist(game, "Pilot", keys);
        pilot->SetExperience(300);
    }

    // Ends the game as the flight does (HighScoreManager method 4); the name entered.
    std::string EnterScore() {
        EXPECT_EQ(ErrorMessage([&] { game.CallMethod(&HighScoreManager::OfGame(game.Cpu()), 4); }),
                  "no error");
        const HighScoreTable* table = HighScoreManager::OfGame(game.Cpu()).Find(String("Arena"));
        if (table == nullptr || table->Entries().size() != 1) return "(no entry)";
        return std::string(table->Entries()[0].name.View());
    }

    GameHarness game;
    PlayerObject* pilot = nullptr;
};

// Fire held as the flight ends: the name entry opens while the key is down and the system goes on
// repeating it; the name shows as given, and OK enters it.
TEST(NameEntryTest, AKeyHeldAsTheEntryOpensTypesNothingIntoIt) {
    for (const DialogKeys& keys : {kDemoKeys, DialogKeys{"FireOnT", 'T', 'X', 'C'}}) {
        SCOPED_TRACE(keys.name);
        NameEntry entry(keys);
        GameHarness& game = entry.game;
        const auto fire = static_cast<int32_t>(keys.primary);
        const char c = fire == VK_SPACE ? ' ' : 't';
        game.PressKey(fire);
        game.TypeChar(static_cast<uint8_t>(c));
        HoldWithRepeats(game, game.Now() + 30, game.Now() + 700, fire, c);
        ClickAt(game, game.Now() + 900, 320, 360);
        EscapeFrom(game, game.Now() + 1500);
        EXPECT_EQ(entry.EnterScore(), "Pilot");
    }
}

// A player without a mouse types the name and presses Enter: the entry ends with the name typed, as
// OK would.
TEST(NameEntryTest, EnterEntersTheNameTyped) {
    NameEntry entry(kDemoKeys);
    GameHarness& game = entry.game;
    entry.pilot->Input()->SetMouseEnabled(false);
    bool entryEnded = false;
    const uint32_t t = RestTypeAndLook(game, game.Now() + 300, 5, 5, "\b\b\b\b\bNox\r",
                                       [&](bool windowCameOrWent) { entryEnded = windowCameOrWent; });
    EscapeFrom(game, t);
    EXPECT_EQ(entry.EnterScore(), "Nox");
    EXPECT_TRUE(entryEnded) << "Enter left the name entry open";
}

// Shift types capitals: bound to the primary action, it does not press the OK under the pointer
// while a name is typed.
TEST(NameEntryTest, ShiftBoundToThePrimaryActionTypesCapitalsAndPressesNothing) {
    NameEntry entry({"ShiftPrimary", VK_SHIFT, 'X', 'C'});
    GameHarness& game = entry.game;
    uint32_t t = game.Now() + 300;
    game.At(t, [&] { game.MovePointer(320, 360); });
    t = TypeLikeAKeyboard(game, t + 100, "\b\b\b\b\b");
    game.At(t, [&] {
        game.SetButton(VK_LSHIFT, true);
        game.Host().App().InjectKeyDown(VK_SHIFT);
    });
    t = TypeLikeAKeyboard(game, t + 60, "N");
    game.At(t + 40, [&] { game.ReleaseKey(VK_LSHIFT); });
    t = TypeLikeAKeyboard(game, t + 100, "ox");
    ClickAt(game, t + 200, 320, 360);
    EscapeFrom(game, t + 800);
    EXPECT_EQ(entry.EnterScore(), "Nox");
}

// Two pilots on the player screen, whose device does not read the mouse: its pointer is moved by the
// keys of the direction actions (here put where they bring it).
class KeyboardPilotNameTest : public testing::Test {
  protected:
    KeyboardPilotNameTest() {
        AddPlayerScreen(game);
        game.Start();
        pilots = {&AddTypist(game, "Tera", kDemoKeys), &AddTypist(game, "Vola", kDemoKeys)};
        for (PlayerObject* pilot : pilots) pilot->Input()->SetMouseEnabled(false);
        game.Players().Seek(0);
        EventManager::RecordEventAll(game.Cpu(), String("HELP_PLAYERSCREEN_INFO"), 0, String(""), 0);
    }

    void PointerTo(uint32_t time, int32_t x, int32_t y) {
        game.At(time, [this, x, y] { pilots[0]->Input()->SetMousePosition(x, y); });
    }
    // The primary action's key, pressed for a frame.
    uint32_t Space(uint32_t time) { return TypeLikeAKeyboard(game, time, " "); }

    GameHarness game;
    std::vector<PlayerObject*> pilots;
};

// The name opened with two presses of the primary action, typed, ended with Enter; the primary
// action then presses the close button, which keeps it.
TEST_F(KeyboardPilotNameTest, ANameTypedWithoutAMouseIsKeptThroughTheCloseButton) {
    uint32_t t = game.Now() + 300;
    PointerTo(t, 627, 43);
    t = Space(t + 100);
    t = Space(t + 60 - kKeystrokeMs);
    t = TypeLikeAKeyboard(game, t + 300, "\b\b\b\bNox\r");
    PointerTo(t + 200, 12, 457);
    Space(t + 400);
    EscapeFrom(game, t + 1200);
    RunPlayerScreen(game, *pilots[0]->Input());
    EXPECT_EQ(std::string(pilots[1]->Name().View()), "Nox");
    EXPECT_EQ(std::string(pilots[0]->Name().View()), "Tera");
}

// A key held down (fire on T) while a name field opens with a double click: its repeats type
// nothing into the field; what is typed after it does.
TEST_F(KeyboardPilotNameTest, AKeyHeldAsAFieldOpensTypesNothingIntoIt) {
    for (PlayerObject* pilot : pilots) pilot->Input()->SetMouseEnabled(true);
    const uint32_t t0 = game.Now() + 300;
    game.At(t0, [this] {
        game.PressKey('T');
        game.TypeChar('t');
    });
    HoldWithRepeats(game, t0 + 30, t0 + 900, 'T', 't');
    DoubleClickAt(game, t0 + 200, 627, 43);
    const uint32_t t = TypeLikeAKeyboard(game, t0 + 1100, "\b\b\b\bNox");
    ClickAt(game, t + 200, 12, 457);
    EscapeFrom(game, t + 1000);
    RunPlayerScreen(game, *pilots[0]->Input());
    EXPECT_EQ(std::string(pilots[1]->Name().View()), "Nox");
}

// The all-items shop of the player set-up: a field opened with a double click takes typing until
// Enter ends it, and the shop opened next starts with the field as Enter left it.
TEST(KeyboardSetupFieldTest, EnterEndsTheTypingInTheAllItemsShop) {
    GameHarness game;
    AddPlayerSetup(game, kDemoKeys);
    game.Start();
    int32_t typing = -1;
    int32_t afterEnter = -1;
    uint32_t t = DoubleClickAt(game, game.Now() + 300, 612, 203);
    t = TypeLikeAKeyboard(game, t + 300, "\b\b\b\b\b\b\b\b\b\b\bVega");
    game.At(t + 100, [&] { typing = AllItemsShop::ActiveField(); });
    t = TypeLikeAKeyboard(game, t + 200, "\r");
    game.At(t + 200, [&] { afterEnter = AllItemsShop::ActiveField(); });
    ClickAt(game, t + 400, kShopButtonX, ShopButtonY(3));
    ClickAt(game, t + 1200, kNoX, kAnswerY);
    EscapeFrom(game, t + 2000);
    EXPECT_EQ(ErrorMessage([] { Hooks().newGameSetup(); }), "no error");
    EXPECT_EQ(typing, kStarSystemFieldId);
    EXPECT_EQ(afterEnter, 0);
}

}  // namespace
