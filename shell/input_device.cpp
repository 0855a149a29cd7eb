/*
 * Implements an "INPD" data block that maps numbered actions to keys or to a joystick, and polls
 * them once per frame. Poll and PollWithMouse both go through PollDevice. PollDevice either
 * replays one frame from a weakly held stream, or reads the keyboard, joystick and mouse through
 * the process-wide InputServices. Either way it then records the result to the sink, if one is
 * set. The mouse flag and joystick number live in the header at offsets 10 and 14. AfterRead
 * checks the joystick number against the system, and WriteKeysChunk writes an "SC" block whose
 * byte count StoredSize predicts.
 */
#include "shell/input_device.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/fw.h"
#include "platform/app.h"
#include "shell/input_queue.h"

namespace {

// A function-local static gives one shared instance, built on first use. SetInputServices
// overwrites it and CurrentInputServices returns a copy of it.
InputServices& Services() {
    static InputServices services;
    return services;
}

// Up or down from an axis position, with the thresholds halfway between the middle and each end.
// Computed unsigned throughout, as the positions are.
struct AxisState {
    bool low;
    bool high;
};

// Example with lo 0 and hi 65535: half is 32767, upper is 32767 + 16384 = 49151, and lower is
// 32767 - 16383 = 16384. So a position of 16384 or less reads low, and 49151 or more reads high.
AxisState Axis(uint32_t position, uint32_t lo, uint32_t hi) {
    const uint32_t half = (hi - lo) >> 1;
    const uint32_t upper = half + ((hi - half) >> 1);
    const uint32_t lower = half - ((half - lo) >> 1);
    return {position <= lower, position >= upper};
}

}  // namespace

void SetInputServices(InputServices services) {
    Services() = services;
}

InputServices CurrentInputServices() {
    return Services();
}

void ForgetInputSoFar() {
    KeyQueue().Drain();
    CharQueue().Drain();
    if (Input* input = CurrentInputServices().input) input->HearAllPresses();
}

InputDevice::InputDevice() : DataBlock(kHeaderSize, false) {
    SetSignature("INPD");
    // Mouse button action 0 is the left button and action 1 is the right button.
    mouseButtons_.SetCodes({static_cast<uint32_t>(VK_LBUTTON), static_cast<uint32_t>(VK_RBUTTON)});
}

void InputDevice::ReadChunk(BlockReader& reader, const uint8_t* signature) {
    // The four signature bytes are compared as one 32-bit load. Any other signature is skipped
    // without reading.
    if (LoadU32(signature) == LoadU32("KEYS")) reader >> keys_;
}

void InputDevice::AfterRead(BlockReader&) {
    CheckJoystick();
}

void InputDevice::CheckJoystick() {
    const uint32_t number = JoystickNumber();
    // A number n above 0 names the system's joystick n - 1. If it has no capabilities to give, the
    // keyboard is used again. The capabilities found here set the axis thresholds in PollJoystick.
    if (number == 0) return;
    const Input* input = CurrentInputServices().input;
    if (input == nullptr || !input->JoystickCapabilities(static_cast<int32_t>(number - 1), &joystickCaps_))
        SetJoystickNumber(0);
}

uint32_t InputDevice::StoredSize() const {
    const uint32_t payload = Payload() != nullptr ? PayloadSize() : 0;
    // The 10 bytes are what WriteKeysChunk writes before the header: "SC" (2), a u16, the u32 size
    // and another u16.
    return keys_.ChunkSize() + HeaderSize() + payload + 10;
}

void InputDevice::TakeSettings(const InputDevice& other) {
    if (&other == this) return;
    // Only the DataBlock part is assigned here. Position, wheel, replay and recording state stay
    // this device's own.
    static_cast<DataBlock&>(*this) = other;
    keys_ = other.keys_;
    mouseButtons_ = other.mouseButtons_;
    // The joystick's range was found when the other's number was checked.
    joystickCaps_ = other.joystickCaps_;
}

void InputDevice::ForgetPresses() {
    keys_.ForgetPresses();
    mouseButtons_.ForgetPresses();
}

bool InputDevice::MouseEnabled() const {
    // Only the first byte of the 4-byte field is tested, although SetMouseEnabled stores all four.
    return Header()[10] != 0;
}

void InputDevice::SetMouseEnabled(bool enabled) {
    StoreU32(Header() + 10, enabled ? 1 : 0);
}

uint32_t InputDevice::JoystickNumber() const {
    return LoadU32(Header() + 14);
}

void InputDevice::SetJoystickNumber(uint32_t number) {
    StoreU32(Header() + 14, number);
}

void InputDevice::SetMousePosition(int32_t x, int32_t y) {
    mouseX_ = x;
    mouseY_ = y;
    // The cursor is not moved back onto the spot where the last live poll found it.
    if (polledLive_ && x == polledX_ && y == polledY_) return;
    if (Input* input = CurrentInputServices().input; input != nullptr && MouseEnabled())
        input->SetCursor(x, y);
}

void InputDevice::Poll() {
    PollDevice(MouseEnabled());
}

void InputDevice::PollWithMouse() {
    PollDevice(true);
}

