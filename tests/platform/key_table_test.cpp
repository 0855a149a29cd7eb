/*
 * Tests how backend key events become virtual-key codes. A key's character is used when the table
 * knows it, and its scancode position is used otherwise. The number pad follows Num Lock, and
 * sided modifiers map to unsided ones. Control characters come from keys, and a held right Alt is
 * decided to count as Alt or not. The last test checks that the table of named keys matches
 * exactly the set of codes these functions can produce.
 */
#include "platform/key_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds a key with no character: the scancode flag marks the key value, and the same scancode
// goes in as the position.
int32_t Key(int32_t scancode, bool numLock = true) {
    return VirtualKeyFromKey(kScancodeKeyFlag | scancode, scancode, numLock);
}

}  // namespace

TEST(KeyTable, CharacterKeysFollowTheLayout) {
    // Letters map to their upper-case code whatever their scancode, so the layout decides the
    // code.
    EXPECT_EQ(VirtualKeyFromKey('a', 4, true), 'A');
    EXPECT_EQ(VirtualKeyFromKey('z', 28, true), 'Z');  // a German layout's Z sits where Y is
    EXPECT_EQ(VirtualKeyFromKey('0', 39, true), '0');
    EXPECT_EQ(VirtualKeyFromKey('\r', 40, true), VK_RETURN);
    EXPECT_EQ(VirtualKeyFromKey(27, 41, true), VK_ESCAPE);
    EXPECT_EQ(VirtualKeyFromKey(' ', 44, true), VK_SPACE);
    EXPECT_EQ(VirtualKeyFromKey(127, 76, true), VK_DELETE);
    EXPECT_EQ(VirtualKeyFromKey('/', 56, true), VK_OEM_2);
    // A character the table does not know goes by the key's position.
    EXPECT_EQ(VirtualKeyFromKey(0xE4, 52, true), VK_OEM_7);
    // '&' sits on scancode 30, the position of the 1 key, so it reads as '1'.
    EXPECT_EQ(VirtualKeyFromKey('&', 30, true), '1');
}

TEST(KeyTable, KeysWithoutCharacters) {
    EXPECT_EQ(Key(58), VK_F1);
    // The function keys run on from F1 by scancode, so scancode 69 is F1 plus 11 and 115 is F1
    // plus 23.
    EXPECT_EQ(Key(69), VK_F1 + 11);
    EXPECT_EQ(Key(115), VK_F1 + 23);
    EXPECT_EQ(Key(80), VK_LEFT);
    EXPECT_EQ(Key(82), VK_UP);
    EXPECT_EQ(Key(75), VK_PRIOR);
    EXPECT_EQ(Key(225), VK_LSHIFT);
    EXPECT_EQ(Key(228), VK_RCONTROL);
    EXPECT_EQ(Key(226), VK_LMENU);
    EXPECT_EQ(Key(88), VK_RETURN);
    EXPECT_EQ(Key(102), 0);  // power: no code
    EXPECT_EQ(Key(232), 0);
    // Scancodes outside the table and negative input both give 0, meaning no key.
    EXPECT_EQ(VirtualKeyFromKey(kScancodeKeyFlag | 5000, 5000, true), 0);
    EXPECT_EQ(VirtualKeyFromKey(-1, -1, true), 0);
}

TEST(KeyTable, NumberPadFollowsNumLock) {
    EXPECT_EQ(Key(98), VK_NUMPAD0);
    EXPECT_EQ(Key(97), VK_NUMPAD0 + 9);
    EXPECT_EQ(Key(99), VK_DECIMAL);
    EXPECT_EQ(Key(85), VK_MULTIPLY);
    // With Num Lock off, the pad digits give the navigation codes instead. Multiply has no second
    // meaning, so it stays the same either way.
    EXPECT_EQ(Key(96, false), VK_UP);
    EXPECT_EQ(Key(93, false), VK_CLEAR);
    EXPECT_EQ(Key(98, false), VK_INSERT);
    EXPECT_EQ(Key(99, false), VK_DELETE);
    EXPECT_EQ(Key(85, false), VK_MULTIPLY);
}

