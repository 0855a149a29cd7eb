/*
 * Turns the keys and mouse buttons a backend reports into virtual-key codes, and names those
 * codes. VirtualKeyFromKey tries the character a key types first, then the key's scancode in a
 * table built at compile time, then remaps the number pad when num lock is off. The named keys are
 * kept in strictly rising code order, which a static_assert checks, so that NamesKey can search
 * them by halving. The other functions fold sided modifiers into unsided ones, map mouse buttons,
 * and work out control characters and whether a press counts as Alt.
 */
#include "platform/key_table.h"

#include <algorithm>
#include <array>

namespace {

// What the backends report (the scancode table and the characters below, the number pad without
// num lock, the unsided modifiers, the mouse buttons), named; a key added there is added here, and
// the key table's tests hold the two to each other.
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {VK_LBUTTON, "Left button"}, {VK_RBUTTON, "Right button"}, {VK_MBUTTON, "Middle button"},
    {VK_BACK, "Backspace"}, {VK_TAB, "Tab"}, {VK_CLEAR, "Clear"}, {VK_RETURN, "Enter"},
    {VK_SHIFT, "Shift"}, {VK_CONTROL, "Ctrl"}, {VK_MENU, "Alt"}, {VK_PAUSE, "Pause"},
    {VK_CAPITAL, "Caps Lock"}, {VK_ESCAPE, "Escape"}, {VK_SPACE, "Space"}, {VK_PRIOR, "Page Up"},
    {VK_NEXT, "Page Down"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"},
    {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_SNAPSHOT, "Print"}, {VK_INSERT, "Insert"},
    {VK_DELETE, "Delete"},
    {'0', "0"}, {'1', "1"}, {'2', "2"}, {'3', "3"}, {'4', "4"}, {'5', "5"}, {'6', "6"}, {'7', "7"},
    {'8', "8"}, {'9', "9"},
    {'A', "A"}, {'B', "B"}, {'C', "C"}, {'D', "D"}, {'E', "E"}, {'F', "F"}, {'G', "G"}, {'H', "H"},
    {'I', "I"}, {'J', "J"}, {'K', "K"}, {'L', "L"}, {'M', "M"}, {'N', "N"}, {'O', "O"}, {'P', "P"},
    {'Q', "Q"}, {'R', "R"}, {'S', "S"}, {'T', "T"}, {'U', "U"}, {'V', "V"}, {'W', "W"}, {'X', "X"},
    {'Y', "Y"}, {'Z', "Z"},
    {VK_LWIN, "Left Windows"}, {VK_RWIN, "Right Windows"}, {VK_APPS, "Menu"},
    {VK_NUMPAD0, "Num 0"}, {VK_NUMPAD0 + 1, "Num 1"}, {VK_NUMPAD0 + 2, "Num 2"},
    {VK_NUMPAD0 + 3, "Num 3"}, {VK_NUMPAD0 + 4, "Num 4"}, {VK_NUMPAD0 + 5, "Num 5"},
    {VK_NUMPAD0 + 6, "Num 6"}, {VK_NUMPAD0 + 7, "Num 7"}, {VK_NUMPAD0 + 8, "Num 8"},
    {VK_NUMPAD0 + 9, "Num 9"}, {VK_MULTIPLY, "Num *"}, {VK_ADD, "Num +"}, {VK_SUBTRACT, "Num -"},
    {VK_DECIMAL, "Num ."}, {VK_DIVIDE, "Num /"},
    {VK_F1, "F1"}, {VK_F1 + 1, "F2"}, {VK_F1 + 2, "F3"}, {VK_F1 + 3, "F4"}, {VK_F1 + 4, "F5"},
    {VK_F1 + 5, "F6"}, {VK_F1 + 6, "F7"}, {VK_F1 + 7, "F8"}, {VK_F1 + 8, "F9"}, {VK_F1 + 9, "F10"},
    {VK_F1 + 10, "F11"}, {VK_F1 + 11, "F12"}, {VK_F1 + 12, "F13"}, {VK_F1 + 13, "F14"},
    {VK_F1 + 14, "F15"}, {VK_F1 + 15, "F16"}, {VK_F1 + 16, "F17"}, {VK_F1 + 17, "F18"},
    {VK_F1 + 18, "F19"}, {VK_F1 + 19, "F20"}, {VK_F1 + 20, "F21"}, {VK_F1 + 21, "F22"},
    {VK_F1 + 22, "F23"}, {VK_F1 + 23, "F24"},
    {VK_NUMLOCK, "Num Lock"}, {VK_SCROLL, "Scroll Lock"},
    {VK_LSHIFT, "Left Shift"}, {VK_RSHIFT, "Right Shift"}, {VK_LCONTROL, "Left Ctrl"},
    {VK_RCONTROL, "Right Ctrl"}, {VK_LMENU, "Left Alt"}, {VK_RMENU, "Right Alt"},
    {VK_OEM_1, ";"}, {VK_OEM_PLUS, "="}, {VK_OEM_COMMA, ","}, {VK_OEM_MINUS, "-"},
    {VK_OEM_PERIOD, "."}, {VK_OEM_2, "/"}, {VK_OEM_3, "`"}, {VK_OEM_4, "["}, {VK_OEM_5, "\\"},
    {VK_OEM_6, "]"}, {VK_OEM_7, "'"}, {VK_OEM_102, "<"}};
// clang-format on

constexpr bool InCodeOrder() {
    // The test is strictly rising, so a code listed twice fails it as well as one out of place.
    for (size_t i = 1; i < std::size(kNamedKeys); ++i)
        if (kNamedKeys[i - 1].code >= kNamedKeys[i].code) return false;
    return true;
}
// A table out of order stops the build; otherwise lower_bound in NamesKey would silently miss
// codes.
static_assert(InCodeOrder(), "NamesKey looks codes up by halving");

// Scancodes 0 to 231: the highest one set below is 231. Any scancode at or past this count gets no
// key in VirtualKeyFromKey.
constexpr int kScancodeCount = 232;

constexpr std::array<uint8_t, kScancodeCount> BuildScancodeTable() {
    // Zero-filled, so every scancode not set below gives 0, no key.
    std::array<uint8_t, kScancodeCount> t{};
    // Usage 4 is A, so scancode 4 + i gives 'A' + i; for example, 29 gives 'Z'.
    for (int i = 0; i < 26; ++i) t[4 + i] = static_cast<uint8_t>('A' + i);
    // The digit row runs 1 to 9 at 30 to 38 with 0 after them at 39, so '0' is set on its own.
    for (int i = 0; i < 9; ++i) t[30 + i] = static_cast<uint8_t>('1' + i);
    t[39] = '0';
    t[40] = VK_RETURN;
    t[41] = VK_ESCAPE;
    t[42] = VK_BACK;
    t[43] = VK_TAB;
    // Scancodes 49 and 50 both give VK_OEM_5, so both positions read as the same key.
    t[44] = VK_SPACE;
    t[45] = VK_OEM_MINUS;
    t[46] = VK_OEM_PLUS;
    t[47] = VK_OEM_4;
    t[48] = VK_OEM_6;
    t[49] = VK_OEM_5;
    t[50] = VK_OEM_5;
    t[51] = VK_OEM_1;
    t[52] = VK_OEM_7;
    t[53] = VK_OEM_3;
    t[54] = VK_OEM_COMMA;
    t[55] = VK_OEM_PERIOD;
    t[56] = VK_OEM_2;
    t[57] = VK_CAPITAL;
    // Function keys 1 to 12 sit at 58 to 69; 13 to 24 continue at 104 below.
    for (int i = 0; i < 12; ++i) t[58 + i] = static_cast<uint8_t>(VK_F1 + i);
    t[70] = VK_SNAPSHOT;
    t[71] = VK_SCROLL;
    t[72] = VK_PAUSE;
    t[73] = VK_INSERT;
    t[74] = VK_HOME;
    t[75] = VK_PRIOR;
    t[76] = VK_DELETE;
    t[77] = VK_END;
    t[78] = VK_NEXT;
    t[79] = VK_RIGHT;
    t[80] = VK_LEFT;
    t[81] = VK_DOWN;
    t[82] = VK_UP;
    t[83] = VK_NUMLOCK;
    t[84] = VK_DIVIDE;
    t[85] = VK_MULTIPLY;
    t[86] = VK_SUBTRACT;
    t[87] = VK_ADD;
    // A second scancode also gives VK_RETURN, so both Enter keys report the same code.
    t[88] = VK_RETURN;
    // The number pad has 1 to 9 first, at 89 to 97, and 0 last, at 98: scancode 89 gives
    // VK_NUMPAD0 + 1.
    for (int i = 0; i < 9; ++i) t[89 + i] = static_cast<uint8_t>(VK_NUMPAD0 + 1 + i);
    t[98] = VK_NUMPAD0;
    t[99] = VK_DECIMAL;
    t[100] = VK_OEM_102;
    t[101] = VK_APPS;
    for (int i = 0; i < 12; ++i) t[104 + i] = static_cast<uint8_t>(VK_F1 + 12 + i);
    // Modifiers come back sided here; UnsidedVirtualKey folds them when a caller needs either
    // side.
    t[224] = VK_LCONTROL;
    t[225] = VK_LSHIFT;
    t[226] = VK_LMENU;
    t[227] = VK_LWIN;
    t[228] = VK_RCONTROL;
    t[229] = VK_RSHIFT;
    t[230] = VK_RMENU;
    t[231] = VK_RWIN;
    return t;
}

constexpr std::array<uint8_t, kScancodeCount> kScancodeTable = BuildScancodeTable();

// Keys reported by the character they type.
int32_t FromCharacter(int32_t c) {
    // Keycodes are lower case, so 'q' becomes 'Q', the virtual key. An upper-case keycode matches
    // nothing and falls to the scancode.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= '0' && c <= '9') return c;
    switch (c) {
        case '\b':
            return VK_BACK;
        case '\t':
            return VK_TAB;
        case '\r':
            return VK_RETURN;
        case 27:
            return VK_ESCAPE;
        case ' ':
            return VK_SPACE;
        case 127:
            return VK_DELETE;
        case '-':
            return VK_OEM_MINUS;
        case '=':
            return VK_OEM_PLUS;
        case '[':
            return VK_OEM_4;
        case ']':
            return VK_OEM_6;
        case '\\':
            return VK_OEM_5;
        case ';':
            return VK_OEM_1;
        case '\'':
            return VK_OEM_7;
        case '`':
            return VK_OEM_3;
        case ',':
            return VK_OEM_COMMA;
        case '.':
            return VK_OEM_PERIOD;
        case '/':
            return VK_OEM_2;
        // 0 leaves the decision to the scancode table.
        default:
            return 0;
    }
}

// The number pad without num lock, as the keys printed under the digits.
int32_t NumberPadNavigation(int32_t vk) {
    // Indexed by the digit: each entry is the key printed under that digit, so VK_NUMPAD0 + 8
    // gives VK_UP and VK_NUMPAD0 gives VK_INSERT.
    static constexpr int32_t kDigits[10] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                            VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return kDigits[vk - VK_NUMPAD0];
    if (vk == VK_DECIMAL) return VK_DELETE;
    // Every other code passes through unchanged, 0 included.
    return vk;
}

}  // namespace

