// The settings screens driven by injected clicks and keys: the options window's live volume, the
// screen options rebuilding the display and writing the settings files, the input settings
// remapping and reloading keys, and the default menu's answer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "campaign/screen_hooks.h"
#include "foundation/byte_order.h"
#include "foundation/config_blocks.h"
#include "graphics/display.h"
#include "graphics/screen_buffer.h"
#include "graphics/screen_surface.h"
#include "platform/headless/headless_video.h"
#include "platform/key_table.h"
#include "screens/default_menu.h"
#include "screens/input_settings.h"
#include "screens/main_screen.h"
#include "screens/options_window.h"
#include "screens/screen_options.h"
#include "shell/game_globals.h"
#include "shell/input_device.h"
#include "tests/support/main_screen_content.h"
#include "tests/support/settings_screens.h"
#include "tests/support/write_faults/write_faults.h"
#include "tools/content/block_writer.h"
#include "tools/content/startup_archive.h"
#include "ui/dialog_window.h"

namespace {

class ScreenOptionsTest : public SettingsScreensTest {
  protected:
    ScreenPoint Option(int32_t id) { return Where(OptionsWindow, id); }
    void Run() { Screens().screenOptions(game.Cpu(), device, nullptr); }
    static std::string SoundFields(uint16_t volumeA, uint16_t volumeB) {
        return LeU16(0) + LeU16(volumeA) + LeU16(volumeB) + std::string(18, '\0');
    }
    static std::string Sound(uint16_t volumeA, uint16_t volumeB) {
        return SEBlock("SNDS", "", SoundFields(volumeA, volumeB));
    }
};

TEST_F(ScreenOptionsTest, VolumeButtonsSetTheVolumeAtOnceWithinZeroToTen) {
    // The stored sound block has a payload, which is not kept.
    game.AddEntry("Sound.SNDS", SEBlock("SNDS", "extra", SoundFields(9, 1)));
    Start();
    struct Case {
        std::vector<int32_t> buttons;  // then OK, or cancel when !accept
        bool accept;
        int liveVolume;  // percent, before the window ends
        std::string stored;
    };
    const Case cases[] = {
        {{135, 135}, true, 100, Sound(10, 1)},          // 9 up twice: held at 10
        {{136, 138, 138}, true, 90, Sound(9, 3)},       // A down, B up twice
        {{137, 137, 137, 137}, true, 90, Sound(9, 0)},  // B down past 0: held at 0
        {{136, 136}, false, 70, Sound(9, 0)},           // cancelled: the stored level comes back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.size());
        std::vector<ScreenPoint> clicks;
        for (int32_t id : c.buttons) clicks.push_back(Option(id));
        const uint32_t last = Clicks(clicks);
        int live = -1;
        game.At(last + 200, [&] { live = game.Host().audio->Volume(); });
        ClickAt(last + 400, Option(c.accept ? 43 : 42));
        Run();
        EXPECT_EQ(live, c.liveVolume);
        EXPECT_EQ(game.Host().audio->Volume(), c.accept ? c.liveVolume : 90);
        EXPECT_EQ(FileBytes("Sound.SNDS"), c.stored);
        EXPECT_EQ(FilePacked("Sound.SNDS"), !c.stored.empty());
    }
}

// A colour depth is stored for the next start while the screen keeps its own; a mode that cannot
// be set keeps the old one and says so. A notice is answered with Escape.
TEST_F(ScreenOptionsTest, DisplayChangesAreStoredAndAModeThatFailsKeepsTheOldOne) {
    Start();
    struct Case {
        const char* what;
        int32_t button;
        bool failing, notice, fullScreen;
        uint16_t storedFlags, storedDepth;
        bool rebuilt;  // the display was made again: its buffer writes in "Science"
    };
    const Case cases[] = {
        {"another depth", 132, false, true, false, 1, 8, false},
        {"the running depth", 131, false, false, false, 1, 16, false},
        {"full screen refused", 139, true, true, false, 1, 16, true},
        {"full screen", 139, false, false, true, 1 | 2, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenSettings().SetFlags(1);
        BuildDisplay(game.Screen(), Game().directDraw, ScreenSettings(), &DefaultColours(), nullptr);
        game.Host().Video().FailModeSwitch(c.failing);
        const uint32_t last = Clicks({Option(c.button), Option(43)});
        bool noticeAnswered = false;
        KeyAt(last + 400, VK_ESCAPE, &noticeAnswered);
        Run();
        game.Host().Video().FailModeSwitch(false);
        EXPECT_EQ(noticeAnswered, c.notice);
        EXPECT_EQ(ScreenSettings().BitsPerPixel(), 16);
        EXPECT_EQ(ScreenSettings().pixelFormat, 565);
        EXPECT_EQ(game.Host().Video().Mode().fullScreen, c.fullScreen);
        EXPECT_NE(game.Screen().Surface(), nullptr);
        EXPECT_EQ(game.Buffer().CurrentFont() == game.FontNamed("Science"), c.rebuilt);
        EXPECT_EQ(FileBytes("Screen.SCRS"),
                  SEBlock("SCRC", "", LeU16(c.storedFlags) + LeU16(c.storedDepth) + LeU16(640) + LeU16(480)));
        game.TakeKeys();
    }
}

// The window is fitted to the display wherever its size is decided: at the start, when "Window" is
// chosen in the screen options, and when the display changes its size under the game. The player's
// "Screen.SCRS" asks for 1024 x 768; the window gets the largest 4:3 size the display has room for,
// centred, and the main screen is laid out for the picture the window shows, its menu answering
// there. A full-screen picture covers the display at the size asked for. Fitting is no damage: the
// log tells it, no ".bad" is kept, and the file keeps the size it asks for.
TEST(WindowSizeTest, TheWindowIsFittedWhereverItsSizeIsDecided) {
    enum Decided { kStart, kOptions, kDisplayChange };
    constexpr uint16_t kFull = ScreenSettingsBlock::kFullScreen;
    struct Size {
        int32_t width, height;
    };
    const Size large{1920, 1080}, small{800, 600};
    const struct {
        const char* what;
        Size display;
        uint16_t flags;
        Decided decided;
        Size changed;  // the display afterwards, when it changes
        WindowPlacement window;
        Size picture;  // what the main screen is laid out for
        bool fitted;   // the log says the window was made 800 x 600
    } cases[] = {
        {"start, room", large, 0, kStart, {}, {448, 156, 1024, 768}, {1024, 768}, false},
        {"start, no room", small, 0, kStart, {}, {0, 0, 800, 600}, {800, 600}, true},
        {"start, full screen", small, kFull, kStart, {}, {0, 0, 800, 600}, {1024, 768}, false},
        {"window chosen", small, kFull, kOptions, {}, {0, 0, 800, 600}, {800, 600}, true},
        {"display shrinks", large, 0, kDisplayChange, small, {0, 0, 800, 600}, {800, 600}, true},
        {"display grows", small, 0, kDisplayChange, large, {448, 156, 1024, 768}, {1024, 768}, true},
        {"shrinks, full screen", large, kFull, kDisplayChange, small, {0, 0, 800, 600}, {1024, 768}, false},
    };
    const std::string asked = SEBlock("SCRC", "", LeU16(0) + LeU16(16) + LeU16(1024) + LeU16(768));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness game;
        AddMainScreenContent(game);
        AddSettingsScreensContent(game);
        const std::string file = SEBlock("SCRC", "", LeU16(c.flags) + LeU16(16) + LeU16(1024) + LeU16(768));
        std::ofstream("Screen.SCRS", std::ios::binary) << file;
        HeadlessVideo& video = game.Host().Video();
        video.SetDesktop(DesktopMode{c.display.width, c.display.height, 32});
        game.Start();
        GameKeys().SetMouseEnabled(true);

        // Clicks 400 ms apart, the first 400 ms after the screen opens.
        uint32_t t = game.Now();
        const auto click = [&](ScreenPoint p) {
            game.At(t += 400, [&game, p] {
                game.MovePointer(p.x, p.y);
                game.SetButton(VK_LBUTTON, true);
            });
            game.At(t + 80, [&game] { game.SetButton(VK_LBUTTON, false); });
        };
        // Menu entry k of a column laid out for the width.
        const auto entry = [](Size screen, int k) { return ScreenPoint{screen.width - 25, 15 + 50 * k + 3}; };
        const Size before{game.Screen().Surface()->Width(), game.Screen().Surface()->Height()};
        if (c.decided == kOptions) {
            const ScreenPoint window = ControlPlace(game, OptionsWindow, 140);
            const ScreenPoint ok = ControlPlace(game, OptionsWindow, 43);
            for (const ScreenPoint p : {entry(before, 5), entry(before, 1), window, ok, entry(c.picture, 2)})
                click(p);
        }
        if (c.decided == kDisplayChange)
            game.At(t += 400, [&] {
                video.ChangeDisplay(DesktopMode{c.changed.width, c.changed.height, 32});
            });
        WindowPlacement shownIn;
        std::vector<uint8_t> frame;
        game.At(t += 400, [&] {
            shownIn = video.Window();
            frame = video.LastFrame();
        });
        // Quit, and yes in its question's box, centred.
        click(entry(c.picture, 6));
        click({(c.picture.width - 640) / 2 + 367, (c.picture.height - 480) / 2 + 267});
        game.At(t + 4000, [] { throw std::runtime_error("the main menu did not answer"); });
        EXPECT_NO_THROW(MainScreen());

        EXPECT_EQ(shownIn.x, c.window.x);
        EXPECT_EQ(shownIn.y, c.window.y);
        EXPECT_EQ(shownIn.width, c.window.width);
        EXPECT_EQ(shownIn.height, c.window.height);
        // The picture's first menu entry ends 20 pixels from its right edge: its underline (at y 26 in
        // the harness's font) is lit up to there.
        EXPECT_EQ(frame.size(), 2u * c.picture.width * c.picture.height);
        int underline = 0;
        for (int32_t x = c.picture.width - 40; x < c.picture.width - 20; ++x) {
            const size_t at = 2 * static_cast<size_t>(26 * c.picture.width + x);
            underline += at + 1 < frame.size() && (frame[at] | frame[at + 1]) != 0;
        }
        EXPECT_EQ(underline, 20);
        const std::string log = game.Log();
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists("Screen.SCRS.bad"));
        const size_t fit = log.find(
            "\"Screen.SCRS\" asks for a 1024 x 768 window where the display has room for "
            "800 x 600: the window is 800 x 600");
        EXPECT_EQ(fit != std::string::npos, c.fitted) << log;
        const std::string stored = c.decided == kOptions ? asked : file;
        EXPECT_EQ(SettingsFileBytes("Screen.SCRS"), stored);
    }
}

