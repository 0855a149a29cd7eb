// An install on a drive that is not there now is not an install deleted by hand: it is kept, with
// its record and menu entries, until the drive is back or the user asks setup to forget it.
#include <filesystem>
#include <functional>
#include <sstream>

#include "setup/terminal_ui.h"
#include "tests/setup/child_run.h"
#include "tests/setup/setup_fixture.h"

namespace {

using AbsentDrive = SetupHome;
namespace fs = std::filesystem;

}  // namespace

// The drive unmounted with its mount point removed (as desktops do) or left empty (as fstab does),
// a folder above those setup made missing, and the default folder a link to a folder on it: setup
// ends with 1 naming the folder, under --yes and when the user keeps it (the question's default),
// keeps the record and entries and installs no second copy; uninstall, with no install of its own,
// removes nothing. Plugged in again, the menu's uninstall removes the game. A folder deleted by hand
// from a drive that is there is forgotten with its entries, and setup installs.
TEST_F(AbsentDrive, AnInstallWhoseDriveIsNotThereIsKept) {
    const fs::path usb = temp.Absolute() / "media/USB", drive = temp.Absolute() / "drive";
    const fs::path stick = temp.Absolute() / "Stick", away = temp.Absolute() / "away";
    const auto plugged = [&] {
        fs::create_directories(usb);
        fs::create_directories(drive);
        Bind(drive.string(), usb.string());
    };
    const auto moved = [](fs::path from, fs::path to) { return [=] { fs::rename(from, to); }; };
    struct Case {
        const char* what;
        bool mounts;      // needs a mount namespace
        fs::path folder;  // installed into with the folder question's answer
        std::function<void()> before, unplug, plugIn;
        bool kept;  // else forgotten, as deleted by hand
    };
    const Case cases[] = {
        {"unmounted, its mount point removed", true, usb / "Games/Vondrel", plugged,
         [&] { Unmount(usb.string()), fs::remove(usb); }, plugged, true},
        {"unmounted, its mount point left empty", true, usb / "Games/Vondrel", plugged,
         [&] { Unmount(usb.string()); }, plugged, true},
        {"a folder above those setup made missing", false, stick / "Games/Vondrel",
         [&] { fs::create_directories(stick / "Games"); }, moved(stick, away), moved(away, stick), true},
        {"the default folder a link to a folder on it", false, stick / "Vondrel",
         [&] {
             fs::create_directories(stick / "Vondrel");
             fs::create_directory_symlink(stick / "Vondrel", installed);
         },
         moved(stick, away), moved(away, stick), true},
        {"deleted by hand, its drive there",
         true,
         usb / "Games/Vondrel",
         plugged,
         [&] { fs::remove_all(usb / "Games"); },
         {},
         false},
    };
    // What a kept install shows, and its removal once its drive is back.
    const auto kept = [&](const Case& c, const std::string& shown) {
        const auto entries = Snapshot(applications), room = Snapshot(configHome);
        c.unplug();
        ScriptedSetupUi unattended, asked;
        unattended.choice = asked.choice = 1;
        unattended.unattended = true;
        asked.answers = {Answer::No};
        const std::string unreachable = "Vondrel is installed in " + shown + ", which cannot be reached now";
        for (ScriptedSetupUi* ui : {&unattended, &asked}) {
            EXPECT_EQ(Install(*ui), 1);
            ASSERT_EQ(ui->errors.size(), 1u);
            EXPECT_NE(ui->errors[0].find(unreachable), std::string::npos) << ui->errors[0];
            EXPECT_TRUE(ui->progress.empty());
            EXPECT_EQ(Snapshot(applications), entries);
            EXPECT_EQ(Snapshot(configHome), room);
        }
        EXPECT_TRUE(unattended.questions.empty());
        EXPECT_EQ(asked.questions.size(), 1u);
        ScriptedSetupUi elsewhere;
        EXPECT_EQ(Uninstall(elsewhere), 1);
        EXPECT_NE(elsewhere.errors.at(0).find(unreachable), std::string::npos) << elsewhere.errors[0];
        EXPECT_EQ(Snapshot(applications), entries);
        EXPECT_EQ(Snapshot(configHome), room);
        c.plugIn();
        ScriptedSetupUi menu;
        EXPECT_EQ(Uninstall(menu, shown), 0) << (menu.errors.empty() ? "" : menu.errors[0]);
        EXPECT_TRUE(Tree(applications).empty());
        EXPECT_FALSE(store.Read());
        EXPECT_FALSE(fs::exists(c.folder / "Vondrel"));
    };
    const auto run = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        c.before();
        ScriptedSetupUi install;
        install.choice = 1;
        if (!fs::is_symlink(installed)) install.folder = c.folder.string();
        ASSERT_EQ(Install(install), 0);
        const std::string shown = c.folder.string() + "/";
        ASSERT_EQ(store.Read()->path, shown);
        if (c.kept) {
            kept(c, shown);
        } else {
            c.unplug();
            ScriptedSetupUi unattended;
            unattended.choice = 1;
            unattended.unattended = true;
            EXPECT_EQ(Install(unattended), 0);
            EXPECT_EQ(unattended.told.at(0), "Setup|" + shown +
                                                 " no longer holds an install of Vondrel: its install record "
                                                 "and menu entries were removed.");
            EXPECT_EQ(store.Read()->path, installed.string() + "/");
            ScriptedSetupUi removed;
            EXPECT_EQ(Uninstall(removed), 0);
        }
        if (c.mounts) Unmount(usb.string());
        fs::remove_all(stick);
        fs::remove(installed);
    };
    for (const Case& c : cases) {
        if (!c.mounts) run(c);
    }
    std::string why;
    const bool ran = InPrivateMounts(
        [&] {
            for (const Case& c : cases) {
                if (c.mounts) run(c);
            }
        },
        why);

    // The uninstaller of another install, which no record names, removes that one and leaves the
    // record and entries of the one that cannot be reached. Then, asked, the user may forget that
    // one: setup installs anew, and the files on the drive stay.
    ScriptedSetupUi other, install, own, forget;
    other.choice = install.choice = own.choice = forget.choice = 1;
    ASSERT_EQ(Install(other), 0);
    fs::remove_all(configHome / "Dorn");
    cases[2].before();
    install.folder = cases[2].folder.string();
    ASSERT_EQ(Install(install), 0);
    cases[2].unplug();
    const auto entries = Snapshot(applications), room = Snapshot(configHome), onTheDrive = Snapshot(away);
    const std::string shown = *install.folder + "/";
    EXPECT_EQ(Uninstall(own, installed.string() + "/"), 0) << (own.errors.empty() ? "" : own.errors[0]);
    EXPECT_EQ(own.told.at(0), "Uninstall|This uninstaller removes the install of Vondrel it belongs to, in " +
                                  installed.string() + "/. The install record names another one, in " +
                                  shown +
                                  ", which cannot be reached now: nothing of that one is touched, nor its "
                                  "record or its menu entries.");
    EXPECT_FALSE(fs::exists(installed / "Vondrel"));
    EXPECT_EQ(Snapshot(applications), entries);
    EXPECT_EQ(Snapshot(configHome), room);
    EXPECT_EQ(Install(forget), 0);
    EXPECT_EQ(forget.told.at(0), "Setup|Setup forgot the install of Vondrel in " + shown +
                                     ", as you asked: its install record and menu entries were removed. Its "
                                     "files there stay as they are.");
    EXPECT_EQ(store.Read()->path, installed.string() + "/");
    EXPECT_EQ(Snapshot(away), onTheDrive);
    if (!ran) GTEST_SKIP() << "no mount namespace of its own for the test: " << why;
}

// On the terminal the question's default, Enter, keeps the install, and so does --yes.
TEST(AbsentDriveQuestion, EnterAndYesKeepIt) {
    for (const bool yes : {false, true}) {
        std::istringstream input("\n");
        std::ostringstream output, errors;
        SetupOptions options;
        options.yes = yes;
        TerminalUi ui(options, input, output, errors, -1);
        EXPECT_EQ(ui.Ask("Setup", "Forget that install?", {"forget it", "keep it", true}), Answer::No);
        EXPECT_EQ(output.str(),
                  yes ? "" : "Setup: Forget that install? [y = forget it, n, c or Enter = keep it]: ");
    }
}
