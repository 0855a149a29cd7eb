// What a menu shows of an install's entries, as GLib (which most desktops' menus use) loads them.
#include "setup/menu_entries.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <tuple>

#include "tests/setup/glib_entry/glib_entry.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/scoped_environment.h"

using DesktopMenu = SetupHome;

// Every entry is shown while its install's drive is there and runs its programs, and none while the
// folder is away (a drive not plugged in) or its programs cannot be run (a drive that keeps no
// execute bits).
TEST_F(DesktopMenu, ShownOnlyWhileTheInstallsProgramsCanRun) {
    // The document opener the entries name, for GLib to find.
    const std::filesystem::path bin = temp.Absolute() / "bin", away = temp.Absolute() / "away";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms(0755));
    ScopedEnvironment path({{"PATH", bin.string() + ":" + std::getenv("PATH")}});
    ScriptedSetupUi ui;
    ASSERT_EQ(Install(ui), 0);
    const auto modes = [&](int mode) {
        for (const char* program : {"Vondrel", "Tonvik", "uninstall"})
            std::filesystem::permissions(installed / program, std::filesystem::perms(mode));
    };
    const std::tuple<const char*, std::function<void()>, bool> states[] = {
        {"installed", [] {}, true},
        {"the drive away", [&] { std::filesystem::rename(installed, away); }, false},
        {"the drive back", [&] { std::filesystem::rename(away, installed); }, true},
        {"no execute bits", [&] { modes(0644); }, false},
        {"execute bits again", [&] { modes(0755); }, true},
    };
    for (const auto& [state, change, shown] : states) {
        SCOPED_TRACE(state);
        change();
        for (const std::string& entry : MenuEntryFileNames())
            EXPECT_EQ(GlibCommandLine((applications / entry).string()).has_value(), shown) << entry;
    }
}
