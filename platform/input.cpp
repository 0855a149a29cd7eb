/*
 * Holds key, cursor and joystick state that one side writes and another reads. Key states and
 * their last-press stamps are atomics. Each press is stamped from one counter, clock_, advanced
 * under pressMutex_, so key and joystick presses share one order. Joysticks live in a vector under
 * joystickMutex_, which is taken before pressMutex_ wherever both are held. PressWatch compares
 * these stamps with the last stamp it saw, to tell a new press from one it has already reported.
 */
#include "platform/input.h"

#include <algorithm>

namespace {

// Both coordinates go in one 64-bit word so one atomic store carries x and y together. Example: x
// -1, y 2 packs to 0x00000002FFFFFFFF, and Cursor casts it back to -1, 2.
int64_t PackCursor(int32_t x, int32_t y) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) |
                                static_cast<uint32_t>(x));
}

}  // namespace

bool Input::KeyDown(int32_t virtualKey) const {
    if (virtualKey < 0 || virtualKey >= static_cast<int32_t>(keys_.size())) return false;
    if (keys_[virtualKey].load()) return true;
    // The generic Shift, Control and Alt keys also read as down when either sided key is down.
    switch (virtualKey) {
        case VK_SHIFT:
            return keys_[VK_LSHIFT].load() || keys_[VK_RSHIFT].load();
        case VK_CONTROL:
            return keys_[VK_LCONTROL].load() || keys_[VK_RCONTROL].load();
        case VK_MENU:
            return keys_[VK_LMENU].load() || keys_[VK_RMENU].load();
        default:
            return false;
    }
}

uint64_t Input::LastPress(int32_t virtualKey) const {
    if (virtualKey < 0 || virtualKey >= static_cast<int32_t>(lastPress_.size())) return 0;
    const auto sides = [this](int32_t left, int32_t right) {
        return std::max(lastPress_[left].load(), lastPress_[right].load());
    };
    const uint64_t own = lastPress_[virtualKey].load();
    switch (virtualKey) {
        case VK_SHIFT:
            // The generic key's last press is the latest of its own stamp and those of both sides.
            return std::max(own, sides(VK_LSHIFT, VK_RSHIFT));
        case VK_CONTROL:
            return std::max(own, sides(VK_LCONTROL, VK_RCONTROL));
        case VK_MENU:
            return std::max(own, sides(VK_LMENU, VK_RMENU));
        default:
            return own;
    }
}

uint64_t Input::LastJoystickPress(int32_t index, int32_t button) const {
    std::lock_guard<std::mutex> lock(joystickMutex_);
    if (index < 0 || index >= static_cast<int32_t>(joysticks_.size())) return 0;
    if (button < 0 || button >= static_cast<int32_t>(joysticks_[index].lastPress.size())) return 0;
    return joysticks_[index].lastPress[button];
}

bool Input::HeldOver(int32_t virtualKey) const {
    // True when the key is down and its last press is stamped no later than HeardAt().
    return KeyDown(virtualKey) && LastPress(virtualKey) <= HeardAt();
}

uint64_t Input::Stamp() {
    // Stamp only reads the clock. The caller holds pressMutex_ and then stores the new tick, so
    // two writers cannot take the same tick.
    return clock_.load() + 1;
}

void Input::StampButtons(Joystick& joystick, uint32_t buttons) {
    // Only buttons that go from up to down are stamped. Example: old 0b0101, new 0b0110 gives
    // wentDown 0b0010, so button 1 alone is stamped. Bits beyond lastPress's size are ignored.
    const uint32_t wentDown = buttons & ~joystick.position.buttons;
    if (wentDown == 0) return;
    const uint64_t tick = Stamp();
    for (size_t b = 0; b < joystick.lastPress.size(); ++b)
        if ((wentDown >> b) & 1u) joystick.lastPress[b] = tick;
    // The clock moves once per report, so buttons pressed in one report share a tick.
    clock_.store(tick);
}

CursorPosition Input::Cursor() const {
    const auto packed = static_cast<uint64_t>(cursor_.load());
    return CursorPosition{static_cast<int32_t>(static_cast<uint32_t>(packed)),
                          static_cast<int32_t>(static_cast<uint32_t>(packed >> 32))};
}

void Input::SetCursor(int32_t x, int32_t y) {
    StoreCursor(x, y);
}

