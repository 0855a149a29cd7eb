// The setup tools on the drives users have besides the Linux ones: exFAT, FAT and NTFS drives take
// fewer names (and, through FUSE, answer "no such file" for a name they refuse), and a FUSE drive
// keeps a file deleted while it is open under a stand-in name until it is closed. (The tools on
// such drives themselves are the install check's.)
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "setup/journal.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"

namespace {

using Drives = SetupHome;

// What an exFAT, FAT or NTFS drive refuses in a name.
bool Refused(const std::string& name) {
    return name.find_first_of(":*?\"<>|\\") != std::string::npos || name.back() == '.' || name.back() == ' ';
}

}  // namespace

// Every name an install, a reinstall and its undoing make in the install folder (the folders made,
// the names files are kept aside, written and put under) is one such drives take.
TEST_F(Drives, EveryNameTheToolsMakeIsOneEveryDriveTakes) {
    std::set<std::string> made;
    const JournalHook names = [&](size_t, const JournalEntry& entry) {
        if (entry.step == Step::Kept || entry.step == Step::Wrote) made.insert(entry.values[1]);
    };
    StartDiskLog();
    ScriptedSetupUi first, again;
    ASSERT_EQ(Install(first, {}, names), 0);
    SetupFolderOptions second;
    second.omit = {"ReadMe.txt"};
    second.extra = {{"ReadMe.txt", "read me, second edition"}, {"N" + std::string(300, 'x'), "too long"}};
    RebuildSetupFolder(second);
    EXPECT_EQ(Install(again, {}, names), 1);
    for (const SeenCall& call : TakeDiskLog()) {
        if (call.call == DiskCall::Mkdir || call.call == DiskCall::Rename || call.call == DiskCall::Link)
            made.insert(call.path);
    }
    EXPECT_GT(made.size(), 20u);
    for (const std::string& path : made) {
        const std::filesystem::path name = std::filesystem::path(path).filename();
        EXPECT_FALSE(Refused(name.string())) << path;
    }
}

// A folder a drive refuses to make for its name, with "no such file" as a FUSE drive says it, is
// named with that reason.
TEST_F(Drives, ANameADriveRefusesIsNamedWithWhy) {
    const std::string folder = (home / "Games?/Vondrel").string();
    FailDiskCalls([](const SeenCall& call) {
        return call.call == DiskCall::Mkdir && call.path.find('?') != std::string::npos ? ENOENT : 0;
    });
    ScriptedSetupUi ui;
    ui.choice = 1;
    ui.folder = folder;
    EXPECT_EQ(Install(ui), 1);
    FailDiskCalls({});
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0],
              "setup 5 en|setup 12 en" + (home / "Games?").string() +
                  ": its drive does not take such a name (exFAT, FAT and NTFS drives refuse : * ? "
                  "\" < > | \\ and a name that ends with a dot or a blank)");
    EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
}

// The running uninstaller's own file, deleted on a FUSE drive, stays as a stand-in until it ends:
// it is no file of the player's, so "Language.LCFG" goes, and the ending says that the folder
// stays until uninstall has ended.
TEST_F(Drives, TheRunningUninstallersStandInIsNoFileOfThePlayers) {
    ScriptedSetupUi install;
    install.choice = 1;
    ASSERT_EQ(Install(install), 0);
    const std::string standIn = ".fuse_hidden0000000a00000001";
    temp.Write("home/.local/share/Vondrel/" + standIn, "the running uninstaller");
    ScriptedSetupUi remove;
    EXPECT_EQ(Uninstall(remove), 0);
    EXPECT_EQ(Tree(installed), std::vector<std::string>{standIn});
    ASSERT_FALSE(remove.told.empty());
    EXPECT_EQ(remove.told.back(), "uninstall 1 en|uninstall 29 en The folder " + installed.string() +
                                      "/ stays: its drive keeps the running uninstaller there, as " +
                                      standIn + ", until uninstall has ended. Delete the folder then.");
}

// A FUSE drive refuses to sync a folder that is gone ("no such file"). A folder the run removed
// itself needs no sync (the sync of the folder that held it makes the removal durable): a first
// install that fails, the setup after one that was killed, and uninstall remove the install folder
// and end saying what happened, with no journal left.
TEST_F(Drives, AFolderTheRunRemovedIsNeverSynced) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string journal = (configHome / "Dorn/Vondrel/setup.journal").string();
    FailDiskCalls([](const SeenCall& call) {
        const std::string gone = " (deleted)";
        return call.call == DiskCall::Fsync && call.path.ends_with(gone) ? ENOENT : 0;
    });
    // Disarmed however the test ends.
    struct Disarmed {
        ~Disarmed() { FailDiskCalls({}); }
    } disarmed;
    // A first install failed by an entry no drive takes: undone whole.
    SetupFolderOptions unwritable;
    unwritable.extra = {{"N" + std::string(300, 'x'), "cannot be created"}};
    RebuildSetupFolder(unwritable);
    ScriptedSetupUi failed;
    EXPECT_EQ(Install(failed), 1);
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_NE(failed.errors[0].find("File name too long"), std::string::npos) << failed.errors[0];
    EXPECT_EQ(failed.told, std::vector<std::string>{"setup 4 de|setup 2 de"});
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_FALSE(std::filesystem::exists(journal));

    // A first install killed once it wrote files: the next setup undoes it and installs.
    RebuildSetupFolder({});
    EXPECT_EXIT(
        {
            ScriptedSetupUi killed;
            Install(killed, {}, [](size_t index, const JournalEntry&) {
                if (index == 6) raise(SIGKILL);
            });
        },
        testing::KilledBySignal(SIGKILL), "");
    ASSERT_TRUE(std::filesystem::exists(journal));
    ScriptedSetupUi next;
    next.choice = 1;
    EXPECT_EQ(Install(next), 0);
    EXPECT_TRUE(next.errors.empty()) << next.errors[0];
    ASSERT_FALSE(next.told.empty());
    EXPECT_NE(next.told[0].find("did not finish was undone"), std::string::npos) << next.told[0];
    EXPECT_FALSE(std::filesystem::exists(journal));

    // Uninstall removes the folder setup made.
    ScriptedSetupUi removed;
    EXPECT_EQ(Uninstall(removed), 0);
    EXPECT_TRUE(removed.errors.empty()) << removed.errors[0];
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_FALSE(store.Read());
}
