/*
 * Keeps a key mapping's codes in a DataBlock and, beside them, each action's held and pressed
 * values and its PressWatch, all resized to Count by Rebuild. Copying, assigning, reading,
 * SetCodes and ResetActions all call Rebuild, so the vectors follow the codes. A poll (PollKey,
 * PollJoystickButton or Update) sets both values for one action; SaveState and LoadState move them
 * to and from a recording.
 */
#include "shell/action_map.h"

#include <algorithm>

#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "platform/input.h"

ActionMap::ActionMap() : DataBlock(kHeaderSize, true) {
    SetSignature("KEYS");
}

ActionMap::ActionMap(const ActionMap& other) : DataBlock(other) {
    // Held and pressed are not copied: they start released, sized to the copied codes.
    Rebuild();
}

ActionMap& ActionMap::operator=(const ActionMap& other) {
    if (this != &other) {
        DataBlock::operator=(other);
        Rebuild();
    }
    return *this;
}

void ActionMap::AfterRead(BlockReader&) {
    Rebuild();
}

uint32_t ActionMap::Count() const {
    if (Header() == nullptr || HeaderSize() < kHeaderSize || Payload() == nullptr) return 0;
    // Example: a header count of 10 with a 24-byte payload gives 6, so no code is read past the
    // payload.
    return std::min<uint32_t>(LoadU16(Header() + 10), PayloadSize() / 4);
}

uint32_t ActionMap::Code(uint32_t action) const {
    return action < Count() ? LoadU32(Payload() + 4 * action) : 0;
}

void ActionMap::SetCodes(std::initializer_list<uint32_t> codes) {
    // The header keeps the count in 16 bits, so more than 65535 codes are cut to that many.
    const auto count = static_cast<uint32_t>(std::min<size_t>(codes.size(), UINT16_MAX));
    StoreU16(Header() + 10, static_cast<uint16_t>(count));
    SetPayloadSize(4 * count);
    AllocPayload();
    uint32_t i = 0;
    for (uint32_t code : codes) {
        if (i == count) break;
        StoreU32(Payload() + 4 * i++, code);
    }
    Rebuild();
}

uint8_t* ActionMap::ActionSlot(uint32_t action) {
    if (action >= Count()) ThrowFatal("Action %d is not in the key mapping", static_cast<int>(action));
    return Payload() + 4 * action;
}

void ActionMap::ResetActions() {
    Rebuild();
    // What was pressed and let go before is over with the reset; a key still held is pressed again
    // at the next poll.
    for (PressWatch& watch : watches_) watch.Forget();
}

void ActionMap::ForgetPresses() {
    std::fill(pressed_.begin(), pressed_.end(), 0);
}

void ActionMap::Rebuild() {
    held_.assign(Count(), 0);
    pressed_.assign(Count(), 0);
    watches_.resize(Count());
}

void ActionMap::Update(uint32_t action, bool down) {
    if (action >= held_.size()) return;
    // Pressed only on the change from up to down: down while held is already -1 gives 0.
    pressed_[action] = down && held_[action] == 0 ? 1 : 0;
    held_[action] = down ? -1 : 0;
}

void ActionMap::PollKey(uint32_t action, const Input& input) {
    if (action >= held_.size()) return;
    // Codes are stored unsigned; one above 0x7FFFFFFF turns negative here and reads as up.
    const auto code = static_cast<int32_t>(Code(action));
    const bool news = watches_[action].Look(input, code);
    Take(action, input.KeyDown(code), news, input.LastPress(code) <= input.HeardAt());
}

void ActionMap::PollJoystickButton(uint32_t action, const Input& input, int32_t joystick, int32_t button,
                                   bool down) {
    if (action >= held_.size()) return;
    const bool news = watches_[action].LookAtJoystick(input, joystick, button);
    Take(action, down, news, input.LastJoystickPress(joystick, button) <= input.HeardAt());
}

void ActionMap::Take(uint32_t action, bool down, bool news, bool heard) {
    // Example: down, held 0, no news and a last press stamped after HeardAt gives pressed 1; the
    // same press stamped at or before HeardAt, already heard, gives 0.
    pressed_[action] = news || (down && held_[action] == 0 && !heard) ? 1 : 0;
    // A press only the watch saw, down and up between polls, still reads as held for this poll.
    held_[action] = down || news ? -1 : 0;
}

void ActionMap::SaveState(FW& writer) const {
    // n held values then n pressed values, 4 bytes each, so 8n bytes; -1 is stored as its unsigned
    // bit pattern.
    std::vector<uint8_t> bytes(StateSize());
    const size_t n = held_.size();
    for (size_t i = 0; i < n; ++i) {
        StoreU32(bytes.data() + 4 * i, static_cast<uint32_t>(held_[i]));
        StoreU32(bytes.data() + 4 * (n + i), static_cast<uint32_t>(pressed_[i]));
    }
    writer.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool ActionMap::LoadState(BlockReader& reader) {
    std::vector<uint8_t> bytes(StateSize());
    const auto size = static_cast<uint32_t>(bytes.size());
    // The whole state is read before any value changes, so a short recording leaves held and
    // pressed as they were.
    if (reader.Read(bytes.data(), size) != size) return false;
    const size_t n = held_.size();
    for (size_t i = 0; i < n; ++i) {
        held_[i] = static_cast<int32_t>(LoadU32(bytes.data() + 4 * i));
        pressed_[i] = static_cast<int32_t>(LoadU32(bytes.data() + 4 * (n + i)));
    }
    return true;
}

void PollKeyboard(ActionMap& map, Input* input) {
    for (uint32_t i = 0; i < map.Count(); ++i) {
        if (input != nullptr) {
            map.PollKey(i, *input);
        } else {
            // Without input every action is reported up, which clears both its held and its
            // pressed value.
            map.Update(i, false);
        }
    }
}
