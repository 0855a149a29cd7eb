/*
 * Shows the high-score screens. A chooser lists the manager's tables as paged text buttons with up
 * and down arrows, wheel scrolling and Enter or Escape for OK or Cancel. A list page shows one
 * table's lines in a list box, and a name entry edits a script-memory buffer through an Edit
 * control. The chooser's state (rows, firstRow, selectedRow) lives on the HighScoreManager. Every
 * event that changes it rebuilds the whole page through BuildHighScoreChooserPage, which clamps
 * firstRow again. ShowHighScoreMenu alternates chooser and list page until one is left without OK.
 */
#include "screens/high_score_window.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "campaign/save_screens.h"
#include "foundation/exceptions.h"
#include "foundation/script_memory.h"
#include "foundation/word.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/screen_surface.h"
#include "platform/key_table.h"
#include "screens/full_screen.h"
#include "screens/high_scores.h"
#include "screens/screen_helpers.h"
#include "script/object_lifetime.h"
#include "script/processor.h"
#include "shell/input_queue.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/list_box.h"
#include "ui/list_frame.h"
#include "ui/text_controls.h"
#include "ui/ui_objects.h"
#include "ui/visual.h"
#include "ui/window_frame.h"
#include "ui/window_services.h"

namespace {

constexpr uint32_t kListTitle = 521;
constexpr uint32_t kNamePrompt = 520;
constexpr uint32_t kOkText = 117;
// Chooser rows are placed at y 90, 120, 150 and so on.
constexpr int32_t kFirstRowY = 90;
constexpr int32_t kRowGap = 30;

struct ScreenSize {
    int32_t w = 0;
    int32_t h = 0;
};

ScreenSize SizeOf(const DialogWindow& window) {
    // The context text names this window in ScreenOf's error.
    const ScreenSurface& surface = ScreenOf(window, "the high-score window");
    return {surface.Width(), surface.Height()};
}

// The star field and the six horns, three on each side.
void Background(DialogWindow& window) {
    Processor& processor = *window.GetProcessor();
    HeavenPanel(window);
    const uint32_t horn = ScreenPicture(processor, "Misc\\Horn.dpf")->Address();
    const int32_t w = SizeOf(window).w;
    for (int32_t frame = 0; frame < 2; ++frame) {
        for (int32_t y = 200; y <= 400; y += 100) {
            // Frame 0 puts the horns at x = 0 and frame 1 at the screen width; each frame places
            // three horns, at y 200, 300 and 400. The right-hand horns get phase 100, the
            // left-hand ones phase 0.
            MadeControl<> part = MakeControl(processor, "Control", {horn, Word(frame * w), Word(y), 0});
            part->SetInt(kVisualPhase, frame * 100);
            AddOwned(window, std::move(part));
        }
    }
}

void ListFrame(DialogWindow& window) {
    Processor& processor = *window.GetProcessor();
    // Shared by both pages: every build starts from an empty window, then adds the background and
    // the titled frame.
    window.SetSkipDraw();
    window.ClearControls();
    Background(window);
    const String title = SystemMessage(processor, kListTitle);
    SchemaLineList(window, title.View());
}

ControlObject& CentredText(DialogWindow& window, const char* cls, int32_t x, int32_t y, std::string_view text,
                           int32_t id, const char* font) {
    Processor& processor = *window.GetProcessor();
    MadeControl<StaticTextObject> label = NewTextControl(processor, cls, x, y, text, id);
    label->SetInt(kTextHorizontalAlign, 1);
    label->SetInt(kTextVerticalAlign, 1);
    label->SetFont(NamedFont(processor, font));
    return AddOwned(window, std::move(label));
}

void BuildListPage(DialogWindow& window, const HighScoreTable* table) {
    Processor& processor = *window.GetProcessor();
    ListFrame(window);
    const ScreenSize size = SizeOf(window);
    MadeControl<> made =
        MakeControl(processor, "ListBox", {20, 100, Word(size.w - 40), Word(size.h - 150), 0});
    ListBoxObject& list = ListBoxObject::Of(made.get());
    list.SetInt(kListFirstScriptInt, static_cast<int32_t>(NamedFont(processor, "EventsList")->Address()));
    list.SetInt(kListSecondScriptInt, 1);
    AddOwned(window, std::move(made));
    // A key with no table (Find gave null) leaves an empty list box.
    if (table == nullptr) return;
    // Adding a line runs the row classes' code, which may delete the list box: no line goes into a
    // box that is gone. The lines are made first, as that code may change the table too.
    std::vector<String> lines;
    for (const HighScoreEntry& entry : table->Entries()) lines.push_back(HighScoreLine(entry));
    for (const String& line : lines) {
        if (!list.Alive()) return;
        list.AddLine(line.View());
    }
}

int64_t RowCount(const HighScoreManager& manager) {
    return static_cast<int64_t>(manager.rows.size());
}

// The chooser row of a command id, or -1 when the id names none.
int64_t RowOf(const HighScoreManager& manager, int32_t id) {
    // Widened to 64 bits so that subtracting the base cannot overflow. For example,
    // kFirstHighScoreChoiceId + 2 gives row 2 when there are at least three rows, and -1
    // otherwise.
    const int64_t row = int64_t{id} - kFirstHighScoreChoiceId;
    return row >= 0 && row < RowCount(manager) ? row : -1;
}

int32_t LastFirstRow(const HighScoreManager& manager) {
    // The highest firstRow that still fills a page, never below 0. With 12 rows and 8 rows per
    // page it is 4; with 5 rows it is 0.
    return static_cast<int32_t>(std::clamp<int64_t>(RowCount(manager) - kHighScoreRowsPerPage, 0, INT32_MAX));
}

void Scroll(HighScoreManager& manager, DialogWindow& window, int32_t command) {
    // Only called for the up and down ids: down moves one row forward, anything else one row back,
    // clamped to the valid range.
    const int64_t step = command == kHighScoreDownId ? 1 : -1;
    manager.firstRow =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{manager.firstRow} + step, 0, LastFirstRow(manager)));
    BuildHighScoreChooserPage(window, manager);
}

}  // namespace