// Settings that cannot be written are told, each file in a box of its own naming it and the reason,
// whatever became of the other (Escape closes each box), and the game goes on with them, the files
// as they were; a file found damaged at the start is kept beside the new one once it is written.
// On a full disk neither is written and both are told; where only the first write fails, the
// second file is still kept and written.
TEST_F(ScreenOptionsTest, EachSettingsFileThatCannotBeWrittenIsToldAndADamagedFileIsKept) {
    const std::string damaged = "SESNDS";
    std::ofstream("Sound.SNDS", std::ios::binary) << damaged;
    Start();
    const auto raw = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const struct {
        const char* what;
        bool full;  // every step fails, else only the first (making the screen's temporary file)
    } cases[] = {{"a full disk", true}, {"the first write failing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log cannot be written on the full disk either: its lines come on standard error.
        testing::internal::CaptureStderr();
        {
            const WriteFaults faults(1, ENOSPC, c.full);
            const uint32_t ok = Clicks({Option(43)});
            for (int box = 1; box <= (c.full ? 2 : 1); ++box) KeyAt(ok + 400 * box, VK_ESCAPE);
            Run();
        }
        const std::string logged = testing::internal::GetCapturedStderr() + game.Log();
        EXPECT_FALSE(std::filesystem::exists("Screen.SCRS"));
        EXPECT_NE(logged.find("\"Screen.SCRS\": No space left on device"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("\"Sound.SNDS\": No space left on device") != std::string::npos, c.full)
            << logged;
        EXPECT_EQ(raw("Sound.SNDS") == damaged, c.full);
        EXPECT_EQ(raw("Sound.SNDS.bad") == damaged, !c.full);
    }
    // The archive's own settings, which the damaged file stood for.
    const StartupArchiveOptions archived;
    EXPECT_EQ(FileBytes("Sound.SNDS"), Sound(archived.effectsVolume, archived.musicVolume));
}

class InputSettingsTest : public SettingsScreensTest {
  protected:
    InputSettingsTest() {
        Start();
        std::ofstream("Keys.INPD", std::ios::binary) << InputDeviceFile(kFirst) << InputDeviceFile(kSecond);
        ReadKeysFile(game.Cpu(), {&first, &second});
    }
    // Key button of action a of device d: text anchored at its top left.
    static ScreenPoint Key(int32_t d, int32_t a) { return {173 + 120 * d, 103 + 30 * a}; }
    ScreenPoint Button(int32_t id) { return Where(InputSettingsScreen, id); }
    bool Run() {
        return Screens().inputSettings(game.Cpu(), device, {String("One"), String("Two")}, {&first, &second});
    }
    std::vector<uint32_t> Codes(const InputDevice& d) const {
        std::vector<uint32_t> codes;
        for (uint32_t a = 0; a < d.Actions().Count(); ++a) codes.push_back(d.Actions().Code(a));
        return codes;
    }

    const std::vector<uint32_t> kFirst = {0x25, 0x27, 0x26, 0x28, 0x20, 0x11, 0x10, 0x12};
    const std::vector<uint32_t> kSecond = {0x41, 0x44, 0x57, 0x53, 0x51, 0x45, 0x52, 0x46};
    InputDevice first;
    InputDevice second;
};

TEST_F(InputSettingsTest, AKeyIsRemappedOnTheDeviceOfItsColumnAndReloadingTakesTheFileAgain) {
    std::vector<uint32_t> secondRemapped = kSecond;
    secondRemapped[3] = 0x4B;
    struct Case {
        const char* name;
        bool reload, confirm;  // a reload after the key; OK, else cancel (which the screen answers)
        std::vector<uint32_t> second;
    };
    const Case cases[] = {
        {"remapped", false, true, secondRemapped},
        {"reloaded", true, true, kSecond},
        {"cancelled", false, false, secondRemapped},  // the screen edits the devices given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadKeysFile(game.Cpu(), {&first, &second});
        uint32_t t = Clicks({Key(1, 3)}) + 400;
        KeyAt(t, 0x4B);
        if (c.reload) ClickAt(t += 400, Button(130));
        ClickAt(t += 400, Button(c.confirm ? 43 : 42));
        EXPECT_EQ(Run(), c.confirm);
        EXPECT_EQ(Codes(first), kFirst);
        EXPECT_EQ(Codes(second), c.second);
    }
}

TEST_F(InputSettingsTest, TheKeysFileWrittenBackReadsAsTheDevices) {
    Clicks({Key(0, 0)});
    KeyAt(game.Now() + 800, 0x4B);
    ClickAt(game.Now() + 1200, {173, 343});  // the mouse switch of the first device
    ClickAt(game.Now() + 1600, Button(43));
    ASSERT_TRUE(Run());
    WriteKeysFile({&first, &second});
    InputDevice firstAgain;
    InputDevice secondAgain;
    ReadKeysFile(game.Cpu(), {&firstAgain, &secondAgain});
    EXPECT_EQ(Codes(firstAgain), Codes(first));
    EXPECT_EQ(Codes(firstAgain)[0], 0x4Bu);
    EXPECT_TRUE(firstAgain.MouseEnabled());
    EXPECT_EQ(Codes(secondAgain), Codes(second));
    EXPECT_EQ(FileBytes("Keys.INPD").size(), first.StoredSize() + second.StoredSize());
}

// Keys confirmed where "Keys.INPD" is no file the game writes (a folder with a file in it) are told,
// and hold for the session: the input settings read them again, and the folder stays as it was.
TEST_F(InputSettingsTest, KeysHoldForTheSessionWhereTheNameHoldsNoFile) {
    std::filesystem::remove("Keys.INPD");
    std::filesystem::create_directory("Keys.INPD");
    std::ofstream("Keys.INPD/inside") << "held";
    ReadKeysFile(game.Cpu(), {&first, &second});
    std::vector<uint32_t> remapped = Codes(first);
    remapped[0] = 0x4B;
    StoreU32(first.Actions().ActionSlot(0), remapped[0]);
    bool told = false;
    KeyAt(game.Now() + 400, VK_ESCAPE, &told);
    EXPECT_TRUE(KeepKeys(game.Cpu(), device, nullptr, {&first, &second}));
    EXPECT_TRUE(told);
    ReadKeysFile(game.Cpu(), {&first, &second});
    EXPECT_EQ(Codes(first), remapped);
    std::ifstream inside("Keys.INPD/inside");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(inside), std::istreambuf_iterator<char>()), "held");
    // A file at the name again is what the keys are read from.
    std::filesystem::remove_all("Keys.INPD");
    std::ofstream("Keys.INPD", std::ios::binary) << InputDeviceFile(kFirst) << InputDeviceFile(kSecond);
    ReadKeysFile(game.Cpu(), {&first, &second});
    EXPECT_EQ(Codes(first), kFirst);
}

