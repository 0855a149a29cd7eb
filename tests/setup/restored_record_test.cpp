// A settings folder restored from a backup whose record names a folder that holds no install now:
// the record is stale, and what the tools say of it is true. And an uninstall with no record of
// the install it removes never speaks of one.
#include <sys/stat.h>

#include <filesystem>

#include "tests/setup/setup_fixture.h"

namespace {

using RestoredRecord = SetupHome;
using UnrecordedInstall = UserSetupHome;
namespace fs = std::filesystem;

}  // namespace

// Installed in A, the settings folder backed up, A removed, a file of the user's put in A (or
// none), the game installed in the default folder B and the backup restored. "setup --yes" forgets
// the record of A and installs; restored again, B's uninstall forgets it and removes B. Each says
// that only the record of A was removed (A's entries went with it), and the user's file stays.
TEST_F(RestoredRecord, ARecordOfAFolderThatHoldsNoInstallIsForgottenTruly) {
    const fs::path a = home / "Games/Vondrel", backup = temp.Absolute() / "backup";
    const std::string forgotten =
        a.string() + "/ no longer holds an install of Vondrel: its install record was removed.";
    for (const bool usersFile : {true, false}) {
        SCOPED_TRACE(usersFile ? "the user's ReadMe.txt in A" : "nothing in A");
        ScriptedSetupUi intoA, removeA, intoB;
        intoA.choice = removeA.choice = intoB.choice = 1;
        intoA.folder = a.string();
        ASSERT_EQ(Install(intoA), 0);
        fs::copy(configHome, backup, fs::copy_options::recursive);
        ASSERT_EQ(Uninstall(removeA), 0);
        if (usersFile) temp.Write("home/Games/Vondrel/ReadMe.txt", "mine");
        ASSERT_EQ(Install(intoB), 0);
        const auto restore = [&] {
            fs::remove_all(configHome);
            fs::copy(backup, configHome, fs::copy_options::recursive);
        };
        restore();
        ScriptedSetupUi setup;
        setup.choice = 1;
        setup.unattended = true;
        EXPECT_EQ(Install(setup), 0) << (setup.errors.empty() ? "" : setup.errors[0]);
        EXPECT_TRUE(setup.errors.empty());
        EXPECT_EQ(setup.told.at(0), "Setup|" + forgotten);
        EXPECT_EQ(store.Read()->path, installed.string() + "/");

        restore();
        ScriptedSetupUi menu;
        EXPECT_EQ(Uninstall(menu, installed.string() + "/"), 0)
            << (menu.errors.empty() ? "" : menu.errors[0]);
        EXPECT_TRUE(menu.errors.empty());
        EXPECT_EQ(menu.told.at(0), "Uninstall|" + forgotten);
        EXPECT_EQ(menu.told.back(), "uninstall 1 en|uninstall 29 en");
        EXPECT_FALSE(store.Read());
        EXPECT_TRUE(Tree(applications).empty());
        if (usersFile) {
            EXPECT_EQ(Tree(a), std::vector<std::string>{"ReadMe.txt"});
            EXPECT_EQ(ReadFile(a / "ReadMe.txt"), "mine");
        } else {
            EXPECT_FALSE(fs::exists(a));
        }
        fs::remove_all(backup);
        fs::remove_all(home / "Games");
        fs::remove_all(installed);
    }
}

// Another user's install in a shared folder, whose files this user may not delete: uninstall
// names what stays, and does not say that the rest stays recorded, since no record of this user's
// names it.
TEST_F(UnrecordedInstall, WhatStaysOfAnInstallNoRecordNamesIsNotSaidToStayRecorded) {
    AsOrdinaryUser(temp.Absolute(), [&] {
        ScriptedSetupUi install;
        install.choice = 1;
        ASSERT_EQ(Install(install), 0);
        fs::remove_all(configHome / "Dorn");
        ASSERT_EQ(chmod((installed / "Misc").c_str(), 0555), 0);
        ScriptedSetupUi other;
        EXPECT_EQ(Uninstall(other, installed.string() + "/"), 1);
        chmod((installed / "Misc").c_str(), 0755);
        ASSERT_EQ(other.errors.size(), 1u);
        EXPECT_NE(other.errors[0].find("The rest of the install stays, with its list of files: run " +
                                       installed.string() + "/uninstall again once they can be."),
                  std::string::npos)
            << other.errors[0];
        EXPECT_EQ(other.errors[0].find("recorded"), std::string::npos) << other.errors[0];
    });
}
