// The setup tools on a full disk: a run that could not write its journal leaves none to wait on,
// uninstall needs no new room, and a reinstall that meets a full disk is undone without any, the
// earlier install left byte for byte as it was.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "setup/journal.h"
#include "tests/setup/child_run.h"
#include "tests/setup/setup_fixture.h"

namespace {

class FullDisk : public SetupHome {
  protected:
    // Runs body on a small disk mounted at folder; skipped, saying why, where none can be made.
    void OnSmallDiskOrSkip(const std::filesystem::path& folder, size_t bytes,
                           const std::function<void()>& body) {
        std::string why;
        const bool ran = InPrivateMounts(
            [&] {
                MountTmpfs(folder, bytes);
                if (!HasFatalFailure()) body();
            },
            why);
        if (!ran) GTEST_SKIP() << "no tmpfs can be mounted here: " << why;
    }
};

// Another edition of the game, with a file the first has not.
SetupFolderOptions SecondEdition(const std::string& extraBytes = "extra") {
    SetupFolderOptions options;
    options.omit = {"ReadMe.txt"};
    options.extra = {{"ReadMe.txt", "read me, second edition"}, {"Extra.dat", extraBytes}};
    return options;
}

}  // namespace

// The configuration folder on a small disk that is then filled. A setup run there cannot write its
// journal: it fails, naming the journal and the reason, and leaves none. A reinstall killed before
// the disk was filled leaves a journal: one that recorded the install, whose copy of the list the
// full disk has no room for, or one to be undone. Each time uninstall, which needs no new room,
// removes the game and leaves nothing of it, nor of the room.
TEST_F(FullDisk, UninstallRemovesTheGameWhateverASetupLeftOnTheFullDisk) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path journal = configHome / "Dorn/Vondrel/setup.journal";
    const struct Case {
        const char* what;
        std::optional<Step> killedAt;  // nothing: a setup run on the full disk
    } cases[] = {
        {"a setup that could not write its journal", std::nullopt},
        {"a reinstall killed once it recorded the install", Step::Committed},
        {"a reinstall killed before it recorded the install", Step::Record},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(dataHome);
        std::filesystem::create_directories(configHome);
        RebuildSetupFolder({});
        OnSmallDiskOrSkip(configHome, 1 << 20, [&] {
            ScriptedSetupUi first;
            first.choice = 1;
            ASSERT_EQ(Install(first), 0);
            RebuildSetupFolder(SecondEdition());
            if (c.killedAt) {
                EXPECT_EXIT(
                    {
                        ScriptedSetupUi killed;
                        Install(killed, {}, [&](size_t, const JournalEntry& entry) {
                            if (entry.step == *c.killedAt) raise(SIGKILL);
                        });
                    },
                    testing::KilledBySignal(SIGKILL), "");
            }
            FillDisk(configHome, 0);
            if (!c.killedAt) {
                ScriptedSetupUi again;
                again.choice = 1;
                EXPECT_EQ(Install(again), 1);
                ASSERT_EQ(again.errors.size(), 1u);
                EXPECT_NE(again.errors[0].find("Cannot write setup's journal \"" + journal.string() +
                                               "\": No space left on device"),
                          std::string::npos)
                    << again.errors[0];
                EXPECT_FALSE(std::filesystem::exists(journal));
            }
            ScriptedSetupUi remove;
            EXPECT_EQ(Uninstall(remove), 0) << (remove.errors.empty() ? "" : remove.errors[0]);
            EXPECT_FALSE(std::filesystem::exists(installed));
            EXPECT_TRUE(Tree(applications).empty());
            EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
        });
    }
}

// A reinstall on a disk with little room left fails and is undone without needing any: the earlier
// install and its record are left byte for byte as they were, nothing of the run stays, and the
// ending says that the install stands as it was. With room for the journal but not for the files
// (a large one among them), writing the files is what fails.
TEST_F(FullDisk, AReinstallThatMeetsAFullDiskLeavesTheInstallAsItWas) {
    const struct Case {
        const char* what;
        size_t left;
    } cases[] = {{"4 kB left", 4096}, {"room for the journal, not for the files", 256 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RebuildSetupFolder({});
        OnSmallDiskOrSkip(home, 4 << 20, [&] {
            std::filesystem::create_directories(dataHome);
            std::filesystem::create_directories(configHome);
            ScriptedSetupUi first;
            first.choice = 1;
            ASSERT_EQ(Install(first), 0);
            const auto before = Snapshot(home);
            RebuildSetupFolder(SecondEdition(std::string(1 << 20, 'x')));
            FillDisk(home, c.left);
            ScriptedSetupUi again;
            again.choice = 1;
            EXPECT_EQ(Install(again), 1);
            ASSERT_FALSE(again.errors.empty());
            EXPECT_NE(again.errors[0].find("No space left on device"), std::string::npos) << again.errors[0];
            EXPECT_EQ(again.errors.size(), 1u) << again.errors.back();
            std::filesystem::remove(home / "filler");
            EXPECT_EQ(Snapshot(home), before);
            EXPECT_EQ(again.told.back(), "setup 4 en|This setup did not finish; the install of Vondrel in " +
                                             installed.string() + "/ stands as it was.");
        });
    }
}

// The journal holds its room before the first change: a reinstall of many long names appends no
// byte beyond what its journal held once its first step was written, so that no step up to
// committed can fail for want of room.
TEST_F(FullDisk, TheJournalHoldsItsRoomBeforeTheFirstChange) {
    SetupFolderOptions many;
    for (int i = 0; i < 40; ++i)
        many.extra.push_back(
            {"Add\\" + std::string(150, static_cast<char>('a' + i % 26)) + std::to_string(i), "x"});
    RebuildSetupFolder(many);
    const std::filesystem::path journal = configHome / "Dorn/Vondrel/setup.journal";
    OnSmallDiskOrSkip(configHome, 1 << 20, [&] {
        ScriptedSetupUi first;
        ASSERT_EQ(Install(first), 0);
        off_t held = 0, written = 0;
        const JournalHook measure = [&](size_t index, const JournalEntry& entry) {
            struct stat st {};
            ASSERT_EQ(stat(journal.c_str(), &st), 0);
            if (index == 0) held = st.st_blocks * 512;
            if (entry.step == Step::Committed) written = st.st_size;
        };
        ScriptedSetupUi again;
        ASSERT_EQ(Install(again, {}, measure), 0);
        EXPECT_GT(written, 16384);
        EXPECT_LE(written, held);
    });
}
