/*
 * Tests the program's start and run through GameFixture's fake platform: command-line parsing, a
 * missing archive entry, closing the window, window events routed to the game thread, and error
 * reporting. Each run writes an archive into the fixture's folder, may replace the main screen or
 * high-score loading by hooks, calls Run, then checks the log, the message boxes and dialogs, the
 * video state and that the processor was released.
 */
#include "shell/win_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/trace_flag.h"
#include "platform/key_table.h"
#include "shell/command_line.h"
#include "shell/game_hooks.h"
#include "shell/game_stop.h"
#include "shell/input_queue.h"
#include "shell/window_procedure.h"
#include "tests/shell/game_fixture.h"

namespace {

using WinMainTest = GameFixture;

// Drains the queue in order, leaving it empty.
std::vector<int32_t> Take(InputQueue& queue) {
    std::vector<int32_t> values;
    while (!queue.Empty()) values.push_back(queue.ReadInt());
    return values;
}

}  // namespace

// Only the first character selects the mode, and only in lower case: "fx" acts as "f", while "F",
// "xf", empty and null give mode 0 without trace.
TEST(CommandLine, OnlyTheFirstCharacterCounts) {
    const std::vector<std::pair<const char*, StartOptions>> cases = {
        {"f", {1, true}}, {"fx", {1, true}}, {"F", {0, false}},     {"e", {2, true}},  {"p", {4, true}},
        {"d", {0, true}}, {"", {0, false}},  {nullptr, {0, false}}, {"xf", {0, false}}};
    for (const auto& [line, expected] : cases) {
        const StartOptions options = ParseCommandLine(line);
        // Mode and trace are folded into one number so one comparison checks both, e.g. "e" gives
        // 2 * 2 + 1 = 5.
        EXPECT_EQ(options.startMode * 2 + options.trace, expected.startMode * 2 + expected.trace)
            << (line ? line : "-");
    }
}

TEST_F(WinMainTest, EachMissingEntryIsLoggedShownAndReleased) {
    std::vector<std::string> names = StartupEntryNames();
    names.insert(names.begin(), "main.FD");
    // Entries read once the processor exists also get the error dialog.
    const std::vector<std::string> withDialog = {"Fonts.subs", "Fonts\\Default.dff", "Misc\\GalaxyCursor.dpf",
                                                 "Sound.subs"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The log and the archive are removed so each entry's run starts from nothing; for main.FD
        // no archive is written at all.
        std::filesystem::remove(dir.Absolute() / "vondrel.log");
        std::filesystem::remove(dir.Absolute() / "main.FD");
        if (name != "main.FD")
            WriteArchive({.omit = {name}, .screenFlags = ScreenSettingsBlock::kFullScreen});
        NewPlatform();
        EXPECT_EQ(Run(), kErrorExit);
        const std::vector<std::string> log = LogTexts();
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find(name), std::string::npos) << log.back();
        ASSERT_EQ(App().MessageBoxCalls().size(), 1u);
        const MessageBoxCall box = App().MessageBoxCalls()[0];
        EXPECT_EQ(box.title + "|" + box.text, "Error|" + log.back());
        EXPECT_EQ(box.style, MbOk | MbIconError);
        // Only the four entries read once the processor exists also get the error dialog.
        const bool dialog = std::count(withDialog.begin(), withDialog.end(), name) == 1;
        ASSERT_EQ(App().ErrorDialogCalls().size(), dialog ? 1u : 0u);
        // The dialog logs its (empty) call stack before the message is logged.
        EXPECT_EQ(log.size(), dialog ? 2u : 1u);
        if (dialog) {
            EXPECT_EQ(App().ErrorDialogCalls()[0].message, log.back());
        }
        EXPECT_EQ(Game().processor, nullptr);
        EXPECT_FALSE(Video().IsOpen() || Video().FullScreenActive());
    }
}

