/*
 * The save, load and scenario list screens. Each one builds a dialog from the slot list: up to
 * kShownRows rows starting at FirstVisibleSlot, scroll arrows, and an info panel for the selected
 * slot. Their event handlers select, scroll, confirm or cancel by setting the window's result. The
 * three Run functions fill the slot list, run the window, close it, and turn the selected slot
 * into a result: a header refilled with the running game's texts plus a file name, a fully read
 * save, or a scenario path. SelectedSlot, FirstVisibleSlot, slotEditActive and slotNameBuffer
 * carry the state between events, and every rebuild clears all controls and makes them again from
 * that state.
 */
#include "campaign/save_screens.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "campaign/save_file_reader.h"
#include "campaign/save_game.h"
#include "campaign/save_slots.h"
#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "foundation/script_memory.h"
#include "foundation/word.h"
#include "graphics/display.h"
#include "graphics/image.h"
#include "graphics/image_manager.h"
#include "graphics/screen_surface.h"
#include "platform/key_table.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "shell/game_ids.h"
#include "shell/input_queue.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/list_frame.h"
#include "ui/message_box.h"
#include "ui/text_controls.h"
#include "ui/ui_objects.h"
#include "ui/visual.h"
#include "ui/window_frame.h"
#include "ui/window_services.h"

