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
// a folder above those setup made missing, the default folder a link to a folder on it: setup ends
// with 1 naming the folder, under --yes and when the user keeps it (the question's default), with
// the record, the entries and the default folder as they were; uninstall, with no install of its
// own, removes nothing. Plugged in again, the menu's uninstall removes the game. A folder deleted
// by hand from a drive that is there is forgotten, and setup installs.
TEST_F(AbsentDrive, AnInstallWhoseDriveIsNotThereIsKept) {
    const fs::path usb = temp.Absolute() / "media/USB", drive = temp.Absolute() / "drive";
    const fs::path stick = temp.Absolute() / "Stick", away = temp.Absolute() / "away";
    const auto plug = [&] {
        fs::create_directories(usb);
        fs::create_directories(drive);
        Bind(drive.string(), usb.string());
    };
    const auto stickAway = [&] { fs::rename(stick, away); };
    const auto stickBack = [&] { fs::rename(away, stick); };
    struct Case {
        const char* what;
        bool mounts;
        fs::path folder;
        std::function<void()> before, unplug, plugIn;  // no plugIn: deleted by hand
    } cases[] = {
        {"mount point removed", true, usb / "Games/Vondrel", plug,
         [&] {
             Unmount(usb);
             fs::remove(usb);
         },
         plug},
        {"mount point left empty", true, usb / "Games/Vondrel", plug, [&] { Unmount(usb); }, plug},
        {"a folder above those made missing", false, stick / "Games/Vondrel",
         [&] { fs::create_directories(stick / "Games"); }, stickAway, stickBack},
        {"the default folder a link", false, stick / "Vondrel",
         [&] {
             fs::create_directories(stick / "Vondrel");
             fs::create_directory_symlink(stick / "Vondrel", installed);
         },
         stickAway, stickBack},
        {"deleted by hand", true, usb / "Games/Vondrel", plug, [&] { fs::remove_all(usb / "Games"); }, {}},
    };
    const auto run = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        c.before();
        ScriptedSetupUi install, unattended, asked, elsewhere, menu;
        install.choice = unattended.choice = asked.choice = 1;
        unattended.unattended = true;
        asked.answers = {Answer::No};
        if (!fs::is_symlink(installed)) install.folder = c.folder.string();
        ASSERT_EQ(Install(install), 0);
        const std::string shown = c.folder.string() + "/";
        const auto before = Snapshot(home);
        c.unplug();
        if (!c.plugIn) {
            EXPECT_EQ(Install(unattended), 0);
            EXPECT_EQ(unattended.told.at(0), "Setup|" + shown +
                                                 " no longer holds an install of Vondrel: its install record "
                                                 "and menu entries were removed.");
            EXPECT_EQ(Uninstall(menu), 0);
        } else {
            EXPECT_EQ(Install(unattended), 1);
            EXPECT_EQ(Install(asked), 1);
            EXPECT_EQ(Uninstall(elsewhere), 1);
            for (const ScriptedSetupUi* ui : {&unattended, &asked, &elsewhere}) {
                EXPECT_NE(
                    ui->errors.at(0).find("Vondrel is installed in " + shown + ", which cannot be reached"),
                    std::string::npos);
            }
            EXPECT_EQ(asked.questions.size() + unattended.questions.size(), 1u);
            EXPECT_EQ(Snapshot(home), before);
            c.plugIn();
            EXPECT_EQ(Uninstall(menu, shown), 0);
            EXPECT_TRUE(Tree(applications).empty());
        }
        EXPECT_FALSE(store.Read());
        if (c.mounts) Unmount(usb);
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

    // The uninstaller of an install no record names removes it and leaves the record and entries of
    // the one that cannot be reached. Asked, the user may forget that one: setup installs anew, and
    // the files on the drive stay.
    ScriptedSetupUi other, install, own, forget;
    other.choice = install.choice = own.choice = forget.choice = 1;
    ASSERT_EQ(Install(other), 0);
    fs::remove_all(configHome / "Dorn");
    cases[2].before();
    install.folder = cases[2].folder.string();
    ASSERT_EQ(Install(install), 0);
    stickAway();
    const auto entriesAndRecord = Snapshot(home / ".config"), onTheDrive = Snapshot(away);
    EXPECT_EQ(Uninstall(own, installed.string() + "/"), 0);
    EXPECT_NE(own.told.at(0).find(", which cannot be reached now: nothing of that one is touched"),
              std::string::npos);
    EXPECT_EQ(Snapshot(home / ".config"), entriesAndRecord);
    EXPECT_EQ(Install(forget), 0);
    EXPECT_EQ(forget.told.at(0), "Setup|Setup forgot the install of Vondrel in " + *install.folder +
                                     "/, as you asked: its install record and menu entries were removed. Its "
                                     "files there stay as they are.");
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
        EXPECT_EQ(ui.Ask("Setup", "Forget?", {"forget it", "keep it", true}), Answer::No);
        EXPECT_EQ(output.str(), yes ? "" : "Setup: Forget? [y = forget it, n, c or Enter = keep it]: ");
    }
}