int32_t VirtualKeyFromKey(int32_t keycode, int32_t scancode, bool numLock) {
    // A flagged keycode carries a scancode, not a character, so it skips FromCharacter. A letter's
    // keycode wins over its position: 'q' gives 'Q' whatever its scancode.
    int32_t vk = (keycode & kScancodeKeyFlag) ? 0 : FromCharacter(keycode);
    // A negative or too-large scancode leaves vk at 0.
    if (vk == 0 && scancode >= 0 && scancode < kScancodeCount) vk = kScancodeTable[scancode];
    // Applied to the result of either path; only number pad codes change.
    if (!numLock) vk = NumberPadNavigation(vk);
    return vk;
}

std::span<const NamedKey> NamedKeys() {
    // A span over a static array, so it stays valid for the whole run.
    return kNamedKeys;
}

bool NamesKey(int64_t code) {
    // The code is taken as int64_t, so a code read from elsewhere that lies outside the int32
    // range compares without narrowing and is not found.
    const auto* found = std::lower_bound(std::begin(kNamedKeys), std::end(kNamedKeys), code,
                                         [](const NamedKey& key, int64_t c) { return key.code < c; });
    // lower_bound gives the first entry not below the code, so an exact match must still be
    // checked.
    return found != std::end(kNamedKeys) && found->code == code;
}