namespace {

// Chooses the title message, the kind of control a row can become and the layout of the info
// panel.
enum class Screen { kSave, kLoad, kScenario };

constexpr uint32_t kOverwriteQuestion = 344;
constexpr int32_t kQuestionTypingSpeed = 200;
constexpr int32_t kYesAnswer = 2;

// True while the selected save row is shown as an Edit field. Clicking the already selected row
// turns it on, clicking another row turns it off, and each run of the save dialog starts with it
// off.
bool slotEditActive = false;
// The title field's buffer lives in script memory, as the Edit control edits it in place; it is
// made for one run of the save screen.
ScriptBuffer<char> slotNameBuffer;

// On the save screen this count includes the fresh slot that RunSaveGameDialog appends at End, so
// the last row is the new save.
uint32_t RowCount() {
    return SaveSlots().End();
}

// Row ids are kFirstRowId plus the slot index, so any id at or above it is taken as a row.
bool IsRow(int32_t id) {
    return id >= kFirstRowId;
}

// The control id of row index; -1 (no control) for an index past the id range.
int32_t RowId(uint32_t index) {
    // Summed in 64 bits, so a large index gives -1 instead of wrapping into a negative or
    // colliding id.
    const int64_t id = int64_t{kFirstRowId} + index;
    return id <= INT32_MAX ? static_cast<int32_t>(id) : -1;
}

// The inverse of RowId; it is meaningful only for ids that IsRow accepts.
uint32_t RowOf(int32_t id) {
    return static_cast<uint32_t>(id - kFirstRowId);
}

ImageManager& Images(Processor& processor) {
    auto* images = dynamic_cast<ImageManager*>(processor.Objects().GetObject(kImageManagerId));
    if (images == nullptr) ThrowFatal("No picture manager (object %u)", kImageManagerId);
    return *images;
}

// A missing picture gives address 0, and the control is still made with it.
uint32_t PictureAddress(Processor& processor, const char* name) {
    Image* picture = Images(processor).GetImage(String(name));
    return picture != nullptr ? picture->Address() : 0;
}

void Add(DialogWindow& window, ControlObject& control) {
    window.AddControl(&control, kListOwned);
}

std::string Message(Processor& processor, uint32_t number) {
    const String text = SystemMessage(processor, number);
    return std::string(text.Text(), text.Size());
}

// Copies the four header bytes at offset in host order; memcpy needs no alignment. Offset 10 holds
// the time of day and offset 14 the date, as SaveBlock stores them.
int32_t HeaderValue(const SaveHeader& header, uint32_t offset) {
    int32_t value = 0;
    std::memcpy(&value, header.Header() + offset, sizeof value);
    return value;
}

// An unreadable save shows only its reason. The scenario screen shows texts 3, 4 and 7; the other
// screens show texts 3, 4 and 5 and the stamp. For example, date 151072 prints as "151/72", and
// time 123456 prints as "12:34" because hours are (time / 10000) % 100 and minutes are (time /
// 100) % 100.
std::string InfoText(Processor& processor, Screen screen, const SaveHeader& entry) {
    if (const auto* unreadable = dynamic_cast<const UnreadableSave*>(&entry)) return unreadable->Reason();
    auto text = [&](uint32_t n) { return std::string(entry.Text(n)); };
    std::string info = Message(processor, 311) + ":\n    $h" + text(3) + "$n\n";
    if (screen == Screen::kScenario)
        return info + Message(processor, 505) + ": $h" + text(4) + "$n\n" + text(7) + "\n";
    const int32_t date = HeaderValue(entry, 14);
    const int32_t time = HeaderValue(entry, 10);
    info += Message(processor, 312) + ":\n    $h" + text(4) + "$n\n";
    info += Message(processor, 313) + ":\n    $h" + text(5) + "$n\n";
    info += Message(processor, 495) + ":\n    $h" + std::to_string(date / 1000) + "/" +
            std::to_string(date % 1000) + "   " + std::to_string((time / 10000) % 100) + ":" +
            std::to_string((time / 100) % 100) + "$n\n";
    return info;
}

// The title in the field: at most its capacity less the terminator, whatever the script memory holds.
std::string TypedTitle() {
    const char* typed = slotNameBuffer.get();
    if (typed == nullptr) return {};
    // strnlen stops at the capacity less one, so the read stays bounded even when the script
    // memory holds no terminator.
    return std::string(typed, strnlen(typed, kSlotNameCapacity - 1));
}

// A title from a file may be longer than the field: it is cut to fit.
void PutTitleInField(std::string_view title) {
    // The buffer is made on demand when no dialog run has made it.
    if (slotNameBuffer == nullptr) slotNameBuffer = NewScriptBuffer<char>(kSlotNameCapacity);
    // With a capacity of N, at most N - 1 characters are kept, so the terminator always fits.
    const size_t n = std::min<size_t>(title.size(), kSlotNameCapacity - 1);
    std::memcpy(slotNameBuffer.get(), title.data(), n);
    slotNameBuffer.get()[n] = '\0';
}

// Skips slots with no header and indexes without a valid id. The selected row on the save screen
// becomes an Edit control over slotNameBuffer while editing is on, prefilled with the title (text
// 6); otherwise the row is a TextButton showing text 6. The selected row also gets colour entry 3.
void AddRow(DialogWindow& window, Screen screen, uint32_t index, int32_t y, int32_t x) {
    Processor& processor = *window.GetProcessor();
    const SaveHeader* entry = SlotHeader(index);
    const int32_t id = RowId(index);
    if (entry == nullptr || id < 0) return;
    const bool selected = index == SelectedSlot();
    ControlObject* row = nullptr;
    if (screen == Screen::kSave && selected && slotEditActive) {
        PutTitleInField(entry->Text(6));
        row = &NewControlByName(
            processor, "Edit",
            {Word(x), Word(y), kSlotNameCapacity, ToScript(slotNameBuffer.get()), Word(id)});
        dynamic_cast<EditControlObject&>(*row).SetActive(true);
    } else {
        const ScriptBuffer<char> title = CopyTextToScript(entry->Text(6));
        row = &NewControlByName(processor, "TextButton", {Word(x), Word(y), ToScript(title.get()), Word(id)});
    }
    row->SetInt(kTextVerticalAlign, 2);
    row->SetInt(kTextHorizontalAlign, 2);
    if (selected) row->SetInt(kTextColour, static_cast<int32_t>(ColourEntryAddress(row, 3)));
    Add(window, *row);
}

void Build(DialogWindow& window, Screen screen) {
    Processor& processor = *window.GetProcessor();
    NamedFont(processor, "BigMenu");
    window.SetSkipDraw();
    // Clearing first means each rebuild replaces the controls instead of stacking new ones over
    // the old.
    window.ClearControls();
    const ScreenSurface* surface = window.GetDisplay()->Surface();
    const int32_t w = surface != nullptr ? surface->Width() : 0;

    HeavenPanel(window);
    const uint32_t disk = PictureAddress(processor, "Misc\\SaveDisk.dpf");
    // Three disk pictures at fixed places, given phases 0, 100 and 200.
    const int32_t diskPlaces[3][2] = {{145, 411}, {305, 315}, {200, 221}};
    for (int32_t frame = 0; frame < 3; ++frame) {
        ControlObject& part = NewControlByName(
            processor, "Control", {disk, Word(diskPlaces[frame][0]), Word(diskPlaces[frame][1]), 0});
        part.SetInt(kVisualPhase, frame * 100);
        Add(window, part);
    }
    // Message 191 titles the save screen, 196 the load screen and 510 the scenario screen.
    const uint32_t title = screen == Screen::kSave ? 191 : screen == Screen::kLoad ? 196 : 510;
    const String titleText = SystemMessage(processor, title);
    SchemaLineList(window, std::string_view(titleText.Text(), titleText.Size()));

    const uint32_t count = RowCount();
    const uint32_t first = FirstVisibleSlot();
    uint32_t k = 0;
    // Rows are 30 pixels apart starting at y 100. After the loop k is the number shown, so the
    // down arrow appears only when rows remain below and the up arrow only when the list is
    // scrolled.
    for (; k < kShownRows && first + k < count; ++k)
        AddRow(window, screen, first + k, 100 + 30 * static_cast<int32_t>(k), w - 40);
    if (first + k < count)
        Add(window, NewControlByName(processor, "Control",
                                     {PictureAddress(processor, "Misc\\Down.dpf"), Word(w - 20), 395,
                                      Word(kScrollDownId)}));
    if (first != 0)
        Add(window, NewControlByName(
                        processor, "Control",
                        {PictureAddress(processor, "Misc\\Up.dpf"), Word(w - 20), 90, Word(kScrollUpId)}));
    if (const SaveHeader* entry = SlotHeader(SelectedSlot())) {
        const ScriptBuffer<char> info = CopyTextToScript(InfoText(processor, screen, *entry));
        Add(window, NewControlByName(processor, "StaticText", {20, 80, ToScript(info.get()), 0}));
    }
}

void Rebuild(DialogWindow& window, Screen screen) {
    Build(window, screen);
}

// Moves one row at a time. Down stops only when the first row is the last one, so unlike the wheel
// it can scroll past count - kShownRows.
void Scroll(DialogWindow& window, Screen screen, int32_t id) {
    uint32_t& first = FirstVisibleSlot();
    if (id == kScrollDownId && first + 1 < RowCount()) ++first;
    if (id == kScrollUpId && first > 0) --first;
    Rebuild(window, screen);
}

// Events 5 and 10, the same in the three screens; true when handled.
bool CommonEvent(DialogWindow& window, Screen screen, int32_t event, int32_t p1) {
    if (event == kEventCharacter) {
        if (p1 == VK_RETURN) window.PostMessage(kEventPrimary, 0, kFrameOkId);
        if (p1 == VK_ESCAPE) window.PostMessage(kEventPrimary, 0, kFrameCancelId);
        if (p1 == -1) KeyQueue().ReadInt();
        return true;
    }
    // Handled here for every screen, so the wheel works the same on all three.
    if (event == kEventWheel) {
        FirstVisibleSlot() = WheelFirstRow(FirstVisibleSlot(), p1, RowCount());
        Rebuild(window, screen);
        return true;
    }
    return false;
}

// Serves the load and scenario screens.
void ListEvent(DialogWindow& window, Screen screen, int32_t event, int32_t p1, int32_t p2) {
    if (CommonEvent(window, screen, event, p1)) return;
    if (event == kEventClose) {
        window.SetResult(0);
        return;
    }
    if (event != kEventPrimary && event != kEventDoubleClick) return;
    if (p2 == kScrollDownId || p2 == kScrollUpId) {
        Scroll(window, screen, p2);
        return;
    }
    // A double-click on a row confirms with result 1 but does not change the selection.
    if (event == kEventDoubleClick) {
        if (IsRow(p2)) window.SetResult(1);
        return;
    }
    // A single click selects the row and rebuilds the screen so that the highlight and the info
    // panel follow the selection.
    if (IsRow(p2)) {
        SelectedSlot() = RowOf(p2);
        Rebuild(window, screen);
    }
    if (p2 == kFrameCancelId) window.SetResult(0);
    if (p2 == kFrameOkId) window.SetResult(1);
}

// The list position is a convenience: one that cannot be written is logged, and the save or the
// load goes on.
void KeepListPosition() {
    try {
        SaveSavePos();
    } catch (const FileWriteError& error) {
        LogWriteFailure(error);
    }
}

// Compares the prefix "Add\" case-insensitively; the characters go through unsigned char so
// tolower gets valid values.
bool StartsWithAddFolder(std::string_view path) {
    const std::string_view folder(kAddFolder);
    if (path.size() < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(path[i])) !=
            std::tolower(static_cast<unsigned char>(folder[i])))
            return false;
    }
    return true;
}

}  // namespace