TEST_F(InputSettingsTest, KeysForActionsAMapDoesNotHoldChangeNothing) {
    // Five actions: the buttons of actions 5 to 7 show no key and take none.
    InputDevice shortMap;
    shortMap.Actions().SetCodes({0x25, 0x27, 0x26, 0x28, 0x20});
    const uint32_t t = Clicks({Key(0, 6)});
    KeyAt(t + 400, 0x4B);
    ClickAt(t + 800, Button(43));
    EXPECT_TRUE(Screens().inputSettings(game.Cpu(), device, {String("One")}, {&shortMap}));
    EXPECT_EQ(Codes(shortMap), (std::vector<uint32_t>{0x25, 0x27, 0x26, 0x28, 0x20}));
}

// A key's button is as wide as its column less the gap to the next one, however short the key's
// name: a one-letter name is clicked well right of its letter.
TEST_F(InputSettingsTest, AKeysButtonIsAsWideAsItsColumn) {
    struct Case {
        int32_t dx;  // from the column's left edge
        bool hits;
    };
    const Case cases[] = {{-1, false}, {0, true}, {17, true}, {109, true}, {110, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        InputDevice oneLetter;
        oneLetter.Actions().SetCodes({0x4B, 0x27, 0x26, 0x28, 0x20, 0x11, 0x10, 0x12});  // "K" first
        const uint32_t t = Clicks({{170 + c.dx, 103}});
        KeyAt(t + 400, 0x25);
        ClickAt(t + 800, Button(43));
        EXPECT_TRUE(Screens().inputSettings(game.Cpu(), device, {String("One")}, {&oneLetter}));
        EXPECT_EQ(oneLetter.Actions().Code(0), c.hits ? 0x25u : 0x4Bu);
    }
}

using DefaultMenuTest = SettingsScreensTest;

TEST_F(DefaultMenuTest, OnlyYesAnswersTrue) {
    Start();
    for (const bool yes : {true, false}) {
        // The question first: a text, which answers nothing.
        Clicks({{320, 140}, Where(DefaultMenu, yes ? 43 : 42)});
        DeleteOptionsBackground();
        EXPECT_EQ(Screens().defaultMenu(game.Cpu(), device), yes);
    }
}

}  // namespace