void InputDevice::SetPlaybackSource(const std::shared_ptr<BlockReader>& source) {
    source_ = source;
    // This flag stays set after the stream expires, so PollDevice can tell an ended replay from
    // never having had one.
    replaying_ = source != nullptr;
    playbackEnded_ = false;
}

void InputDevice::PollDevice(bool mouse) {
    polledLive_ = false;
    const std::shared_ptr<BlockReader> source = source_.lock();
    if (replaying_ && source == nullptr) {
        // The replay is over: nothing it held stays held.
        replaying_ = false;
        playbackEnded_ = false;
        keys_.ResetActions();
        mouseButtons_.ResetActions();
    }
    if (source != nullptr) {
        Replay(*source);
    } else {
        const InputServices services = CurrentInputServices();
        // With a joystick chosen, the keyboard mapping is not polled. If the joystick has no input
        // service, the actions keep their last state.
        if (JoystickNumber() == 0) {
            PollKeyboard(keys_, services.input);
        } else if (services.input != nullptr) {
            PollJoystick(*services.input);
        }
        if (mouse) {
            PollKeyboard(mouseButtons_, services.input);
            if (services.input != nullptr) {
                const CursorPosition cursor = services.input->Cursor();
                // The polled copy lets SetMousePosition spot a write-back of the same spot.
                mouseX_ = polledX_ = cursor.x;
                mouseY_ = polledY_ = cursor.y;
                polledLive_ = true;
            }
            // The wheel accumulates across polls until the reader calls SetWheel(0).
            if (services.app != nullptr) wheel_ += services.app->TakeWheelSum();
        }
    }
    // Recording follows replay too, so a replayed frame can be re-recorded.
    if (sink_ != nullptr) Record();
}

void InputDevice::Replay(BlockReader& source) {
    if (!playbackEnded_) {
        uint8_t pointer[12];
        // The fields are read in Record's order: key state, button state, then x, y and wheel.
        // Because of the short-circuit, any short read ends playback for good.
        if (keys_.LoadState(source) && mouseButtons_.LoadState(source) &&
            source.Read(pointer, sizeof pointer) == sizeof pointer) {
            mouseX_ = static_cast<int32_t>(LoadU32(pointer));
            mouseY_ = static_cast<int32_t>(LoadU32(pointer + 4));
            wheel_ = static_cast<int32_t>(LoadU32(pointer + 8));
            return;
        }
        playbackEnded_ = true;
    }
    // A recording that stops early must not leave keys held down for the rest of the demo, nor
    // half of a poll applied.
    keys_.ResetActions();
    mouseButtons_.ResetActions();
}

void InputDevice::PollJoystick(const Input& input) {
    JoystickPosition position;
    const auto joystick = static_cast<int32_t>(JoystickNumber() - 1);
    if (!input.JoystickState(joystick, &position)) return;
    const AxisState x = Axis(position.x, joystickCaps_.xMin, joystickCaps_.xMax);
    const AxisState y = Axis(position.y, joystickCaps_.yMin, joystickCaps_.yMax);
    // Index order matches the actions: x low goes to 0 (left), x high to 1 (right), y low to 2
    // (up) and y high to 3 (down).
    const bool axes[] = {x.low, x.high, y.low, y.high};
    // A mapping with fewer actions gets only the ones it has.
    const uint32_t count = std::min(kJoystickActions, keys_.Count());
    for (uint32_t i = 0; i < count; ++i) {
        if (i < std::size(axes)) {
            keys_.Update(i, axes[i]);
        } else {
            // Actions 4 to 7 read buttons 0 to 3. For example, action 5 reads bit 1 of the button
            // mask.
            const auto button = static_cast<int32_t>(i - std::size(axes));
            keys_.PollJoystickButton(i, input, joystick, button, ((position.buttons >> button) & 1u) != 0);
        }
    }
}

void InputDevice::Record() {
    keys_.SaveState(*sink_);
    mouseButtons_.SaveState(*sink_);
    uint8_t pointer[12];
    StoreU32(pointer, static_cast<uint32_t>(mouseX_));
    StoreU32(pointer + 4, static_cast<uint32_t>(mouseY_));
    StoreU32(pointer + 8, static_cast<uint32_t>(wheel_));
    sink_->Write(pointer, sizeof pointer);
}

void InputDevice::WriteKeysChunk(FW& writer) const {
    // The payload of a device is not kept when it is read, so the header written says what is
    // written: a payload size kept from the file would make readers skip over the mapping.
    const uint32_t payload = Payload() != nullptr ? PayloadSize() : 0;
    // The header is copied so that the size fields can be rewritten for this write: bytes 4–5 hold
    // the header size and bytes 6–9 the payload size.
    std::vector<uint8_t> header(Header(), Header() + HeaderSize());
    StoreU16(header.data() + 4, static_cast<uint16_t>(HeaderSize()));
    StoreU32(header.data() + 6, payload);

    writer.Write("SC", 2);
    writer.WriteU16(6);
    // The size counts everything after the two signature bytes.
    writer.WriteU32(StoredSize() - 2);
    writer.WriteU16(1);
    writer.Write(header.data(), static_cast<uint32_t>(header.size()));
    if (payload != 0) writer.Write(Payload(), payload);
    writer << keys_;
}