// A positive step moves toward the top. The result is clamped to the range from 0 to count -
// kShownRows, and a list shorter than kShownRows always starts at 0. For example, first 3 with
// steps 5 gives max(-2, 0) = 0.
uint32_t WheelFirstRow(uint32_t first, int32_t steps, uint32_t count) {
    const int64_t last = std::max<int64_t>(int64_t{count} - kShownRows, 0);
    const int64_t wanted = std::max<int64_t>(int64_t{first} - steps, 0);
    return static_cast<uint32_t>(std::min(wanted, last));
}

void SaveGameScreen(DialogWindow& window) {
    Build(window, Screen::kSave);
}

void LoadGameScreen(DialogWindow& window) {
    Build(window, Screen::kLoad);
}

void ScenarioListScreen(DialogWindow& window) {
    Build(window, Screen::kScenario);
}

// Writes the typed title into text 6 (index 5) of the selected header by refilling its whole
// payload. It must run before any rebuild, because it reads the live Edit control. It does nothing
// when editing is off, when the field is missing or unchanged, or when there is no entry.
void EndNameEntry(DialogWindow& window) {
    ControlObject* control = window.FindControl(RowId(SelectedSlot()));
    auto* field = dynamic_cast<EditControlObject*>(control);
    SaveHeader* entry = SlotHeader(SelectedSlot());
    if (!slotEditActive || field == nullptr || !field->Changed() || entry == nullptr) return;
    SaveTexts texts = entry->Texts();
    texts[5] = TypedTitle();
    SaveHeader renamed;
    renamed.Fill(texts);
    *entry = renamed;
}

