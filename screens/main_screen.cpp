/*
 * Builds and runs the main screen's window. MainScreen makes a DialogWindow with MenuHandler as
 * its callback, clears the menu state, lays out the backdrop and the main column, runs the window
 * and then closes it. BuildBackdrop stores the surface size it laid out for in a file-level value.
 * FollowWindowSize compares that value with the current surface and, on a change, lays out the
 * backdrop again and rebuilds the last column. ForgetMainScreenSize clears the value, so
 * FollowWindowSize does nothing until the next build.
 */
#include "screens/main_screen.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/script_memory.h"
#include "foundation/version_block.h"
#include "foundation/word.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/screen_surface.h"
#include "graphics/text_layout.h"
#include "screens/main_menu.h"
#include "screens/menu_columns.h"
#include "screens/screen_helpers.h"
#include "screens/screen_options.h"
#include "script/message_manager.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "shell/game_globals.h"
#include "shell/game_ids.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/text_controls.h"
#include "ui/window_services.h"
#include "world/world_picture.h"

namespace {

// Distance between the corner labels and the surface's right and bottom edges, and its left edge.
constexpr int32_t kEdge = 5;
constexpr uint32_t kStars = 200;

// The surface's size the screen was laid out for; 0 x 0 when none was.
WindowSize laidOutFor;

// With no surface this gives 0 x 0, the same value laidOutFor holds when nothing was laid out.
WindowSize SurfaceSize(const DialogWindow& window) {
    const ScreenSurface* surface = window.GetDisplay()->Surface();
    return surface != nullptr ? WindowSize{surface->Width(), surface->Height()} : WindowSize{};
}

// A label in the "Copyright" font anchored by its lower corner. The label keeps a copy of the text.
void AddLabel(DialogWindow& window, Font* font, int32_t x, int32_t y, std::string_view text, int32_t across) {
    MadeControl<StaticTextObject> shown = NewTextControl(*window.GetProcessor(), "StaticText", x, y, text, 0);
    // across is 0 for the left corner's label and 2 for the right corner's, so x marks the edge
    // that touches the corner.
    shown->SetInt(kTextHorizontalAlign, across);
    shown->SetInt(kTextVerticalAlign, 2);
    shown->SetFont(font);
    AddOwned(window, std::move(shown));
}

}  // namespace

String FormatVersion(const VersionWords& version) {
    // Three integers, a letter and the separators fit well within 64 characters.
    char text[64];
    if (version.build != 0)
        std::snprintf(text, sizeof text, "%i.%02i.%02i%c", version.major, version.minor, version.build,
                      static_cast<char>(version.letter));
    else
        std::snprintf(text, sizeof text, "%i.%02i%c", version.major, version.minor,
                      static_cast<char>(version.letter));
    return String(text);
}

int32_t VersionNumber(const VersionWords& version) {
    // For example 1.11.03 gives 1 * 10000 + 11 * 100 + 3 = 11103.
    return version.major * 10000 + version.minor * 100 + version.build;
}

namespace {

// Everything but the menu column.
void BuildBackdrop(DialogWindow& window) {
    Processor& processor = *window.GetProcessor();
    // Needs a surface: it is dereferenced without a null check.
    const ScreenSurface& surface = *window.GetDisplay()->Surface();
    const int32_t width = surface.Width();
    const int32_t height = surface.Height();
    // Loaded now, so that a missing menu font fails before anything is shown.
    NamedFont(processor, "BigMenu");
    Font* small = NamedFont(processor, "Copyright");

    AddOwned(window, MakeControl(processor, "HeavenControl", {kStars, 0}));
    const uint32_t ship = CachedPictureAddress(processor, "Misc\\MainShip.dpf");
    // The ship sits at the surface's centre: on 640 x 480 that is 320, 240.
    AddOwned(window, MakeControl(processor, "Control", {ship, Word(width / 2), Word(height / 2), 0}));

    auto* messages = dynamic_cast<MessageManager*>(processor.Objects().GetObject(kMessageManagerId));
    if (messages == nullptr) ThrowFatal("No message manager (object %u)", kMessageManagerId);
    AddLabel(window, small, kEdge, height - kEdge, messages->GetMessage(String("Copyright.mes"), 1), 0);

    const VersionWords program = ProgramVersion().Words();
    const VersionWords data = DataVersion().Words();
    AddLabel(window, small, width - kEdge, height - kEdge, FormatVersion(program).View(), 2);
    // The data version is shown only when its number differs, so a difference in the letter alone
    // shows nothing. It goes one line gap plus the height of "A" above the program version.
    if (VersionNumber(data) != VersionNumber(program)) {
        const int32_t lineAbove = static_cast<int32_t>(small->LineGap()) + TextHeight(*small, "A");
        AddLabel(window, small, width - kEdge, height - lineAbove - kEdge, FormatVersion(data).View(), 2);
    }
    // Set last, so a build that throws early keeps the size from before.
    laidOutFor = {width, height};
}

}  // namespace

void BuildMainScreen(DialogWindow& window) {
    BuildBackdrop(window);
    BuildMainMenu(window);
}

void FollowWindowSize(DialogWindow& window) {
    if (laidOutFor == WindowSize{}) return;
    // Runs whenever the display reports a change behind the window, even if the size stayed the
    // same.
    if (window.GetDisplay()->BehindWindow()) RebuildGameScreen(*window.GetProcessor());
    if (SurfaceSize(window) == laidOutFor) return;
    // Clearing also removes the menu column, so ShowColumnAgain rebuilds it from the entries it
    // last recorded.
    window.ClearControls();
    BuildBackdrop(window);
    ShowColumnAgain(window);
}

void ForgetMainScreenSize() {
    laidOutFor = WindowSize{};
}

void MainScreen() {
    Processor* processor = Game().processor;
    if (processor == nullptr) ThrowFatal("The main screen needs a started game");
    auto window = std::make_unique<DialogWindow>(processor, &GameDisplay(), EngineCursor(*processor));
    window->SetCallback(MenuHandler);
    // Reset before building, so the idle count and the new-game choice of an earlier main screen
    // do not carry over.
    ResetMenuState();
    BuildMainScreen(*window);
    window->Run(GameKeys());
    // Closed here rather than by the destructor, so that errors of script destructors are heard.
    window->Close();
}
