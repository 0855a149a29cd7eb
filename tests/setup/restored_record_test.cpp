// Records that stand for no install the user has: what the tools do and say is true.
#include <sys/stat.h>

#include <filesystem>

#include "tests/setup/setup_fixture.h"

namespace {

using RestoredRecord = SetupHome;
using UnrecordedInstall = UserSetupHome;
namespace fs = std::filesystem;

}  // namespace

// Installed in A, ~/.config backed up, A removed, a file of the user's put in A (or none), the game
// installed in the default folder B and the backup restored. "setup --yes" forgets the record of A
// and installs; restored again, B's uninstall forgets it and removes B. Each says that the record
// alone was removed (A's entries went with A), and the user's file stays.
TEST_F(RestoredRecord, ARecordOfAFolderThatHoldsNoInstallIsForgottenTruly) {
    const fs::path a = home / "Games/Vondrel", backup = temp.Absolute() / "backup";
    const std::string forgotten =
        a.string() + "/ no longer holds an install of Vondrel: its install record was removed.";
    for (const bool usersFile : {true, false}) {
        SCOPED_TRACE(usersFile);
        ScriptedSetupUi intoA, removeA, intoB, setup, menu;
        intoA.choice = removeA.choice = intoB.choice = setup.choice = 1;
        intoA.folder = a.string();
        setup.unattended = true;
        ASSERT_EQ(Install(intoA), 0);
        fs::copy(configHome, backup, fs::copy_options::recursive);
        ASSERT_EQ(Uninstall(removeA), 0);
        if (usersFile) temp.Write("home/Games/Vondrel/ReadMe.txt", "mine");
        ASSERT_EQ(Install(intoB), 0);
        for (ScriptedSetupUi* ui : {&setup, &menu}) {
            fs::remove_all(configHome);
            fs::copy(backup, configHome, fs::copy_options::recursive);
            EXPECT_EQ(ui == &setup ? Install(*ui) : Uninstall(*ui, installed.string() + "/"), 0);
            EXPECT_TRUE(ui->errors.empty());
            // Setup says it once it has installed the game, which forgot it.
            EXPECT_EQ(ui == &setup ? ui->told.back() : ui->told.at(0),
                      (ui == &setup ? "setup 1 en|setup 3 en " : "Uninstall|") + forgotten);
        }
        EXPECT_EQ(menu.told.back(), "uninstall 1 en|uninstall 29 en");
        EXPECT_TRUE(Tree(applications).empty());
        const std::vector<std::string> left = {"Vondrel/", "Vondrel/ReadMe.txt"};
        EXPECT_EQ(Tree(home / "Games"), usersFile ? left : std::vector<std::string>{});
        fs::remove_all(backup);
        fs::remove_all(home / "Games");
    }
}

// Another user's install in a shared folder, whose files this user may not delete: uninstall names
// what stays, and no record of this user's names it, so it does not say that the rest stays recorded.
TEST_F(UnrecordedInstall, WhatStaysOfAnInstallNoRecordNamesIsNotSaidToStayRecorded) {
    AsOrdinaryUser(temp.Absolute(), [&] {
        ScriptedSetupUi install, other;
        install.choice = 1;
        ASSERT_EQ(Install(install), 0);
        fs::remove_all(configHome / "Dorn");
        ASSERT_EQ(chmod((installed / "Misc").c_str(), 0555), 0);
        EXPECT_EQ(Uninstall(other, installed.string() + "/"), 1);
        chmod((installed / "Misc").c_str(), 0755);
        EXPECT_NE(other.errors.at(0).find("The rest of the install stays, with its list of files: run " +
                                          installed.string() + "/uninstall again once they can be."),
                  std::string::npos)
            << other.errors[0];
    });
}