int32_t Input::JoystickCount() const {
    std::lock_guard<std::mutex> lock(joystickMutex_);
    return static_cast<int32_t>(joysticks_.size());
}

bool Input::JoystickCapabilities(int32_t index, JoystickCaps* caps) const {
    std::lock_guard<std::mutex> lock(joystickMutex_);
    if (index < 0 || index >= static_cast<int32_t>(joysticks_.size())) return false;
    *caps = joysticks_[index].caps;
    return true;
}

bool Input::JoystickState(int32_t index, JoystickPosition* position) const {
    std::lock_guard<std::mutex> lock(joystickMutex_);
    if (index < 0 || index >= static_cast<int32_t>(joysticks_.size())) return false;
    *position = joysticks_[index].position;
    return true;
}

void Input::SetKey(int32_t virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey >= static_cast<int32_t>(keys_.size())) return;
    // Stamped before the key shows as down, so a reader that sees it down also sees the press. A key
    // already down (the system's repeat) is no new press.
    if (down && !keys_[virtualKey].load()) {
        std::lock_guard<std::mutex> lock(pressMutex_);
        const uint64_t tick = Stamp();
        lastPress_[virtualKey].store(tick);
        clock_.store(tick);
    }
    keys_[virtualKey].store(down);
}

void Input::StoreCursor(int32_t x, int32_t y) {
    cursor_.store(PackCursor(x, y));
}

void Input::StoreJoystick(int32_t index, const JoystickCaps& caps, const JoystickPosition& position) {
    // The index is held below kMaxJoysticks; the vector grows to fit, with default joysticks
    // filling any gap.
    if (index < 0 || index >= kMaxJoysticks) return;
    std::lock_guard<std::mutex> lock(joystickMutex_);
    if (index >= static_cast<int32_t>(joysticks_.size())) joysticks_.resize(static_cast<size_t>(index) + 1);
    // Buttons already down when a joystick comes are pressed as it comes.
    Joystick joystick{caps, JoystickPosition{position.x, position.y, 0}, {}};
    {
        std::lock_guard<std::mutex> stamping(pressMutex_);
        // The starting position carries a button mask of 0, so every button down in position
        // counts as going down and gets a stamp.
        StampButtons(joystick, position.buttons);
    }
    joystick.position = position;
    joysticks_[index] = joystick;
}

void Input::StoreJoystickPosition(int32_t index, const JoystickPosition& position) {
    std::lock_guard<std::mutex> lock(joystickMutex_);
    if (index < 0 || index >= static_cast<int32_t>(joysticks_.size())) return;
    {
        std::lock_guard<std::mutex> stamping(pressMutex_);
        // Stamped before the new position is stored, because StampButtons compares against the old
        // buttons.
        StampButtons(joysticks_[index], position.buttons);
    }
    joysticks_[index].position = position;
}

void Input::RemoveJoystick(int32_t index) {
    std::lock_guard<std::mutex> lock(joystickMutex_);
    // The erase shifts every later joystick down one index.
    if (index >= 0 && index < static_cast<int32_t>(joysticks_.size()))
        joysticks_.erase(joysticks_.begin() + index);
}

bool PressWatch::Look(const Input& input, int32_t virtualKey) {
    const uint64_t now = input.PressClock();
    return Judge(now, input.LastPress(virtualKey), input.HeardAt());
}

bool PressWatch::LookAtJoystick(const Input& input, int32_t index, int32_t button) {
    const uint64_t now = input.PressClock();
    return Judge(now, input.LastJoystickPress(index, button), input.HeardAt());
}

// Example: lookedAt_ 5, clock read 7, key stamped 6 and heard 4: 6 is above both 5 and 4, so it is
// news, and lookedAt_ becomes 7.
bool PressWatch::Judge(uint64_t now, uint64_t last, uint64_t heard) {
    // The first look only takes its bearings: it reports nothing and records what is there, so a
    // press from before the watch started is never news. A press stamped at or before heard is not
    // news either.
    const bool news = watching_ && last > std::max(lookedAt_, heard);
    watching_ = true;
    // A press stamped after the clock was read is counted as seen if it was news now, and left for
    // the next look if its stamp was not there yet.
    lookedAt_ = std::max({lookedAt_, now, last});
    return news;
}