int32_t VirtualKeyFromButton(int32_t button) {
    // VK_MBUTTON is 0x04 and VK_RBUTTON is 0x02, so backend button 2 (middle) does not map to code
    // 2.
    switch (button) {
        case 1:
            return VK_LBUTTON;
        case 2:
            return VK_MBUTTON;
        case 3:
            return VK_RBUTTON;
        default:
            return 0;
    }
}

int32_t UnsidedVirtualKey(int32_t virtualKey) {
    switch (virtualKey) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return virtualKey;
    }
}

int32_t ControlCharacter(int32_t virtualKey, bool ctrl) {
    switch (virtualKey) {
        // These four keys give their character whether or not Ctrl is held.
        case VK_BACK:
            return 8;
        case VK_TAB:
            return 9;
        case VK_RETURN:
            return 13;
        case VK_ESCAPE:
            return 27;
        default:
            break;
    }
    // Ctrl+A gives 1 and Ctrl+Z gives 'Z' - 'A' + 1 = 26.
    if (ctrl && virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 1;
    return -1;
}

bool AltHeld(const Modifiers& modifiers) {
    // Right Alt alone counts only when rightAltTypes is false: with rightAltTypes true, only left
    // Alt makes this true.
    const bool alt = modifiers.leftAlt || (modifiers.rightAlt && !modifiers.rightAltTypes);
    // Ctrl cancels Alt, so Ctrl+Alt+key is never an Alt press.
    return alt && !modifiers.ctrl;
}
