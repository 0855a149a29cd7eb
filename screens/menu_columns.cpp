/*
 * Shows one menu column at a time. BuildColumn records the entries it is given in a
 * function-static vector, removes the controls of the previous column, and adds a TextButton per
 * entry. Each button carries a system.mes caption and the entry's id as its command. Each builder
 * passes a fixed list, except the player-count column, which depends on a count. ShowColumnAgain
 * replays the recorded list after the screen was cleared. BuildMainMenu also serves loads that
 * were requested while a game ran.
 */
#include "screens/menu_columns.h"

#include <utility>
#include <vector>

#include "campaign/in_game_menu.h"
#include "graphics/display.h"
#include "graphics/screen_surface.h"
#include "screens/main_menu.h"
#include "screens/screen_helpers.h"
#include "script/object_lifetime.h"
#include "script/processor.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/text_controls.h"
#include "ui/window_services.h"

namespace {

struct Entry {
    int32_t id;
    uint32_t caption;  // text of "system.mes"
};

// Buttons hang from width - 20, the first at y 15 and each next one 50 lower. The main column's
// seven entries reach y 15 + 6 * 50 = 315.
constexpr int32_t kRightMargin = 20;
constexpr int32_t kTop = 15;
constexpr int32_t kSpacing = 50;

std::vector<Entry>& ShownColumn() {
    static std::vector<Entry> shown;
    return shown;
}

void BuildColumn(DialogWindow& window, const std::vector<Entry>& entries) {
    // Recorded first, so ShowColumnAgain can rebuild this column even after ClearControls removed
    // its buttons.
    ShownColumn() = entries;
    Processor& processor = *window.GetProcessor();
    Font* font = NamedFont(processor, "BigMenu");
    const int32_t width = window.GetDisplay()->Surface()->Width();
    window.SetSkipDraw();
    // Every id from 40 to 99 is removed whether or not it is shown, while the backdrop's controls,
    // outside that range, stay.
    for (int32_t id = kFirstMenuId; id <= kLastMenuId; ++id) window.RemoveControl(id);
    int32_t y = kTop;
    for (const Entry& entry : entries) {
        MadeControl<> button =
            MakeControl(processor, "TextButton",
                        {static_cast<uint32_t>(width - kRightMargin), static_cast<uint32_t>(y),
                         SystemMessageAddress(processor, entry.caption), static_cast<uint32_t>(entry.id)});
        auto& text = StaticTextObject::Of(button.get());
        text.SetInt(kTextHorizontalAlign, 2);
        text.SetInt(kTextVerticalAlign, 0);
        text.SetFont(font);
        AddOwned(window, std::move(button));
        y += kSpacing;
    }
}

}  // namespace

void BuildMainMenu(DialogWindow& window) {
    BuildColumn(window, {{kMenuNewGame, 195},
                         {kMenuLoadGame, 196},
                         {kMenuHighScores, 521},
                         {kMenuDemo, 198},
                         {kMenuCredits, 197},
                         {kMenuOptions, 193},
                         {kMenuQuit, 192}});
    // A load asked for during a game is served once that game is over, which is when the menu
    // builds its main column again. The game loaded destroys the one before: given back at the next
    // turn.
    ReleaseLoop release;
    while (LoadRequested()) {
        release.Turn();
        // Cleared before the load, so a request made during the loaded game makes the loop run
        // again.
        SetLoadRequested(false);
        LoadChosenGame(window);
    }
}

void ShowNewGameMenu(DialogWindow& window) {
    BuildColumn(window, {{kMenuCampaign, 199}, {kMenuArcade, 300}, {kMenuScenario, 510}, {kMenuBack, 185}});
}

void ShowOptionsMenu(DialogWindow& window) {
    BuildColumn(window, {{kMenuInputSettings, 314}, {kMenuScreenOptions, 315}, {kMenuBack, 185}});
}

void ShowColumnAgain(DialogWindow& window) {
    // Copied, so BuildColumn walks its own list rather than the vector it assigns.
    const std::vector<Entry> entries = ShownColumn();
    BuildColumn(window, entries);
}

void ShowPlayerCountMenu(DialogWindow& window, int32_t players) {
    constexpr uint32_t kCaptions[] = {348, 349, 506, 507};
    // The one-player entry is always present. For players 3 the ids are 52, 53 and 54 with
    // captions 348, 349 and 506, then back. Any count below 2 gives just one player and back.
    std::vector<Entry> entries{{kMenuOnePlayer, kCaptions[0]}};
    for (int32_t n = 2; n <= 4 && n <= players; ++n)
        entries.push_back({kMenuOnePlayer + n - 1, kCaptions[n - 1]});
    entries.push_back({kMenuBack, 185});
    BuildColumn(window, entries);
}