TEST(KeyTable, UnsidedCodesAndControlCharacters) {
    EXPECT_EQ(UnsidedVirtualKey(VK_RSHIFT), VK_SHIFT);
    EXPECT_EQ(UnsidedVirtualKey(VK_LCONTROL), VK_CONTROL);
    EXPECT_EQ(UnsidedVirtualKey(VK_RMENU), VK_MENU);
    EXPECT_EQ(UnsidedVirtualKey('Q'), 'Q');
    // Return, Backspace and Escape give their control codes with or without Ctrl. A letter gives
    // its control code only with Ctrl, so 'C' is 67 minus 64, which is 3. Anything else gives -1.
    EXPECT_EQ(ControlCharacter(VK_RETURN, false), 13);
    EXPECT_EQ(ControlCharacter(VK_BACK, true), 8);
    EXPECT_EQ(ControlCharacter(VK_ESCAPE, false), 27);
    EXPECT_EQ(ControlCharacter('C', true), 3);
    EXPECT_EQ(ControlCharacter('C', false), -1);
    EXPECT_EQ(ControlCharacter(VK_F1, true), -1);
}

TEST(KeyTable, RightAltCountsAsAltUnlessTheLayoutTypesWithIt) {
    struct Case {
        Modifiers held;
        bool alt;
    };
    const Case cases[] = {
        {{.leftAlt = true}, true},
        {{.rightAlt = true}, true},
        {{.leftAlt = true, .rightAltTypes = true}, true},
        {{.rightAlt = true, .rightAltTypes = true}, false},  // AltGr types a character
        {{.leftAlt = true, .ctrl = true}, false},
        {{.rightAlt = true, .ctrl = true}, false},  // AltGr as Ctrl+Alt
        {{.ctrl = true}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AltHeld(c.held), c.alt)
            << c.held.leftAlt << c.held.rightAlt << c.held.ctrl << c.held.rightAltTypes;
}

// The named keys are exactly the codes the backends report, each with a name: every key the input
// settings can record has one, and a code from a file that no key gives is never taken for a key.
TEST(KeyTable, TheNamedKeysAreTheKeysTheBackendsReport) {
    // Gathers every code the backends can report. This covers all characters and scancodes in the
    // range, with Num Lock both ways, plus mouse buttons and the unsided form of each code. Zero
    // is then dropped because it means no key.
    std::set<int32_t> reported;
    for (const bool numLock : {true, false}) {
        for (int32_t character = -1; character < 0x400; ++character)
            reported.insert(VirtualKeyFromKey(character, -1, numLock));
        for (int32_t scancode = -1; scancode < 0x400; ++scancode)
            reported.insert(VirtualKeyFromKey(kScancodeKeyFlag | scancode, scancode, numLock));
    }
    for (int32_t button = -1; button < 0x100; ++button) reported.insert(VirtualKeyFromButton(button));
    for (const int32_t code : std::set<int32_t>(reported)) reported.insert(UnsidedVirtualKey(code));
    reported.erase(0);
    std::set<int32_t> named;
    for (const NamedKey& key : NamedKeys()) {
        EXPECT_NE(key.name[0], '\0') << key.code;
        named.insert(key.code);
    }
    EXPECT_EQ(named, reported);
    // The two limits are the largest and smallest 32-bit signed values. 0xFFFFFFFF would read as
    // -1 if narrowed to 32 bits, yet none of the three may name a key.
    for (int64_t code = -2; code < 0x400; ++code) EXPECT_EQ(NamesKey(code), named.count(code) == 1) << code;
    for (const int64_t code : {int64_t{0xFFFFFFFF}, int64_t{0x7FFFFFFF}, int64_t{-0x80000000LL}})
        EXPECT_FALSE(NamesKey(code)) << code;
}
