/*
 * Lays out and runs the input settings screen: one column per device with a button per action, a
 * mouse switch, a joystick choice, and OK, cancel and reload buttons. RunInputSettingsDialog fills
 * the file-wide state, then builds the screen with InputSettingsScreen. InputSettingsCallback
 * changes that state and the devices, then calls Rebuild, which clears every control and lays them
 * out again from the state. A click on a key button puts the screen into waiting; the next named
 * key is stored into that action's slot. Mouse, joystick and reload edits go straight into the
 * given devices.
 */
#include "screens/input_settings.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "campaign/save_failure.h"
#include "foundation/byte_order.h"
#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "foundation/saturating.h"
#include "foundation/script_memory.h"
#include "foundation/word.h"
#include "graphics/display.h"
#include "graphics/image.h"
#include "graphics/screen_surface.h"
#include "platform/key_table.h"
#include "screens/full_screen.h"
#include "screens/screen_helpers.h"
#include "screens/screen_teardown.h"
#include "script/processor.h"
#include "shell/input_device.h"
#include "shell/key_mappings.h"
#include "shell/key_name.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/list_frame.h"
#include "ui/text_controls.h"
#include "ui/ui_objects.h"
#include "ui/window_frame.h"
#include "ui/window_services.h"

namespace {

// Control ids. Mouse buttons are 120 + device and joystick buttons 150 + device. Key buttons are
// 300 + 100 × device + action, so a device's ids stay apart while it has fewer than 100 actions.
constexpr int32_t kReloadId = 130;
constexpr int32_t kFirstMouseId = 120;
constexpr int32_t kFirstJoystickId = 150;
constexpr int32_t kFirstKeyId = 300;
constexpr int32_t kDeviceIdStep = 100;
constexpr uint32_t kJoystickChoices = 3;
constexpr uint32_t kHighlightColour = 3;
constexpr uint32_t kRowCount = 10;
constexpr int32_t kColumnStep = 120;
// A key's button reaches to the gap before the next column: a one-letter key name alone would
// leave a target a few pixels wide.
constexpr int32_t kKeyButtonWidth = kColumnStep - 10;

// Shared by the runner, the builder and the callback; one screen runs at a time.
struct ScreenState {
    // These are set by RunInputSettingsDialog before the first layout and reset to defaults by its
    // teardown. The devices are not owned here.
    std::vector<InputDevice*> devices;
    std::vector<String> names;
    // While waiting is true, waitingId is the id of the key button that takes the next key press,
    // and that button is drawn highlighted.
    bool waiting = false;
    int32_t waitingId = 0;
};
ScreenState state;

int32_t DeviceCount() {
    return static_cast<int32_t>(state.devices.size());
}

// Device 0 is at x 170 and device 1 at 290.
int32_t ColumnX(int32_t device) {
    return 170 + kColumnStep * device;
}

int32_t KeyId(int32_t device, uint32_t action) {
    return kFirstKeyId + kDeviceIdStep * device + static_cast<int32_t>(action);
}

// The device and action of a key button's id; false for any other id.
bool KeyButton(int32_t id, int32_t& device, uint32_t& action) {
    if (id < kFirstKeyId) return false;
    device = (id - kFirstKeyId) / kDeviceIdStep;
    const int32_t a = (id - kFirstKeyId) % kDeviceIdStep;
    if (device >= DeviceCount() || a >= static_cast<int32_t>(kInputSettingsActions)) return false;
    action = static_cast<uint32_t>(a);
    return true;
}

ControlObject& AddText(DialogWindow& window, const char* cls, int32_t x, int32_t y, const String& text,
                       int32_t id) {
    return AddOwned(window, NewTextControl(*window.GetProcessor(), cls, x, y, text.View(), id));
}

// An action the device's map has no code for shows as no key.
String ActionKeyName(const InputDevice& device, uint32_t action) {
    return KeyName(action < device.Actions().Count() ? static_cast<int32_t>(device.Actions().Code(action))
                                                     : -1);
}

void AddPictures(DialogWindow& window) {
    Processor& processor = *window.GetProcessor();
    Image* picture = ScreenPicture(processor, "Misc\\InputSettings.dpf");
    // A missing picture still gives both controls, with address 0.
    const uint32_t address = picture != nullptr ? picture->Address() : 0;
    // The same picture is placed twice, at (441, 347) and (140, 408), with visual phase 0 and 100
    // respectively.
    const int32_t places[2][2] = {{441, 347}, {140, 408}};
    for (int32_t frame = 0; frame < 2; ++frame) {
        MadeControl<> part =
            MakeControl(processor, "Control", {address, Word(places[frame][0]), Word(places[frame][1]), 0});
        part->SetInt(kVisualPhase, frame * 100);
        AddOwned(window, std::move(part));
    }
}

void AddReloadButton(DialogWindow& window, int32_t height) {
    Processor& processor = *window.GetProcessor();
    ControlObject* cancel = window.FindControl(kFrameCancelId);
    // The cancel button's position is a field scripts may have written.
    const int32_t x =
        cancel != nullptr ? SaturateInt32(int64_t{cancel->Int(kVisualX)} - cancel->Width() - 20) : 0;
    MadeControl<> reload = MakeControl(processor, "TextButton",
                                       {Word(x), Word(SaturateInt32(int64_t{height} - 10)),
                                        SystemMessageAddress(processor, 329), Word(kReloadId)});
    auto& text = StaticTextObject::Of(reload.get());
    text.SetInt(kTextHorizontalAlign, 2);
    text.SetInt(kTextVerticalAlign, 2);
    text.SetFont(NamedFont(processor, "BigMenu"));
    AddOwned(window, std::move(reload));
}

void Rebuild(DialogWindow& window) {
    InputSettingsScreen(window);
}

void ToggleMouse(InputDevice& device) {
    device.SetMouseEnabled(!device.MouseEnabled());
}

void NextJoystick(InputDevice& device) {
    // Cycles the joystick number through 0, 1, 2 and back to 0. CheckJoystick then runs for the
    // new number.
    device.SetJoystickNumber((device.JoystickNumber() + 1) % kJoystickChoices);
    device.CheckJoystick();
}

// Only codes of real keys are taken, and only into an action the device's map holds.
void TakeKey(int32_t code) {
    int32_t device = 0;
    uint32_t action = 0;
    if (!NamesKey(code)) return;
    if (!KeyButton(state.waitingId, device, action)) return;
    ActionMap& map = state.devices[static_cast<size_t>(device)]->Actions();
    if (action < map.Count()) StoreU32(map.ActionSlot(action), static_cast<uint32_t>(code));
    state.waiting = false;
}

}  // namespace