void SaveScreenEvent(DialogWindow& window, int32_t event, int32_t p1, int32_t p2) {
    if (CommonEvent(window, Screen::kSave, event, p1)) return;
    if (event == kEventClose) {
        window.SetResult(0);
        return;
    }
    if (event != kEventPrimary && event != kEventDoubleClick) return;
    // The typed title is kept before the row changes. Editing opens only when the clicked row was
    // already selected, so a second click on a row makes its title editable.
    if (IsRow(p2)) {
        EndNameEntry(window);
        slotEditActive = SelectedSlot() == RowOf(p2);
        SelectedSlot() = RowOf(p2);
        SaveGameScreen(window);
    } else if (p2 == kFrameCancelId) {
        window.SetResult(0);
    } else if (p2 == kFrameOkId) {
        EndNameEntry(window);
        // The last slot is the fresh save and is confirmed without asking. Any other slot asks
        // overwrite question 344, and only answer 2 confirms.
        if (SelectedSlot() + 1 == RowCount()) {
            window.SetResult(1);
            return;
        }
        Processor& processor = *window.GetProcessor();
        const int32_t answer =
            MessageBoxOverWindow(processor, window, SystemMessage(processor, kOverwriteQuestion),
                                 kMessageBoxThird | kMessageBoxFourth, nullptr, kQuestionTypingSpeed);
        if (answer == kYesAnswer) window.SetResult(1);
    } else if (p2 == kScrollDownId || p2 == kScrollUpId) {
        Scroll(window, Screen::kSave, p2);
    }
}

void LoadScreenEvent(DialogWindow& window, int32_t event, int32_t p1, int32_t p2) {
    ListEvent(window, Screen::kLoad, event, p1, p2);
}

void ScenarioScreenEvent(DialogWindow& window, int32_t event, int32_t p1, int32_t p2) {
    ListEvent(window, Screen::kScenario, event, p1, p2);
}

