/*
 * Drives a GameHarness as a player at a keyboard and mouse would. Dialog key sets replace three of
 * the demo's eight action keys and are crossed with screen places to make parametrised cases. The
 * typing, escape and double-click helpers schedule press and release steps with game.At and return
 * a later time, so calls can chain. RestTypeAndLook adds a WindowWatch so the test learns whether
 * a window came or went while the text was typed.
 */
#include "tests/support/keyboard_typing.h"

#include <cctype>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "platform/key_table.h"
#include "shell/frame_timer.h"
#include "shell/input_device.h"
#include "tests/support/game_harness.h"
#include "tools/content/demo_content.h"
#include "tools/content/startup_archive.h"

namespace {

// DialogKeyCodes and BindDialogKeys index actions 0 to 7.
static_assert(std::size(kDemoPlayerKeys) == 8, "the demo binds eight actions");

// A key no screen reads: the window watch's.
constexpr int32_t kWatchKey = VK_SCROLL;

// Letter and digit key codes equal their uppercase ASCII values, so 'a' gives 'A' (0x41). Any
// other character throws.
int32_t KeyOf(char c) {
    if (c == ' ') return VK_SPACE;
    if (c == '\b') return VK_BACK;
    if (c == '\r') return VK_RETURN;
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) return std::toupper(static_cast<unsigned char>(c));
    throw std::invalid_argument(std::string("no key types '") + c + "'");
}

// Whether a window started or ended since Start. Every window forgets the input so far as it
// starts and as it ends (ForgetInputSoFar): the watch presses a key that nothing reads, and a
// window that came or went has heard that press.
class WindowWatch {
  public:
    explicit WindowWatch(GameHarness& game) : game_(game) {}
    void Start() {
        // Straight into the key state: no key queue, no character.
        game_.SetButton(kWatchKey, true);
        game_.SetButton(kWatchKey, false);
        // pressed_ holds the stamp of this press; WindowCameOrWent is true once HeardAt has
        // reached it.
        pressed_ = game_.Host().Input().LastPress(kWatchKey);
    }
    bool WindowCameOrWent() const { return game_.Host().Input().HeardAt() >= pressed_; }

  private:
    GameHarness& game_;
    uint64_t pressed_ = 0;
};

}  // namespace

std::vector<DialogKeys> BindableDialogKeys() {
    // The first set uses the demo's own codes for actions 4 to 6; the second uses letters and a
    // digit.
    return {{"DemoKeys", kDemoPlayerKeys[4], kDemoPlayerKeys[5], kDemoPlayerKeys[6]},
            {"LettersAndADigit", 'I', 'E', '4'}};
}

// Key sets form the outer loop: two sets over three places give six cases, all three places of the
// first set coming first.
std::vector<TypingCase> TypingCases(const std::vector<const char*>& placeNames) {
    std::vector<TypingCase> cases;
    for (const DialogKeys& keys : BindableDialogKeys())
        for (size_t place = 0; place < placeNames.size(); ++place)
            cases.push_back({keys, place, placeNames[place]});
    return cases;
}

std::string TypingCaseName(const TypingCase& c) {
    return std::string(c.keys.name) + c.placeName;
}

// Lets Google Test print a case by its name.
void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << TypingCaseName(c);
}

// Only actions 4, 5 and 6 are replaced; 0 to 3 and 7 keep the demo's codes.
std::vector<uint32_t> DialogKeyCodes(const DialogKeys& keys) {
    std::vector<uint32_t> codes(std::begin(kDemoPlayerKeys), std::end(kDemoPlayerKeys));
    codes[4] = keys.primary;
    codes[5] = keys.secondary;
    codes[6] = keys.close;
    return codes;
}

void BindDialogKeys(InputDevice& device, const DialogKeys& keys) {
    const std::vector<uint32_t> c = DialogKeyCodes(keys);
    device.Actions().SetCodes({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
    device.SetJoystickNumber(0);
    device.SetMouseEnabled(true);
}

std::string DialogKeysFile(const DialogKeys& keys) {
    return InputDeviceFile(DialogKeyCodes(keys), true);
}

// Each character is pressed and typed at its time and released one frame period later, and the
// next character comes kKeystrokeMs later. "AB" at 1000 types A at 1000 and B at 1000 +
// kKeystrokeMs, and returns 1000 + 2 * kKeystrokeMs.
uint32_t TypeLikeAKeyboard(GameHarness& game, uint32_t time, const std::string& text) {
    for (char c : text) {
        const int32_t key = KeyOf(c);
        game.At(time, [&game, key, c] {
            game.PressKey(key);
            game.TypeChar(static_cast<uint8_t>(c));
        });
        game.At(time + FrameTimer::kFramePeriod, [&game, key] { game.ReleaseKey(key); });
        time += kKeystrokeMs;
    }
    return time;
}

void EscapeFrom(GameHarness& game, uint32_t time, int count) {
    // Presses come 300 ms apart. The typed character is VK_ESCAPE because the Escape key code and
    // the ASCII escape character are both 0x1B.
    for (int i = 0; i < count; ++i, time += 300) {
        game.At(time, [&game] {
            game.PressKey(VK_ESCAPE);
            game.TypeChar(VK_ESCAPE);
        });
        game.At(time + FrameTimer::kFramePeriod, [&game] { game.ReleaseKey(VK_ESCAPE); });
    }
}

uint32_t DoubleClickAt(GameHarness& game, uint32_t time, int32_t x, int32_t y) {
    // Two presses 160 ms apart, each held 80 ms. The return is the second press's time, so its
    // release at +240 is still pending.
    for (uint32_t click : {time, time + 160}) {
        game.At(click, [&game, x, y] {
            game.MovePointer(x, y);
            game.SetButton(VK_LBUTTON, true);
        });
        game.At(click + 80, [&game] { game.SetButton(VK_LBUTTON, false); });
    }
    return time + 160;
}

uint32_t RestTypeAndLook(GameHarness& game, uint32_t time, int32_t x, int32_t y, const std::string& text,
                         std::function<void(bool windowCameOrWent)> look) {
    // Shared so that both scheduled actions keep the watch alive after this returns.
    auto watch = std::make_shared<WindowWatch>(game);
    game.At(time, [&game, x, y, watch] {
        game.MovePointer(x, y);
        watch->Start();
    });
    // Typing starts 100 ms after the pointer moves and the watch presses, and look runs 200 ms
    // after the last keystroke's slot.
    time = TypeLikeAKeyboard(game, time + 100, text) + 200;
    game.At(time, [watch, look = std::move(look)] { look(watch->WindowCameOrWent()); });
    return time + 100;
}