bool RunInputSettingsDialog(Processor& processor, InputDevice& input,
                            const std::vector<InputDevice*>& devices, const std::vector<String>& names) {
    // The columns pair devices with names by index, so the lengths must match, and every device is
    // dereferenced during layout.
    if (devices.size() != names.size())
        ThrowFatal("Input settings for %zu devices with %zu names", devices.size(), names.size());
    for (InputDevice* device : devices)
        if (device == nullptr) ThrowFatal("Input settings without a device");
    auto window = std::make_unique<DialogWindow>(&processor, &GameDisplay(), EngineCursor(processor));
    window->SetCallback(InputSettingsCallback);
    // The state must be filled before InputSettingsScreen, which reads it to build the columns.
    state.devices = devices;
    state.names = names;
    state.waiting = false;
    ScreenTeardown teardown(
        processor, {[&window] { window->Close(); }, DeleteHeavenPanel, [] { state = ScreenState(); }});
    InputSettingsScreen(*window);
    const int32_t result = window->Run(input);
    teardown.Finish();
    // Every device is checked again after the screen, whatever the answer, because the screen may
    // have changed its joystick number.
    for (InputDevice* device : devices) device->CheckJoystick();
    // The callback sets 1 only for OK; cancel gives 0.
    return result == 1;
}