TEST_F(WinMainTest, ClosingTheWindowStopsTheGameThreadInItsFrameWait) {
    WriteArchive();
    // The main screen posts a close to the main thread and then waits frames forever, so only the
    // close can end the run.
    Hooks().mainScreen = [&] {
        App().PostToMain([&] { App().InjectClose(); });
        for (;;) GameFrameWait();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(LogTexts().empty());
    EXPECT_TRUE(App().ErrorDialogCalls().empty());
    EXPECT_FALSE(App().CursorVisible());
}

TEST_F(WinMainTest, WindowEventsReachTheGameThreadByTheWindowRules) {
    WriteArchive();
    std::vector<int32_t> keys, characters;
    int32_t wheel = 0;
    bool active = true, onMain = true;
    std::vector<std::string> cd;
    Hooks().mainScreen = [&] {
        onMain = App().IsMainThread();
        App().RunOnMain([&] {
            App().InjectChar('x', true);
            App().InjectKeyDown('X', true);
            App().InjectKeyDown(VK_MENU, true);
            App().InjectChar(254);
            // The wheel steps sum to 120 + 120 - 120 = 120.
            for (int32_t steps : {120, 120, -120}) App().InjectWheel(steps);
            App().InjectActive(false);
        });
        keys = Take(KeyQueue());
        characters = Take(CharQueue());
        wheel = App().WheelSum();
        active = App().Active();
        // The window's own messages, posted from this thread, reach the game's audio output's CD.
        audio->ClearCalls();
        for (uint32_t message :
             {kDisplayModeStarting, kDisplayModeDone, kPlayCdTrack, kStopCd, kReservedMessage})
            App().PostWindowMessage(message, 3, 0x105);
        // Only the low byte names the track; 0 or less goes on from where the last play stopped.
        for (int32_t lParam : {0, -1, 0x100}) App().PostWindowMessage(kPlayCdTrack, 3, lParam);
        // An empty call run on the main thread, made after the posts, so the posted messages have
        // been handled before the calls are read.
        App().RunOnMain([] {});
        cd = audio->Calls();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(keys, (std::vector<int32_t>{'X', VK_MENU}));
    EXPECT_EQ(characters, (std::vector<int32_t>{-2, 'x', -2, 'X', -2}));
    EXPECT_EQ(wheel, 120);
    EXPECT_FALSE(active);
    std::erase_if(cd, [](const std::string& call) { return call.find("CD") == std::string::npos; });
    // 0x105 gives PlayCDFrom 5 (low byte 5); lParam 0 and -1 resume; 0x100 has low byte 0 but is
    // above zero, so it plays from 0 rather than resuming.
    EXPECT_EQ(cd,
              (std::vector<std::string>{"PlayCDFrom 5", "StopCD", "ResumeCD", "ResumeCD", "PlayCDFrom 0"}));

    HeadlessAudio direct;
    // Called directly, the window procedure returns 0 for each of these messages.
    for (uint32_t message : {kDisplayModeStarting, kDisplayModeDone, kPlayCdTrack, kStopCd, kReservedMessage})
        EXPECT_EQ(MainWndProc(direct, message, 3, 0x105), 0);
}

// Errors of the game thread are logged and shown and end the program; a full-screen mode is
// given back on every way out.
TEST_F(WinMainTest, GameThreadErrorsAreReportedAndFullScreenIsGivenBack) {
    struct Case {
        const char* name;
        const char* commandLine;
        bool foreign;
        bool inStartup;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"normal end", "", false, false, {}},
        {"engine error", "", false, false, {"Broken", ""}},
        {"foreign error", "", true, false, {"Not Dorn exception!", ""}},
        {"foreign error, traced", "d", true, false, {"Not Dorn exception!", ""}},
        {"foreign error in start-up", "", true, true, {"Not Dorn exception"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.Absolute() / "vondrel.log");
        WriteArchive({.screenFlags = ScreenSettingsBlock::kFullScreen});
        NewPlatform();
        bool fullScreenInGame = false;
        Hooks().mainScreen = [&] {
            fullScreenInGame = Video().FullScreenActive();
            if (c.foreign) throw std::runtime_error("foreign");
            if (!c.log.empty()) throw FatalExep(String("Broken"));
        };
        Hooks().loadHighScores = [&](ScriptObject&) {
            if (c.inStartup) throw std::runtime_error("foreign");
        };
        // An exception escapes Run for a foreign error in start-up or in the traced 'd' mode;
        // otherwise Run returns 0 on a normal end and kErrorExit on an error.
        const bool throwsOn = c.inStartup || c.commandLine[0] == 'd';
        if (throwsOn) {
            EXPECT_THROW(Run(c.commandLine), std::runtime_error);
        } else {
            EXPECT_EQ(Run(c.commandLine), c.log.empty() ? 0 : kErrorExit);
        }
        // Full screen was active inside the game unless start-up failed before the main screen
        // ran; either way it is off afterwards.
        EXPECT_EQ(fullScreenInGame, !c.inStartup);
        EXPECT_FALSE(Video().FullScreenActive());
        EXPECT_EQ(LogTexts(), c.log);
        // Only errors after start-up get the dialog, and a foreign error shows as
        // "UnknownException".
        const bool dialog = !c.log.empty() && !c.inStartup;
        ASSERT_EQ(App().ErrorDialogCalls().size(), dialog ? 1u : 0u);
        if (dialog) {
            EXPECT_EQ(App().ErrorDialogCalls()[0].message, c.foreign ? "UnknownException" : "Broken");
        }
        EXPECT_EQ(Game().processor, nullptr);
        // The 'd' case turns tracing on, so it is reset before the next case.
        SetTraceFlag(false);
    }
}
