/*
 * Tests InputDevice by driving headless input and app backends, which SetUp installs as the input
 * services and TearDown clears. Devices get their mapping either from codes set directly on their
 * action map or from INPD blocks that are built with BlockWriter, written to a temp dir and read
 * back with a FileBlockReader. Each test changes the backend state, polls, and then checks Held
 * (-1 while down, 0 when up) and Pressed (1 only on the poll that first sees a press). Cases that
 * need fresh backend state install their own HeadlessInput through SetInputServices.
 */
#include "shell/input_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "platform/headless/headless_app.h"
#include "platform/headless/headless_input.h"
#include "shell/key_name.h"
#include "tests/support/temp_dir.h"
#include "tools/content/block_writer.h"

namespace {

// The count is written apart from the codes, so a test can store a count that disagrees with them.
// ACountBeyondThePayloadUsesTheCodesThere stores 40 with only two codes. Each code is a
// little-endian 32-bit value.
std::string KeysBlock(uint16_t count, const std::vector<uint32_t>& codes) {
    std::string payload;
    for (uint32_t c : codes) payload += LeU32(c);
    return SEBlock("KEYS", payload, LeU16(count));
}

// The two header fields are the mouse flag and the joystick number, each as a little-endian u32.
// The keys block is the only sub-block, and any extra payload bytes sit ahead of it.
std::string DeviceBlock(uint32_t mouse, uint32_t joystick, const std::string& keys,
                        const std::string& payload = "") {
    BlockWriter w;
    w.tag = "INPD";
    w.headerFields = LeU32(mouse) + LeU32(joystick);
    w.payload = payload;
    w.subBlocks = {keys};
    return w.SC();
}

class InputDeviceTest : public ::testing::Test {
  protected:
    // Cases that install their own backend for one iteration rely on TearDown to clear the
    // services after the test.
    void SetUp() override { SetInputServices({&input, &app}); }
    void TearDown() override { SetInputServices({}); }

    // Reads a stored device from bytes on disk.
    void Read(InputDevice& device, const std::string& bytes) {
        // The bytes go through a real file, so operator>> parses exactly what a stored device file
        // would hold.
        const std::string path = dir.Write("device.INPD", bytes).string();
        FileBlockReader reader;
        reader.Open(String(path.c_str()));
        reader >> device;
    }

    // Returns the bytes WriteKeysChunk produced, so tests can compare their size with StoredSize
    // or read them back into another device.
    std::string Written(const InputDevice& device) {
        const std::string path = (dir / "written.INPD").string();
        FW fw;
        fw.Create(String(path.c_str()));
        device.WriteKeysChunk(fw);
        fw.Close();
        return dir.Read("written.INPD");
    }

