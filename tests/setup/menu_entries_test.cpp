// What a menu shows of an install's entries, as GLib (which most desktops' menus use) loads them.
#include <cstdlib>
#include <fstream>
#include <functional>

#include "tests/setup/glib_entry/glib_entry.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/scoped_environment.h"

namespace {

using MenuEntries = SetupHome;

const char* const kEntries[] = {"vondrel.desktop",           "vondrel-release-notes.desktop",
                                "vondrel-whats-new.desktop", "vondrel-license.desktop",
                                "vondrel-language.desktop",  "vondrel-uninstall.desktop"};

}  // namespace

// Every entry is shown while its install's drive is there and runs its programs, and none while the
// folder is away (a drive not plugged in) or its programs cannot be run (a drive that keeps no
// execute bits): each names its program in the folder as what must be runnable, and a document's
// entry the game's program.
TEST_F(MenuEntries, ShownOnlyWhileTheInstallsProgramsCanRun) {
    // The document opener the entries name, for GLib to find.
    const std::filesystem::path bin = temp.Absolute() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms(0755));
    ScopedEnvironment path({{"PATH", bin.string() + ":" + std::getenv("PATH")}});
    ScriptedSetupUi ui;
    ASSERT_EQ(Install(ui), 0);
    const std::filesystem::path away = temp.Absolute() / "away";
    const auto runnable = [&](bool can) {
        for (const char* program : {"Vondrel", "Tonvik", "uninstall"})
            std::filesystem::permissions(installed / program, std::filesystem::perms(can ? 0755 : 0644));
    };
    struct State {
        const char* what;
        std::function<void()> change;
        bool shown;
    };
    const State states[] = {
        {"installed", [] {}, true},
        {"the drive away", [&] { std::filesystem::rename(installed, away); }, false},
        {"the drive back", [&] { std::filesystem::rename(away, installed); }, true},
        {"no execute bits", [&] { runnable(false); }, false},
        {"execute bits again", [&] { runnable(true); }, true},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.what);
        state.change();
        for (const char* entry : kEntries)
            EXPECT_EQ(GlibCommandLine((applications / entry).string()).has_value(), state.shown) << entry;
    }
}
