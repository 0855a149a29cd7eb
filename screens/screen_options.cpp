/*
 * Runs the screen-and-sound options dialog and applies what was accepted. ScreenOptions loads the
 * stored settings blocks into the shared option values (ReadOptions) and runs an options window
 * over them. On a result of 1 it hands those values to Accept; on any other result it re-applies
 * the stored effects volume. Accept rebuilds the display when the windowed or direct-draw choice
 * changed, stores the volumes and switch bits into the settings blocks, and writes both settings
 * files. BuildScreen also serves RebuildGameScreen, and WriteSettingsFile writes a block as "SE",
 * its header, then its payload.
 */
#include "screens/screen_options.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "campaign/save_failure.h"
#include "foundation/byte_order.h"
#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/data_block.h"
#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "foundation/packed_stream.h"
#include "graphics/color_manager.h"
#include "graphics/display.h"
#include "graphics/image_manager.h"
#include "graphics/screen_buffer.h"
#include "screens/options_window.h"
#include "screens/screen_teardown.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "shell/game_globals.h"
#include "shell/game_ids.h"
#include "ui/dialog_window.h"
#include "ui/message_box.h"
#include "ui/window_services.h"

namespace {

constexpr uint16_t kSwitchBit2 = ScreenSettingsBlock::kFirstSwitch;
constexpr uint16_t kSwitchBit3 = ScreenSettingsBlock::kSecondSwitch;
constexpr uint16_t kSwitchBit4 = ScreenSettingsBlock::kThirdSwitch;
constexpr uint32_t kVolumeAOffset = SoundSettingsBlock::kEffectsVolume;
constexpr uint32_t kVolumeBOffset = SoundSettingsBlock::kMusicVolume;
constexpr uint32_t kDepthNotice = 339;

// The 16-bit value at offset at of the header, or 0 when the header is too short to hold both
// bytes; offset 10 needs a header of at least 12 bytes.
uint16_t SoundValue(const DataBlock& block, uint32_t at) {
    return at + 2 <= block.HeaderSize() ? LoadU16(block.Header() + at) : 0;
}

// The value is clamped to 0..kMaxVolumeLevel before the 16-bit store, and a header too short for
// it is left untouched.
void SetSoundValue(DataBlock& block, uint32_t at, int32_t value) {
    if (at + 2 <= block.HeaderSize())
        StoreU16(block.Header() + at, static_cast<uint16_t>(std::clamp(value, 0, kMaxVolumeLevel)));
}

void ReadOptions() {
    const ScreenSettingsBlock& screen = ScreenSettings();
    const SoundSettingsBlock& sound = SoundSettings();
    const uint16_t flags = screen.Flags();
    OptionValues& v = Options();
    // A stored volume past kMaxVolumeLevel is capped, so the window never starts outside its
    // range.
    v.volumeA = std::min<int32_t>(SoundValue(sound, kVolumeAOffset), kMaxVolumeLevel);
    v.volumeB = std::min<int32_t>(SoundValue(sound, kVolumeBOffset), kMaxVolumeLevel);
    // Windowed is the inverse of the full-screen bit.
    v.windowed = (flags & ScreenSettingsBlock::kFullScreen) == 0 ? 1 : 0;
    v.directDraw = (flags & ScreenSettingsBlock::kDirectDraw) != 0 ? 1 : 0;
    v.switchBit2 = (flags & kSwitchBit2) != 0 ? 1 : 0;
    v.switchBit3 = (flags & kSwitchBit3) != 0 ? 1 : 0;
    v.switchBit4 = (flags & kSwitchBit4) != 0 ? 1 : 0;
    v.eightBit = screen.BitsPerPixel() == 8 ? 1 : 0;
}

// Sets bit when on and clears it otherwise, keeping every other bit of flags.
uint16_t SetBit(uint16_t flags, uint16_t bit, bool on) {
    return static_cast<uint16_t>(on ? flags | bit : flags & ~bit);
}

// The display built again from the settings with these flags; the pictures and the colour table
// follow the new screen's pixel format, and the new buffer writes in the font "Science".
void BuildScreen(Processor& processor, uint16_t flags) {
    GameGlobals& game = Game();
    Display& display = GameDisplay();
    // Looked up first: a font missing from the content fails before the display is touched.
    Font* font = NamedFont(processor, "Science");
    ScreenSettingsBlock& settings = ScreenSettings();
    settings.SetFlags(flags);
    auto* colours = dynamic_cast<ColorManager*>(processor.Objects().GetObject(kColorManagerId));
    BuildDisplay(display, game.directDraw, settings, &DefaultColours(), colours);
    // Only a 16-bit screen converts the pictures, to 555 or 565 as its pixel format says, and
    // rebuilds the colour table; an 8-bit screen leaves both as they are.
    if (settings.BitsPerPixel() == 16) {
        if (auto* images = dynamic_cast<ImageManager*>(processor.Objects().GetObject(kImageManagerId))) {
            if (settings.pixelFormat == 555) {
                images->ConvertAllTo555();
            } else {
                images->ConvertAllTo565();
            }
        }
        if (colours != nullptr) colours->BuildTable();
    }
    if (display.Buffer() != nullptr) display.Buffer()->SetFont(font);
}

// A mode the platform refuses leaves the display as it was, and the player is told why.
void RebuildScreen(Processor& processor, InputDevice& input, DialogWindow* parent, uint16_t flags) {
    const uint16_t old = ScreenSettings().Flags();
    String failure;
    const RunnerState before = processor.SaveState(true);
    try {
        BuildScreen(processor, flags);
        return;
    } catch (const DExep& error) {
        failure = error.message;
        processor.RestoreState(before);
    }
    // Reached only after the new flags failed: the old flags are built again before the failure is
    // shown, so the box draws on a working display. Should this second build throw too, that error
    // passes on to the caller.
    BuildScreen(processor, old);
    MessageBox(processor, &input, parent, failure, kMessageBoxOk, nullptr, 0);
}

void Accept(Processor& processor, InputDevice& input, DialogWindow* parent) {
    const OptionValues& v = Options();
    ScreenSettingsBlock& screen = ScreenSettings();
    const uint16_t flags = screen.Flags();
    const bool windowed = (flags & ScreenSettingsBlock::kFullScreen) == 0;
    const bool directDraw = (flags & ScreenSettingsBlock::kDirectDraw) != 0;
    // Only a change to windowed or direct draw rebuilds the display. The wanted flags hold just
    // those two bits: windowed without direct draw gives 0.
    if ((v.windowed != 0) != windowed || (v.directDraw != 0) != directDraw) {
        const uint16_t wanted =
            static_cast<uint16_t>((v.windowed != 0 ? 0 : ScreenSettingsBlock::kFullScreen) |
                                  (v.directDraw != 0 ? ScreenSettingsBlock::kDirectDraw : 0));
        RebuildScreen(processor, input, parent, wanted);
    }
    const uint16_t depth = screen.BitsPerPixel();
    // The running screen's depth never changes here; a choice differing from it only shows notice
    // kDepthNotice.
    if ((v.eightBit != 0) != (depth == 8))
        MessageBox(processor, &input, parent, SystemMessage(processor, kDepthNotice), kMessageBoxOk, nullptr,
                   0);

    SoundSettingsBlock& sound = SoundSettings();
    SetSoundValue(sound, kVolumeBOffset, v.volumeB);
    SetSoundValue(sound, kVolumeAOffset, v.volumeA);
    // Read after any rebuild, because that rebuild stored only the two display bits and dropped
    // the switch bits; all three are set again from the option values.
    uint16_t stored = screen.Flags();
    stored = SetBit(stored, kSwitchBit4, v.switchBit4 != 0);
    stored = SetBit(stored, kSwitchBit2, v.switchBit2 != 0);
    stored = SetBit(stored, kSwitchBit3, v.switchBit3 != 0);
    screen.SetFlags(stored);

    // The depth chosen takes effect at the next start; the running screen keeps its own. A window
    // fitted to this display keeps the size asked for, for the next.
    ScreenSettingsBlock written = screen;
    const WindowSize asked = GameDisplay().AskedWindow();
    written.SetMode(v.eightBit != 0 ? 8 : 16,
                    asked.width > 0 ? static_cast<uint16_t>(asked.width) : screen.Width(),
                    asked.height > 0 ? static_cast<uint16_t>(asked.height) : screen.Height());
    // Each file is written whatever became of the other, and each that cannot be is told.
    const std::pair<const char*, const DataBlock*> files[] = {{ScreenSettingsBlock::kFileName, &written},
                                                              {SoundSettingsBlock::kFileName, &sound}};
    for (const auto& [name, block] : files) {
        try {
            WriteSettingsFile(String(name), *block);
        } catch (const FileWriteError& error) {
            TellSaveFailure(processor, &input, parent, error);
        }
    }
}

}  // namespace