    TempDir dir;
    HeadlessInput input;
    HeadlessApp app;
};

// The first poll, with nothing down, sets the baseline; the key then goes down before the three
// polls that are recorded.
TEST_F(InputDeviceTest, HeldAndPressedAcrossPolls) {
    InputDevice device;
    device.Actions().SetCodes({VK_LEFT, VK_RIGHT, 'A'});
    device.Poll();
    input.SetKey(VK_LEFT, true);
    std::vector<int32_t> held, pressed;
    for (int i = 0; i < 3; ++i) {
        device.Poll();
        held.push_back(device.Actions().Held(0));
        pressed.push_back(device.Actions().Pressed(0));
    }
    // Held stays -1 on every poll the key is down, while Pressed is 1 only on the first of them.
    EXPECT_EQ(held, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(pressed, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(device.Actions().Held(1), 0);

    // After a release, the next press is news again. ResetActions then releases the action at
    // once, without a poll.
    input.SetKey(VK_LEFT, false);
    device.Poll();
    EXPECT_EQ(device.Actions().Held(0), 0);
    EXPECT_EQ(device.Actions().Pressed(0), 0);
    input.SetKey(VK_LEFT, true);
    device.Poll();
    EXPECT_EQ(device.Actions().Pressed(0), 1);
    device.ResetActions();
    EXPECT_EQ(device.Actions().Held(0), 0);
}

// A press is news to the polls that follow it: not to a device that starts polling after it, nor
// once every press was heard (a window started or ended while the device was not polled). A key
// still down at a poll that finds its action released is pressed, unless its press was heard: the
// first poll and a reset release every action. Each device hears of a press that follows its poll,
// whoever else polls the key.
TEST_F(InputDeviceTest, APressIsFreshOnlyToTheDevicesPollingWhenItIsMade) {
    // Before lists what the device did before the press: polled, never polled, polled then reset,
    // or polled while every press was then marked heard.
    enum Before { kPolled, kNeverPolled, kPolledThenReset, kPolledThenHeard };
    struct Case {
        const char* name;
        Before before;
        bool heldOn;  // still down at the poll
        int32_t pressed;
    };
    const Case cases[] = {
        {"pressed after the last poll", kPolled, false, 1},
        {"pressed and held after the last poll", kPolled, true, 1},
        {"pressed before the first poll", kNeverPolled, false, 0},
        {"held since before the first poll", kNeverPolled, true, 1},
        {"pressed before a reset", kPolledThenReset, false, 0},
        {"held across a reset", kPolledThenReset, true, 1},
        {"pressed while another screen read the keys", kPolledThenHeard, false, 0},
        {"held while another screen read the keys", kPolledThenHeard, true, 0},
    };
    // Each case gets its own backend, so key state and heard presses do not carry over from one
    // case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessInput keys;
        SetInputServices({&keys, &app});
        InputDevice device;
        InputDevice sameKey;
        device.Actions().SetCodes({'C'});
        sameKey.Actions().SetCodes({'C'});
        // sameKey polls before the press in every case, so the press is always news to it,
        // whatever happens to device.
        sameKey.Poll();
        if (c.before != kNeverPolled) device.Poll();
        keys.SetKey('C', true);
        // With heldOn false the key is tapped, going down and up before the poll, so only the
        // press record can make it pressed.
        if (!c.heldOn) keys.SetKey('C', false);
        if (c.before == kPolledThenReset) device.ResetActions();
        // HearAllPresses marks every press made so far as heard. Per the cases, neither the tap
        // nor the still-held key is pressed afterwards.
        if (c.before == kPolledThenHeard) keys.HearAllPresses();
        device.Poll();
        EXPECT_EQ(device.Actions().Pressed(0), c.pressed);
        // Held reads -1 when the poll counts a press, even for a tap that is already up, or when
        // the key is still down.
        EXPECT_EQ(device.Actions().Held(0), c.pressed != 0 || c.heldOn ? -1 : 0);
        // The device polling beside it hears of the same press (unless it was heard).
        sameKey.Poll();
        EXPECT_EQ(sameKey.Actions().Pressed(0), c.before == kPolledThenHeard ? 0 : 1);
        // And the next press is news to both.
        keys.SetKey('C', false);
        keys.SetKey('C', true);
        device.Poll();
        sameKey.Poll();
        EXPECT_EQ(device.Actions().Pressed(0), 1);
        EXPECT_EQ(sameKey.Actions().Pressed(0), 1);
    }
}

// A press made between a change of the mapping (the input settings write the new key into the
// action's slot) and the next poll is the new key's press; a press of the old key is not.
TEST_F(InputDeviceTest, APressMadeBetweenANewMappingAndThePollIsNotLost) {
    // 'O' is the mapped key at the first poll; 'C' is written into the slot afterwards, before the
    // tap.
    for (const int32_t tapped : {'C', 'O'}) {
        SCOPED_TRACE(static_cast<char>(tapped));
        InputDevice device;
        device.Actions().SetCodes({'O'});
        device.Poll();
        // ActionSlot(0) exposes the stored code of action 0. Writing 'C' there is what the input
        // settings do to change the mapping.
        StoreU32(device.ActionSlot(0), 'C');
        input.SetKey(tapped, true);
        input.SetKey(tapped, false);
        device.Poll();
        // Only the tap of the newly mapped 'C' is pressed; the tap of the old 'O' between the same
        // two polls is not.
        EXPECT_EQ(device.Actions().Pressed(0), tapped == 'C' ? 1 : 0);
    }
}

// A joystick's buttons are pressed as keys are: a press between two polls is not lost, and the
// button that ended another screen (every press heard), still held, is no press to a device that
// polls after it.
TEST_F(InputDeviceTest, JoystickButtonsArePressedOnceAndNotByTheButtonThatEndedAScreen) {
    const struct Case {
        const char* name;
        bool releasedBeforeThePoll;
        bool heard;
        int32_t pressed;
    } cases[] = {
        {"held", false, false, 1},
        {"tapped between two polls", true, false, 1},
        {"held from another screen", false, true, 0},
        {"tapped on another screen", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessInput sticks;
        SetInputServices({&sticks, &app});
        sticks.StoreJoystick(0, JoystickCaps{}, JoystickPosition{});
        InputDevice device;
        // Joystick number 1 in the stored block reads the backend's joystick 0, with eight actions
        // mapped.
        Read(device, DeviceBlock(0, 1, KeysBlock(8, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})));
        device.Poll();
        // Button mask 0x4, with the stick centred, drives action 6. JoystickThresholdsAndButtons
        // shows the buttons start at action 4, one bit per action.
        sticks.StoreJoystickPosition(0, JoystickPosition{32767, 32767, 0x4});
        // A tap between polls is a release stored before the poll that still counts as pressed.
        if (c.releasedBeforeThePoll) sticks.StoreJoystickPosition(0, JoystickPosition{});
        if (c.heard) sticks.HearAllPresses();
        device.Poll();
        EXPECT_EQ(device.Actions().Pressed(6), c.pressed);
        device.Poll();
        // A second poll with no new press never reports pressed, whether or not the first one did.
        EXPECT_EQ(device.Actions().Pressed(6), 0);
    }
    // Restores the fixture backend before sticks, the local backend, goes out of scope.
    SetInputServices({&input, &app});
}

TEST_F(InputDeviceTest, CodesOutsideTheKeyTableReadAsUp) {
    InputDevice device;
    // No code of 0x100 or above reads down, even though all 256 keys are held. That includes
    // 0xFFFFFFFF and 0x80000041, whose low byte equals 'A'.
    device.Actions().SetCodes({0x100, 0xFFFFFFFFu, 0x80000041u, 'A'});
    input.SetKey('A', true);
    for (int32_t k = 0; k < 256; ++k) input.SetKey(k, true);
    device.Poll();
    EXPECT_EQ(device.Actions().Held(0), 0);
    EXPECT_EQ(device.Actions().Held(1), 0);
    EXPECT_EQ(device.Actions().Held(2), 0);
    EXPECT_EQ(device.Actions().Held(3), -1);
}

// Without the flag, Poll leaves the position, wheel and buttons at zero and leaves the wheel sum
// in the app. PollWithMouse reads them for that one poll and takes the wheel sum, leaving 0.
TEST_F(InputDeviceTest, MouseIsPolledOnlyWithTheFlagOrPollWithMouse) {
    InputDevice device;
    device.Actions().SetCodes({'A'});
    device.PollWithMouse();
    input.MoveCursor(120, 45);
    input.SetKey(VK_LBUTTON, true);
    app.InjectWheel(240);

    device.Poll();
    EXPECT_EQ(device.MouseX(), 0);
    EXPECT_EQ(device.MouseY(), 0);
    EXPECT_EQ(device.Wheel(), 0);
    EXPECT_EQ(device.MouseButtons().Held(0), 0);
    EXPECT_EQ(app.WheelSum(), 240);

    device.PollWithMouse();
    EXPECT_EQ(device.MouseX(), 120);
    EXPECT_EQ(device.MouseY(), 45);
    EXPECT_EQ(device.Wheel(), 240);
    EXPECT_EQ(device.MouseButtons().Pressed(0), 1);
    EXPECT_EQ(device.MouseButtons().Held(1), 0);
    EXPECT_EQ(app.WheelSum(), 0);

    device.SetMouseEnabled(true);
    app.InjectWheel(-120);
    input.SetKey(VK_RBUTTON, true);
    device.Poll();
    EXPECT_EQ(device.Wheel(), 120);  // summed over the polls
    // The left button has been down since the previous poll, so it is held but not pressed again.
    // The right button is action 1.
    EXPECT_EQ(device.MouseButtons().Pressed(0), 0);
    EXPECT_EQ(device.MouseButtons().Pressed(1), 1);
}

// Each step is what the backend saw between two polls; each press reports pressed exactly once,
// however long or short it was.
TEST_F(InputDeviceTest, EveryPressIsPressedOnceHoweverLongItIsHeld) {
    // Each Between value is what happens to the key between two polls. kUpAndTap is a release
    // followed by a full tap.
    enum Between { kNothing, kDown, kUp, kTap, kTapWhileHeld, kUpAndTap };
    struct Case {
        const char* name;
        int32_t code;
        std::vector<Between> steps;
        std::vector<int32_t> pressed;
        std::vector<int32_t> held;
    };
    const Case cases[] = {
        {"button tapped between two polls", VK_LBUTTON, {kTap, kNothing}, {1, 0}, {-1, 0}},
        {"key tapped between two polls", 'A', {kTap, kNothing}, {1, 0}, {-1, 0}},
        {"button held over four polls",
         VK_LBUTTON,
         {kDown, kNothing, kNothing, kUp},
         {1, 0, 0, 0},
         {-1, -1, -1, 0}},
        {"two taps two polls apart", VK_RBUTTON, {kTap, kNothing, kTap}, {1, 0, 1}, {-1, 0, -1}},
        {"a tap while held is the same press", 'A', {kDown, kTapWhileHeld, kUp}, {1, 0, 0}, {-1, -1, 0}},
        {"let go and tapped again between two polls", VK_LBUTTON, {kDown, kUpAndTap}, {1, 1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessInput keys;
        SetInputServices({&keys, &app});
        InputDevice device;
        device.Actions().SetCodes({'A'});
        device.SetMouseEnabled(true);
        // 'A' is checked through the action map and mouse buttons through MouseButtons. The right
        // button is action 1, every other code action 0.
        ActionMap& map = c.code == 'A' ? device.Actions() : device.MouseButtons();
        const uint32_t action = c.code == VK_RBUTTON ? 1 : 0;
        // The baseline poll before the steps, so the first step's press is news.
        device.Poll();
        std::vector<int32_t> pressed;
        std::vector<int32_t> held;
        for (Between step : c.steps) {
            if (step == kDown || step == kTap) keys.SetKey(c.code, true);
            if (step == kUp || step == kTap) keys.SetKey(c.code, false);
            if (step == kTapWhileHeld) keys.SetKey(c.code, true);
            if (step == kUpAndTap) {
                keys.SetKey(c.code, false);
                keys.SetKey(c.code, true);
                keys.SetKey(c.code, false);
            }
            device.Poll();
            pressed.push_back(map.Pressed(action));
            held.push_back(map.Held(action));
        }
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(held, c.held);
    }
}

// The device's own position always changes. The backend cursor moves only while the mouse is
// enabled.
TEST_F(InputDeviceTest, SetMousePositionMovesThePointerOnlyWithTheMouseInUse) {
    InputDevice device;
    device.SetMousePosition(10, 20);
    EXPECT_EQ(device.MouseX(), 10);
    EXPECT_EQ(input.Cursor().x, 0);
    device.SetMouseEnabled(true);
    device.SetMousePosition(30, 40);
    EXPECT_EQ(input.Cursor().x, 30);
    EXPECT_EQ(input.Cursor().y, 40);

    // Given back where the poll found it, the pointer stays where the user has moved it since.
    device.Poll();
    // The user moves the pointer to 70,80 after the poll read 30,40. Giving back 30,40 is then no
    // move, so the cursor stays at 70,80.
    input.SetCursor(70, 80);
    device.SetMousePosition(30, 40);
    EXPECT_EQ(input.Cursor().x, 70);
    EXPECT_EQ(input.Cursor().y, 80);
    // Moved by the game, it goes where the game puts it.
    device.Poll();
    // The poll read 70,80, so 72,80 is a real move by the game and the cursor follows it.
    device.SetMousePosition(72, 80);
    EXPECT_EQ(input.Cursor().x, 72);
}

TEST_F(InputDeviceTest, JoystickThresholdsAndButtons) {
    input.StoreJoystick(0, JoystickCaps{}, JoystickPosition{});
    InputDevice device;
    Read(device, DeviceBlock(0, 1, KeysBlock(8, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})));
    ASSERT_EQ(device.JoystickNumber(), 1u);
    // Held(0) stays 0 below, even though 'A' is down.
    input.SetKey('A', true);  // the keyboard is not polled while a joystick is mapped

    auto poll = [&](uint32_t x, uint32_t y, uint32_t buttons) {
        input.StoreJoystickPosition(0, JoystickPosition{x, y, buttons});
        device.Poll();
        std::vector<int32_t> held;
        for (uint32_t i = 0; i < 8; ++i) held.push_back(device.Actions().Held(i));
        return held;
    };
    EXPECT_EQ(poll(32767, 32767, 0), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    // With default caps, x at 49151 reads right (action 1) but 49150 does not. x at 16384 reads
    // left (action 0) but 16385 does not, and y at 16384 reads up (action 2).
    EXPECT_EQ(poll(49151, 32767, 0), (std::vector<int32_t>{0, -1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(poll(49150, 32767, 0), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(poll(16384, 16385, 0), (std::vector<int32_t>{-1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(poll(16385, 16384, 0), (std::vector<int32_t>{0, 0, -1, 0, 0, 0, 0, 0}));
    // y at 65535 reads down (action 3). Mask 0x1F sets five bits, but only four actions follow
    // action 3, so actions 4 to 7 are held.
    EXPECT_EQ(poll(32767, 65535, 0x1F), (std::vector<int32_t>{0, 0, 0, -1, -1, -1, -1, -1}));
    // Action 4 is pressed on the first poll that sees its button. The repeated poll that follows
    // reports 0.
    EXPECT_EQ(device.Actions().Pressed(4), 1);
    poll(32767, 65535, 0x1F);
    EXPECT_EQ(device.Actions().Pressed(4), 0);

    // A failing position read keeps the values.
    input.RemoveJoystick(0);
    device.Poll();
    EXPECT_EQ(device.Actions().Held(3), -1);
}

// Start-up and the input settings give a device the settings of one read apart: it reads the
// joystick with the range found for it there.
TEST_F(InputDeviceTest, ADeviceTakingAnothersSettingsReadsItsJoystickInItsRange) {
    // The range is 0 to 1000, so x 900 reads right and y 500 reads neither. The default range
    // would not read x 900 as right.
    input.StoreJoystick(0, JoystickCaps{.xMin = 0, .xMax = 1000, .yMin = 0, .yMax = 1000},
                        JoystickPosition{900, 500, 0});
    InputDevice read;
    Read(read, DeviceBlock(0, 1, KeysBlock(8, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})));
    InputDevice device;
    // TakeSettings copies the read device's settings, including the joystick range found when it
    // was read.
    device.TakeSettings(read);
    device.Poll();
    EXPECT_EQ(device.Actions().Held(0), 0);
    EXPECT_EQ(device.Actions().Held(1), -1);
}

TEST_F(InputDeviceTest, AJoystickOnAShortMappingDrivesOnlyTheActionsItHas) {
    // The stick is at both maxima with four buttons down, but only three actions are mapped.
    input.StoreJoystick(0, JoystickCaps{}, JoystickPosition{65535, 65535, 0xF});
    InputDevice device;
    Read(device, DeviceBlock(0, 1, KeysBlock(3, {'A', 'B', 'C'})));
    device.Poll();
    EXPECT_EQ(device.Actions().Count(), 3u);
    EXPECT_EQ(device.Actions().Held(1), -1);
    // Down would be action 3, which does not exist on this mapping, so Held(3) reads 0.
    EXPECT_EQ(device.Actions().Held(3), 0);
}

TEST_F(InputDeviceTest, AnUnknownJoystickFallsBackToTheKeyboard) {
    InputDevice device;
    // Joystick 3 is unknown, so JoystickNumber falls back to 0. The mouse flag 1 still enables the
    // mouse.
    Read(device, DeviceBlock(1, 3, KeysBlock(1, {'A'})));
    EXPECT_EQ(device.JoystickNumber(), 0u);
    EXPECT_TRUE(device.MouseEnabled());
    input.SetKey('A', true);
    device.Poll();
    EXPECT_EQ(device.Actions().Held(0), -1);
}

TEST_F(InputDeviceTest, ACountBeyondThePayloadUsesTheCodesThere) {
    InputDevice device;
    // The stored count is 40 but only two codes follow, so the device keeps two actions.
    Read(device, DeviceBlock(0, 0, KeysBlock(40, {'A', 'B'})));
    EXPECT_EQ(device.Actions().Count(), 2u);
    input.SetKey('B', true);
    device.Poll();
    EXPECT_EQ(device.Actions().Held(1), -1);
    // StateSize is 16 for these two actions. Asking for a slot past the last action throws
    // FatalExep.
    EXPECT_EQ(device.Actions().StateSize(), 16u);
    EXPECT_THROW(device.ActionSlot(2), FatalExep);
}

TEST_F(InputDeviceTest, KeysRoundTripThroughWriteKeysChunk) {
    InputDevice device;
    device.Actions().SetCodes({VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE});
    device.SetMouseEnabled(true);
    const std::string bytes = Written(device);
    // The written size matches StoredSize. The block opens with the tag SC followed by the 16-bit
    // value 6.
    EXPECT_EQ(bytes.size(), device.StoredSize());
    EXPECT_EQ(bytes.substr(0, 4), "SC" + LeU16(6));

    InputDevice back;
    Read(back, bytes);
    EXPECT_TRUE(back.MouseEnabled());
    ASSERT_EQ(back.Actions().Count(), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(back.Actions().Code(i), device.Actions().Code(i));
    // Writing the reread device again gives the same bytes.
    EXPECT_EQ(Written(back), bytes);
}

TEST_F(InputDeviceTest, AStoredDevicePayloadIsNotClaimedWhenWrittenBack) {
    InputDevice device;
    // Twelve bytes of device payload sit ahead of the keys block in the stored device.
    Read(device, DeviceBlock(0, 0, KeysBlock(2, {'Q', 'W'}), std::string(12, 'x')));
    ASSERT_EQ(device.Actions().Count(), 2u);
    // The rewritten block must still parse to the same two codes after the payload is dropped or
    // kept.
    const std::string bytes = Written(device);
    InputDevice back;
    Read(back, bytes);
    ASSERT_EQ(back.Actions().Count(), 2u);
    EXPECT_EQ(back.Actions().Code(1), static_cast<uint32_t>('W'));
}

// Drives the device through a sequence of live states, one per poll.
struct LiveStep {
    bool left;
    bool fire;
    bool button;
    int32_t x;
    int32_t y;
    // Injected into the app before the step's poll.
    int32_t wheel;
};

struct PollResult {
    std::vector<int32_t> values;
    bool operator==(const PollResult&) const = default;
};

// Flattens Held and Pressed for every action and mouse button, then X, Y and the wheel. A replayed
// poll must then match the live one value for value.
PollResult Snapshot(const InputDevice& d) {
    PollResult r;
    for (uint32_t i = 0; i < d.Actions().Count(); ++i) {
        r.values.push_back(d.Actions().Held(i));
        r.values.push_back(d.Actions().Pressed(i));
    }
    for (uint32_t i = 0; i < d.MouseButtons().Count(); ++i) {
        r.values.push_back(d.MouseButtons().Held(i));
        r.values.push_back(d.MouseButtons().Pressed(i));
    }
    r.values.push_back(d.MouseX());
    r.values.push_back(d.MouseY());
    r.values.push_back(d.Wheel());
    return r;
}

TEST_F(InputDeviceTest, ARecordingReplaysPollByPoll) {
    const std::vector<LiveStep> steps = {{true, false, false, 1, 2, 0},
                                         {true, true, true, 5, 6, 120},
                                         {false, true, true, -3, 9, 0},
                                         {false, false, false, 7, 7, -240},
                                         {true, false, true, 0, 0, 0}};
    InputDevice recorder;
    recorder.Actions().SetCodes({VK_LEFT, VK_SPACE});
    recorder.SetMouseEnabled(true);
    const std::string path = (dir / "demo.rec").string();
    std::vector<PollResult> live;
    {
        FW fw;
        fw.Create(String(path.c_str()));
        // Every poll writes its state to fw until the sink is cleared. The sink is cleared before
        // fw closes.
        recorder.SetRecordingSink(&fw);
        for (const LiveStep& s : steps) {
            input.SetKey(VK_LEFT, s.left);
            input.SetKey(VK_SPACE, s.fire);
            input.SetKey(VK_LBUTTON, s.button);
            input.MoveCursor(s.x, s.y);
            app.InjectWheel(s.wheel);
            recorder.Poll();
            live.push_back(Snapshot(recorder));
        }
        recorder.SetRecordingSink(nullptr);
        fw.Close();
    }

    // The live state here differs from the recording; replayed polls must ignore it and leave the
    // injected wheel sum in the app.
    input.SetKey(VK_LEFT, true);  // live input is ignored while replaying
    app.InjectWheel(360);
    InputDevice player;
    player.Actions().SetCodes({VK_LEFT, VK_SPACE});
    const auto reader = std::make_shared<FileBlockReader>();
    reader->Open(String(path.c_str()));
    // The player has no mouse enabled, yet its snapshots match, mouse values included, because
    // playback supplies them.
    player.SetPlaybackSource(reader);
    for (size_t i = 0; i < steps.size(); ++i) {
        player.Poll();
        EXPECT_EQ(Snapshot(player), live[i]) << "poll " << i;
    }
    // All five recorded polls were read, but no poll has yet found the recording exhausted.
    EXPECT_FALSE(player.PlaybackEnded());
    EXPECT_EQ(app.WheelSum(), 360);
}

TEST_F(InputDeviceTest, ARecordingThatEndsEarlyEndsTheReplayReleased) {
    InputDevice recorder;
    recorder.Actions().SetCodes({VK_LEFT, VK_SPACE});
    const std::string path = (dir / "demo.rec").string();
    {
        FW fw;
        fw.Create(String(path.c_str()));
        recorder.SetRecordingSink(&fw);
        input.SetKey(VK_LEFT, true);
        recorder.Poll();
        recorder.Poll();
        fw.Close();
    }
    // Keep the first poll whole and half of the second.
    const std::string whole = dir.Read("demo.rec");
    const std::string cut = dir.Write("cut.rec", whole.substr(0, whole.size() * 3 / 4)).string();

    InputDevice player;
    player.Actions().SetCodes({VK_LEFT, VK_SPACE});
    const auto reader = std::make_shared<FileBlockReader>();
    reader->Open(String(cut.c_str()));
    player.SetPlaybackSource(reader);
    player.Poll();
    EXPECT_EQ(player.Actions().Held(0), -1);
    EXPECT_FALSE(player.PlaybackEnded());
    // The second poll finds only part of its record. It ends the playback and releases the actions
    // rather than reading the half record.
    player.Poll();
    EXPECT_TRUE(player.PlaybackEnded());
    EXPECT_EQ(player.Actions().Held(0), 0);
    player.Poll();
    EXPECT_EQ(player.Actions().Held(0), 0);

    // VK_LEFT is still down in the fixture backend, so the live poll reads it held.
    player.SetPlaybackSource(nullptr);  // live again
    player.Poll();
    EXPECT_EQ(player.Actions().Held(0), -1);
}

TEST(KeyName, NamesComeFromKeysMesWithUnknownAsFallback) {
    SetKeyNameSource(nullptr);
    // With no source set, every name is "Unknown".
    EXPECT_EQ(KeyName(65), "Unknown");

    std::vector<uint32_t> asked;
    SetKeyNameSource([&asked](const String& file, uint32_t number) -> String {
        asked.push_back(number);
        if (file != "Keys.mes") throw FatalExep(String("wrong file"));
        // A WarnExep from the source makes KeyName return "Unknown" instead of passing the error
        // on.
        if (number == 66) throw WarnExep(String("Message not found"));
        return String("Key ") + String(static_cast<int>(number));
    });
    EXPECT_EQ(KeyName(65), "Key 65");
    EXPECT_EQ(KeyName(66), "Unknown");
    // A code the key table does not name is not looked up.
    for (int32_t code : {-1, 0, 7, 0xFF, 256, 257}) EXPECT_EQ(KeyName(code), "Unknown") << code;
    // Only 65 and 66 reached the source; the out-of-table codes were answered without a lookup.
    EXPECT_EQ(asked, (std::vector<uint32_t>{65, 66}));
    // Clears the source so its captured vector is not used after the test.
    SetKeyNameSource(nullptr);
}

}  // namespace