String HighScoreLine(const HighScoreEntry& entry) {
    // The name of a new entry is wrapped in "$n" and "$h". Dots, the score and a closing "$h"
    // follow.
    String line = entry.isNew ? String("$n") + entry.name + "$h" : entry.name;
    line += " .................. $h";
    line += String(entry.score);
    line += "$h";
    return line;
}

void BuildHighScoreChooserPage(DialogWindow& window, HighScoreManager& manager) {
    Processor& processor = *window.GetProcessor();
    ListFrame(window);
    const ScreenSize size = SizeOf(window);
    // Rows may have changed or the wheel may have overshot, so firstRow is brought back into range
    // before it is used.
    manager.firstRow = std::clamp(manager.firstRow, 0, LastFirstRow(manager));
    const int64_t first = manager.firstRow;
    int64_t k = 0;
    for (; k < kHighScoreRowsPerPage && first + k < RowCount(manager); ++k) {
        const int64_t row = first + k;
        const int64_t id = kFirstHighScoreChoiceId + row;
        // A row whose id would not fit an int32 ends the page early.
        if (id > INT32_MAX) break;
        const HighScoreChoice& choice = manager.rows[static_cast<size_t>(row)];
        ControlObject& button =
            CentredText(window, "TextButton", size.w / 2, kFirstRowY + kRowGap * static_cast<int32_t>(k),
                        choice.title.View(), static_cast<int32_t>(id), "BigMenu");
        // The selected row gets colour entry 3.
        if (row == manager.selectedRow)
            button.SetInt(kTextColour, static_cast<int32_t>(ColourEntryAddress(&button, 3)));
    }
    // The up arrow appears only when rows lie above the page. Its last argument is the command id
    // its click sends.
    if (first > 0)
        AddOwned(window, MakeControl(processor, "Control",
                                     {ScreenPicture(processor, "Misc\\Up.dpf")->Address(), Word(size.w - 20),
                                      Word(kFirstRowY), Word(kHighScoreUpId)}));
    // The down arrow appears when rows remain past the last one shown; it is placed on the page's
    // bottom row line.
    if (first + k < RowCount(manager))
        AddOwned(
            window,
            MakeControl(processor, "Control",
                        {ScreenPicture(processor, "Misc\\Down.dpf")->Address(), Word(size.w - 20),
                         Word(kFirstRowY + kRowGap * (kHighScoreRowsPerPage - 1)), Word(kHighScoreDownId)}));
}

void HighScoreChooserEvent(HighScoreManager& manager, DialogWindow& window, int32_t event, int32_t value,
                           int32_t command) {
    switch (event) {
        case kEventPrimary:
        case kEventDoubleClick: {
            const int64_t row = RowOf(manager, command);
            // A click on a row selects it and rebuilds the page; a double click also closes the
            // window with result 1.
            if (row >= 0) {
                manager.selectedRow = static_cast<int32_t>(row);
                if (event == kEventDoubleClick) {
                    window.SetResult(1);
                    return;
                }
                BuildHighScoreChooserPage(window, manager);
            } else if (command == kHighScoreUpId || command == kHighScoreDownId) {
                Scroll(manager, window, command);
            } else if (event == kEventPrimary && command == kFrameCancelId) {
                window.SetResult(0);
            } else if (event == kEventPrimary && command == kFrameOkId) {
                window.SetResult(1);
            }
            return;
        }
        case kEventCharacter:
            // Enter and Escape are posted as primary clicks on OK and Cancel, so they take the
            // branch above.
            if (value == VK_RETURN) window.PostMessage(kEventPrimary, 0, kFrameOkId);
            if (value == VK_ESCAPE) window.PostMessage(kEventPrimary, 0, kFrameCancelId);
            if (value == -1) KeyQueue().ReadInt();
            return;
        case kEventWheel:
            // The current first row (negative taken as 0), the wheel value and the row count
            // (capped to UINT32_MAX) give the new first row, capped to INT32_MAX. The rebuild then
            // clamps it again.
            manager.firstRow = static_cast<int32_t>(std::min<uint32_t>(
                WheelFirstRow(static_cast<uint32_t>(std::max(manager.firstRow, 0)), value,
                              static_cast<uint32_t>(std::min<int64_t>(RowCount(manager), UINT32_MAX))),
                INT32_MAX));
            BuildHighScoreChooserPage(window, manager);
            return;
        case kEventClose:
            window.SetResult(0);
            return;
        default:
            return;
    }
}

