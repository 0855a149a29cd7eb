// Keyboard, mouse and joystick state as the game thread polls it. The backend's event side writes
// it (the SDL backend on the main thread, tests directly); any thread may read it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/key_table.h"

// Joystick axes report positions from min to max (0 to 65535 on the backends here).
struct JoystickCaps {
    uint32_t xMin = 0;
    uint32_t xMax = 65535;
    uint32_t yMin = 0;
    uint32_t yMax = 65535;
    int32_t buttons = 0;
};

struct JoystickPosition {
    uint32_t x = 32767;
    uint32_t y = 32767;
    uint32_t buttons = 0;  // bit n: button n + 1 is down
};

struct CursorPosition {
    int32_t x = 0;
    int32_t y = 0;
};

class Input {
  public:
    static constexpr int32_t kMaxJoysticks = 16;

    Input() = default;
    virtual ~Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // By virtual-key code; VK_LBUTTON, VK_RBUTTON and VK_MBUTTON are the mouse buttons, and
    // VK_SHIFT, VK_CONTROL and VK_MENU answer for either side. Codes outside 0-255 read as up.
    bool KeyDown(int32_t virtualKey) const;
    // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
    bool MouseButtonDown(int32_t button) const { return KeyDown(button); }
    // Presses are stamped on one clock for every key, mouse button and joystick button: each press
    // takes the next tick. Readers tell new presses by their stamps (PressWatch), so a click shorter
    // than the time between two polls is not lost, and each reader hears of every press once.
    // The tick of the key's (or mouse button's) latest press, 0 for none; the unsided codes answer for
    // either side.
    uint64_t LastPress(int32_t virtualKey) const;
    // The same for button 0-31 of a joystick; 0 for a joystick that is not connected.
    uint64_t LastJoystickPress(int32_t index, int32_t button) const;
    // The tick of the latest press of anything.
    uint64_t PressClock() const { return clock_.load(); }
    // Every press so far is heard: no reader takes it as news any more, whether it looked since or
    // not. What ends or starts a screen calls it, so the presses of one screen are not news to the
    // next.
    void HearAllPresses() { heard_.store(clock_.load()); }
    // The clock at the last HearAllPresses: presses up to this tick were heard.
    uint64_t HeardAt() const { return heard_.load(); }
    // Whether the key is down from a press that was heard already: held over from before the screen
    // that reads the keys now began.
    bool HeldOver(int32_t virtualKey) const;

    // In picture coordinates: (0, 0) is the picture's top-left pixel whatever the window's size.
    CursorPosition Cursor() const;
    // Moves the pointer there; the backend moves the system's pointer too.
    virtual void SetCursor(int32_t x, int32_t y);

    int32_t JoystickCount() const;
    // False for an index that is not connected.
    bool JoystickCapabilities(int32_t index, JoystickCaps* caps) const;
    bool JoystickState(int32_t index, JoystickPosition* position) const;

  protected:
    void SetKey(int32_t virtualKey, bool down);
    void StoreCursor(int32_t x, int32_t y);
    // A joystick at an index below kMaxJoysticks; an index past the end adds empty slots.
    void StoreJoystick(int32_t index, const JoystickCaps& caps, const JoystickPosition& position);
    void StoreJoystickPosition(int32_t index, const JoystickPosition& position);
    void RemoveJoystick(int32_t index);

  private:
    struct Joystick {
        JoystickCaps caps;
        JoystickPosition position;
        std::array<uint64_t, 32> lastPress{};  // by button
    };

    // The next tick, for a press made now; writers hold pressMutex_.
    uint64_t Stamp();
    // Ticks for the buttons of the joystick that went down from one position to the next.
    void StampButtons(Joystick& joystick, uint32_t buttons);

    std::array<std::atomic<bool>, 256> keys_{};
    std::array<std::atomic<uint64_t>, 256> lastPress_{};
    // A press's tick is stored with its key before the clock shows it, so a reader that sees the
    // clock at a tick also sees every press up to it.
    std::atomic<uint64_t> clock_{0};
    std::atomic<uint64_t> heard_{0};
    std::mutex pressMutex_;
    std::atomic<int64_t> cursor_{0};  // x in the low half, y in the high half: read together
    mutable std::mutex joystickMutex_;
    std::vector<Joystick> joysticks_;
};

// One reader's view of a key's or button's presses (a key mapping's action, a screen waiting for a
// click). A press is news once, at the reader's first look after it. It is no news to a reader that
// had not looked at all before it was made, nor once the presses were all heard
// (Input::HearAllPresses): a key pressed while another screen read the keys, or before a device
// started polling, is not a fresh press. The key watched may change between looks (a new mapping):
// a press made since the last look is news whatever key it was made on.
class PressWatch {
  public:
    // Whether the key went down since the last look; the first look only starts watching.
    bool Look(const Input& input, int32_t virtualKey);
    // The same for a joystick's button.
    bool LookAtJoystick(const Input& input, int32_t index, int32_t button);
    // The next look starts watching again.
    void Forget() { watching_ = false; }

  private:
    // now: the clock read before the stamp of the latest press, last.
    bool Judge(uint64_t now, uint64_t last, uint64_t heard);

    bool watching_ = false;
    uint64_t lookedAt_ = 0;
};