void InputSettingsScreen(DialogWindow& window) {
    Processor& processor = *window.GetProcessor();
    String labels[kRowCount];
    // Row labels 0 to 8 are system messages 317 to 325; the tenth is message 396.
    for (uint32_t i = 0; i + 1 < kRowCount; ++i) labels[i] = SystemMessage(processor, 317 + i);
    labels[kRowCount - 1] = SystemMessage(processor, 396);
    window.SetSkipDraw();
    // Each layout starts from no controls, so Rebuild can be called after every change without
    // stacking duplicates.
    window.ClearControls();
    const ScreenSurface& surface = ScreenOf(window, "the input settings");

    HeavenPanel(window);
    AddPictures(window);
    const String title = SystemMessage(processor, 314);
    SchemaLineList(window, title.View());
    AddReloadButton(window, surface.Height());

    const int32_t count = DeviceCount();
    for (int32_t d = 0; d < count; ++d) {
        const InputDevice& device = *state.devices[static_cast<size_t>(d)];
        const int32_t x = ColumnX(d);
        AddText(window, "StaticText", x, 70, state.names[static_cast<size_t>(d)], 0);
        for (uint32_t a = 0; a < kInputSettingsActions; ++a) {
            const int32_t id = KeyId(d, a);
            ControlObject& key = AddText(window, "TextButton", x, 100 + 30 * static_cast<int32_t>(a),
                                         ActionKeyName(device, a), id);
            // A width of 1 or more is fixed: the text stays where it is, and the button takes clicks
            // over the whole width.
            key.SetInt(kTextWidth, std::max(key.Width(), kKeyButtonWidth));
            // Only the button being waited on gets colour entry 3; every other button keeps the
            // default.
            if (state.waiting && state.waitingId == id)
                key.SetInt(kTextColour, static_cast<int32_t>(ColourEntryAddress(&key, kHighlightColour)));
        }
    }
    for (uint32_t i = 0; i < kRowCount; ++i)
        AddText(window, "StaticText", 20, 100 + 30 * static_cast<int32_t>(i), labels[i], 0);
    for (int32_t d = 0; d < count; ++d) {
        const InputDevice& device = *state.devices[static_cast<size_t>(d)];
        const int32_t x = ColumnX(d);
        // Message 326 is shown when the mouse is enabled and 327 when it is not. The joystick row
        // shows message 400, 401 or 402 by number modulo 3.
        AddText(window, "TextButton", x, 340, SystemMessage(processor, device.MouseEnabled() ? 326 : 327),
                kFirstMouseId + d);
        AddText(window, "TextButton", x, 370,
                SystemMessage(processor, 400 + device.JoystickNumber() % kJoystickChoices),
                kFirstJoystickId + d);
    }
}

void InputSettingsCallback(DialogWindow& window, int32_t event, int32_t p1, int32_t p2) {
    if (event == kEventKey) {
        // Key presses are ignored unless a key button was clicked first. The screen is rebuilt
        // even when TakeKey rejects the code.
        if (!state.waiting) return;
        TakeKey(p1);
        Rebuild(window);
        return;
    }
    if (event != kEventPrimary) {
        DialogWindow::FrameCallback(window, event, p1, p2);
        return;
    }
    const int32_t count = DeviceCount();
    int32_t device = 0;
    uint32_t action = 0;
    // Key buttons are tested first. A second key-button click moves the wait to that button, and a
    // mouse or joystick click cancels it.
    if (KeyButton(p2, device, action)) {
        state.waiting = true;
        state.waitingId = p2;
        Rebuild(window);
    } else if (p2 >= kFirstMouseId && p2 < kFirstMouseId + count) {
        ToggleMouse(*state.devices[static_cast<size_t>(p2 - kFirstMouseId)]);
        state.waiting = false;
        Rebuild(window);
    } else if (p2 >= kFirstJoystickId && p2 < kFirstJoystickId + count) {
        NextJoystick(*state.devices[static_cast<size_t>(p2 - kFirstJoystickId)]);
        state.waiting = false;
        Rebuild(window);
    } else if (p2 == kFrameCancelId) {
        window.SetResult(0);
    } else if (p2 == kFrameOkId) {
        window.SetResult(1);
    } else if (p2 == kReloadId) {
        ReadKeysFile(*window.GetProcessor(), state.devices);
        Rebuild(window);
    }
}

void ReadKeysFile(Processor& processor, const std::vector<InputDevice*>& devices) {
    FD::File* archive = processor.Archive();
    if (archive == nullptr) ThrowFatal("No archive to read \"%s\" from", kKeysFileName);
    const std::vector<std::unique_ptr<InputDevice>> mappings = ReadKeyMappings(*archive);
    // Devices and mappings are paired by index; a device past the last mapping keeps its own
    // settings.
    for (size_t i = 0; i < devices.size() && i < mappings.size(); ++i) devices[i]->TakeSettings(*mappings[i]);
}

void WriteKeysFile(const std::vector<InputDevice*>& devices) {
    // The damaged file must be kept before Create replaces it, or the old content would be lost.
    KeepDamagedFile(kKeysFileName);
    FW out;
    out.Create(String(kKeysFileName));
    // One block per device, in vector order, which is the order ReadKeysFile pairs them back.
    for (const InputDevice* device : devices) device->WriteKeysChunk(out);
    out.Close();
}

bool KeepKeys(Processor& processor, InputDevice& input, DialogWindow* parent,
              const std::vector<InputDevice*>& devices) {
    try {
        WriteKeysFile(devices);
        return true;
    } catch (const FileWriteError& error) {
        TellSaveFailure(processor, &input, parent, error);
        // Where the name holds no file to write, the keys hold for the session instead.
        if (error.notAFile) HoldKeyMappings(devices);
        // A failure is reported to the player first. The result is true only when the target is
        // not a file, after the keys are held for the session.
        return error.notAFile;
    }
}