String ChooseHighScoreTable(HighScoreManager& manager, InputDevice& input) {
    Processor& processor = manager.GetProcessor();
    auto window =
        MakeListScreen(processor, [&manager](DialogWindow& w, int32_t event, int32_t value, int32_t command) {
            HighScoreChooserEvent(manager, w, event, value, command);
        });
    // Rows are refilled from the manager's tables on each call, and the selection starts at the
    // first row.
    manager.rows.clear();
    for (const HighScoreTable* table : manager.Tables()) manager.rows.push_back({table->key, table->title});
    manager.selectedRow = 0;
    BuildHighScoreChooserPage(*window, manager);
    const int32_t result = RunListScreen(*window, input);
    const int64_t selected = manager.selectedRow;
    // An empty key means nothing was chosen: any result but 1, or a selection outside the rows.
    if (result != 1 || selected < 0 || selected >= RowCount(manager)) return String("");
    return manager.rows[static_cast<size_t>(selected)].key;
}

int32_t ShowHighScoreMenu(HighScoreManager& manager, InputDevice& input, const String* key) {
    Processor& processor = manager.GetProcessor();
    String current = key != nullptr ? *key : String("");
    // Given a key, the first round shows that table without the chooser; every later round starts
    // with the chooser.
    bool choose = key == nullptr;
    // Each round makes its windows anew and destroys them: given back at the next turn.
    ReleaseLoop release;
    for (;;) {
        release.Turn();
        if (choose) {
            current = ChooseHighScoreTable(manager, input);
            // Leaving the chooser without a choice ends the menu; every exit returns 0.
            if (current.Empty()) return 0;
        }
        auto window = MakeListScreen(processor, DialogWindow::FrameCallback);
        BuildListPage(*window, manager.Find(current));
        if (RunListScreen(*window, input) != 1) return 0;
        // OK on the list page leads back to the chooser for another table.
        choose = true;
    }
}

void ShowHighScores(Processor& processor, InputDevice& input) {
    ShowHighScoreMenu(HighScoreManager::OfGame(processor), input, nullptr);
}

namespace {

// The name entry's callback is the frame's, and Enter presses its OK: while the field takes typing
// the keys of the primary action type, and a player without a mouse has no other way to enter the
// name than to leave the window.
void NameEntryEvent(DialogWindow& window, int32_t event, int32_t value, int32_t command) {
    if (event == kEventCharacter && value == VK_RETURN) {
        window.PostMessage(kEventPrimary, 0, kFrameOkId);
        return;
    }
    // All other events, OK and Cancel included, go to the frame's own handling.
    DialogWindow::FrameCallback(window, event, value, command);
}

}  // namespace

void RunHighScoreNameEntry(Processor& processor, InputDevice& input, HighScoreEntry& candidate) {
    auto window = MakeListScreen(processor, NameEntryEvent);
    const ScreenSize size = SizeOf(*window);
    // The field edits the name in place in script memory: it holds what may be typed and the end.
    const uint32_t capacity = kHighScoreTypedName + 1;
    ScriptBuffer<char> name = NewScriptBuffer<char>(capacity);
    // A longer name is cut to kHighScoreTypedName before it is shown.
    const size_t shown = std::min<size_t>(candidate.name.Size(), kHighScoreTypedName);
    std::memcpy(name.get(), candidate.name.Text(), shown);
    name.get()[shown] = '\0';

    Background(*window);
    const String prompt = SystemMessage(processor, kNamePrompt);
    CentredText(*window, "StaticText", size.w / 2, size.h / 4, prompt.View(), 0, "Default");
    MadeControl<> field = MakeControl(
        processor, "Edit", {Word(size.w / 2), Word(size.h / 2), capacity, ToScript(name.get()), 0});
    auto* made = dynamic_cast<EditControlObject*>(field.get());
    // Checked before ownership moves, because the raw pointer is used after AddOwned.
    if (made == nullptr) ThrowFatal("The \"Edit\" class made no edit field");
    AddOwned(*window, std::move(field));
    EditControlObject& edit = *made;
    edit.SetInt(kTextHorizontalAlign, 1);
    edit.SetInt(kTextVerticalAlign, 1);
    edit.SetFont(NamedFont(processor, "Default"));
    // Active at once, so typing goes to the field without a click.
    edit.SetActive(true);
    const String ok = SystemMessage(processor, kOkText);
    CentredText(*window, "TextButton", size.w / 2, size.h * 3 / 4, ok.View(), kFrameOkId, "Default");

    // The result is ignored: the buffer's text becomes the name however the window was left.
    RunListScreen(*window, input);
    // Whatever the script memory holds now, no more than the field's capacity is taken.
    candidate.name = HighScoreName(std::string_view(name.get(), strnlen(name.get(), capacity - 1)));
}