SaveChoice RunSaveGameDialog(Processor& processor, InputDevice& input) {
    auto window = MakeListScreen(processor, SaveScreenEvent);
    SaveSlotList();
    SelectedSlot() = 0;
    slotEditActive = false;
    // The buffer is made new for each run, and FieldGoes releases it on every way out, including
    // an exception.
    slotNameBuffer = NewScriptBuffer<char>(kSlotNameCapacity);
    struct FieldGoes {
        ~FieldGoes() { slotNameBuffer.reset(); }
    } fieldGoes;

    auto fresh = std::make_unique<SaveHeader>();
    fresh->Fill(CurrentGameTexts(processor, NextSaveStem(), kNewSaveTitle));
    // Placed at End, so the new save is always the last row.
    SaveSlots().Set(SaveSlots().End(), std::move(fresh));

    LoadSavePos();
    SaveGameScreen(*window);
    const int32_t result = RunListScreen(*window, input);
    // Closed here rather than by the destructor, so that errors of script destructors are heard.
    window->Close();

    SaveChoice choice;
    const SaveHeader* entry = SlotHeader(SelectedSlot());
    if (result != 1 || entry == nullptr) return choice;
    choice.header = std::make_unique<SaveHeader>(*entry);
    // The texts are refilled from the running game, but the slot's stem (text 1) and title (text
    // 6) are kept. An overwrite therefore keeps its file and any edited title.
    choice.header->Fill(CurrentGameTexts(processor, entry->Text(1), entry->Text(6)));
    choice.fileName = SaveFileName(entry->Text(1));
    // The list position is stored only when a choice is confirmed.
    KeepListPosition();
    return choice;
}

// Reopens the list after a file fails to read. On a repeat round it restores the previous
// selection and scroll, clamped to the row count, because the list is read again and may have
// changed.
std::unique_ptr<SaveFileContent> RunLoadGameDialog(Processor& processor, InputDevice& input) {
    bool again = false;
    for (;;) {
        const uint32_t selected = SelectedSlot();
        const uint32_t firstVisible = FirstVisibleSlot();
        auto window = MakeListScreen(processor, LoadScreenEvent);
        SaveSlotList(UnreadableSaves::kListed);
        if (again) {
            SelectedSlot() = std::min(selected, RowCount());
            FirstVisibleSlot() = std::min(firstVisible, RowCount());
        } else {
            SelectedSlot() = 0;
            LoadSavePos();
        }
        LoadGameScreen(*window);
        const int32_t result = RunListScreen(*window, input);
        // Closed here rather than by the destructor, so that errors of script destructors are heard.
        window->Close();
        const SaveHeader* entry = SlotHeader(SelectedSlot());
        if (result != 1 || entry == nullptr) return nullptr;
        KeepListPosition();
        const String file = SaveFileName(entry->Text(1));
        // The whole file is read before the running game is given up for it: a damaged save is
        // refused with the reader's word, and the list shows again as it was. What was read is
        // what is loaded: the file may be replaced meanwhile.
        try {
            return std::make_unique<SaveFileContent>(ReadSaveFile(processor, file));
        } catch (const DExep& error) {
            LogEngineError(error);
            MessageBox(processor, &input, nullptr, error.message, kMessageBoxOk, nullptr, 0);
        }
        again = true;
    }
}

// Returns an empty String on cancel. Otherwise the file from text 1 is prefixed with "Add\" unless
// it already starts with it in any letter case.
String RunScenarioDialog(Processor& processor, InputDevice& input) {
    auto window = MakeListScreen(processor, ScenarioScreenEvent);
    ScenarioList(processor);
    SelectedSlot() = 0;
    ScenarioListScreen(*window);
    const int32_t result = RunListScreen(*window, input);
    // Closed here rather than by the destructor, so that errors of script destructors are heard.
    window->Close();
    const SaveHeader* entry = SlotHeader(SelectedSlot());
    if (result != 1 || entry == nullptr) return String("");
    const std::string_view file = entry->Text(1);
    const std::string path =
        StartsWithAddFolder(file) ? std::string(file) : std::string(kAddFolder) + std::string(file);
    // The string is built from the bytes and their length, not from a NUL-terminated copy.
    return String::FromBytes(path.data(), path.size());
}