void ScreenOptions(Processor& processor, InputDevice& input, DialogWindow* parent) {
    // Without a parent the window goes over the game's display with the engine's cursor. With one
    // it takes the parent's display and default cursor, and the parent gives up its focus.
    Display* display = parent != nullptr ? parent->GetDisplay() : &GameDisplay();
    Image* cursor = parent != nullptr ? parent->DefaultCursor() : EngineCursor(processor);
    auto window = std::make_unique<DialogWindow>(&processor, display, cursor);
    if (parent != nullptr) {
        window->SetParent(parent);
        parent->ReleaseFocus();
    }
    window->SetCallback(OptionsCallback);
    ReadOptions();
    int32_t result = 0;
    {
        // The window's close and the background's deletion are handed to the teardown before the
        // window is filled; Finish runs them once Run has returned.
        ScreenTeardown teardown(processor, {[&window] { window->Close(); }, DeleteOptionsBackground});
        OptionsWindow(*window);
        result = window->Run(input);
        teardown.Finish();
    }
    window.reset();
    // Any result other than 1 stores nothing. The effects volume is applied again from the
    // settings block, which still holds the old value.
    if (result != 1) {
        ApplyVolume(processor, SoundValue(SoundSettings(), kVolumeAOffset));
        return;
    }
    Accept(processor, input, parent);
}

void RebuildGameScreen(Processor& processor) {
    BuildScreen(processor, ScreenSettings().Flags());
}

// The header needs at least 10 bytes, as bytes 4 to 9 of the copy are overwritten. With a 16-byte
// header and 100 payload bytes, bytes 4-5 hold 16 and bytes 6-9 hold 100, and the file is "SE",
// those 16 bytes, then the 100.
void WriteSettingsFile(const String& name, const DataBlock& block) {
    if (block.HeaderSize() < 10) ThrowFatal("No settings to write to %s", name.Text());
    std::vector<uint8_t> header(block.Header(), block.Header() + block.HeaderSize());
    KeepDamagedFile(name.Text());
    const uint32_t payload = block.Payload() != nullptr ? block.PayloadSize() : 0;
    StoreU16(header.data() + 4, static_cast<uint16_t>(block.HeaderSize()));
    StoreU32(header.data() + 6, payload);
    PackedStream out;
    out.Create(name);
    out.Write("SE", 2);
    out.Write(header.data(), static_cast<uint32_t>(header.size()));
    if (payload != 0) out.Write(block.Payload(), payload);
    out.Close();
}
