// Setup and uninstall where a folder they write into is read-only. Root writes into read-only
// folders, so these tests run only where the folder modes hold (CI runs this program once more as
// an ordinary user).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "setup/journal.h"
#include "tests/setup/setup_fixture.h"

namespace {

class ReadOnlyFolders : public SetupHome {
  protected:
    void SetUp() override {
        if (!ModesHold()) {
            GTEST_SKIP() << "this user writes into read-only folders (root does): run the setup tests as an "
                            "ordinary user to test read-only folders";
        }
    }
    ~ReadOnlyFolders() override {
        // Writable again, so that the temporary folder can be removed.
        for (const auto& [path, mode] : locked_) chmod(path.c_str(), mode);
    }

    // Makes the folder (made when missing) read-only for the rest of the test.
    void ReadOnly(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        Lock(folder, 0555);
    }
    // Gives the file or folder mode for the rest of the test.
    void Lock(const std::filesystem::path& path, mode_t mode) {
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        locked_.emplace_back(path, st.st_mode & 07777);
    }
    // Gives back the mode the file or folder had before it was locked.
    void Writable(const std::filesystem::path& path) {
        for (const auto& [locked, mode] : locked_) {
            if (locked == path) {
                ASSERT_EQ(chmod(path.c_str(), mode), 0);
            }
        }
    }

  private:
    bool ModesHold() {
        const std::filesystem::path probe = temp.Absolute() / "probe";
        std::filesystem::create_directories(probe);
        chmod(probe.c_str(), 0555);
        const int fd = open((probe / "file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
        chmod(probe.c_str(), 0755);
        std::filesystem::remove_all(probe);
        return fd < 0;
    }

    std::vector<std::pair<std::filesystem::path, mode_t>> locked_;
};

}  // namespace

// Without its record nothing could remove the install: it is rolled back, and the error names the
// record's file.
TEST_F(ReadOnlyFolders, ConfigurationFolderFailsTheInstall) {
    ReadOnly(configHome);
    ScriptedSetupUi ui;
    EXPECT_EQ(Install(ui), 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find(store.FilePath()), std::string::npos) << ui.errors[0];
    EXPECT_TRUE(Tree(installed).empty());
    EXPECT_TRUE(Tree(applications).empty());
    ScriptedSetupUi remove;
    EXPECT_EQ(Uninstall(remove), 1);
    EXPECT_EQ(remove.errors, (std::vector<std::string>{"Error|Vondrel not installed on your computer"}));
}

// Each error names the file and the system's reason, after the words the tools were given.
TEST_F(ReadOnlyFolders, FileThatCannotBeWrittenIsNamedWithTheReason) {
    ReadOnly(installed / "Docs");
    ScriptedSetupUi ui;
    ui.choice = 1;
    EXPECT_EQ(Install(ui), 1);
    EXPECT_EQ(ui.errors,
              (std::vector<std::string>{"setup 5 en|FW::Unable to create file \"" + installed.string() +
                                        "/Docs/License.txt\": Permission denied"}));
    // The files written before are gone again; the folder setup did not make stays.
    EXPECT_EQ(Tree(installed), std::vector<std::string>{"Docs/"});
    EXPECT_FALSE(store.Read());

    Writable(installed / "Docs");
    ReadOnly(installed);
    ScriptedSetupUi list;
    list.choice = 1;
    EXPECT_EQ(Install(list), 1);
    EXPECT_EQ(list.errors, (std::vector<std::string>{"setup 5 en|setup 14 en \"" + installed.string() +
                                                     "/uninst.lst\": Permission denied"}));
}

// The game is installed without its menu entries; the user is told how to start and remove it, and
// the uninstaller removes it.
TEST_F(ReadOnlyFolders, ApplicationsFolderLeavesTheGameInstalled) {
    ReadOnly(applications);
    ScriptedSetupUi ui;
    EXPECT_EQ(Install(ui), 0);
    // Said once, as what ends the install.
    EXPECT_TRUE(ui.errors.empty());
    ASSERT_EQ(ui.told.size(), 1u);
    EXPECT_NE(ui.told[0].find(applications.string()), std::string::npos) << ui.told[0];
    EXPECT_NE(ui.told[0].find(installed.string() + "/Vondrel"), std::string::npos) << ui.told[0];
    ScriptedSetupUi remove;
    EXPECT_EQ(Uninstall(remove), 0);
    EXPECT_FALSE(std::filesystem::exists(installed));
}

// What uninstall cannot delete, or a list it cannot read, stays recorded with the rest of the
// install, so that uninstall can finish once it can; it says what stays and ends with status 1. The
// list, the game's own files and the emptied folders are tried where only they are left.
TEST_F(ReadOnlyFolders, UninstallThatCannotDeleteKeepsTheRecord) {
    struct Case {
        const char* what;
        std::filesystem::path locked;
        mode_t mode;
        const char* named;
        bool onlyTheRestLeft;  // every listed file but the uninstaller and "main.fd" deleted already
        bool played;           // the game wrote its "fps.txt"
        bool copy = true;      // the room keeps its copy of the list
    } cases[] = {
        {"install folder", installed, 0555, "ReadMe.txt", false, true},
        {"emptied folder in a read-only one", installed / "Misc", 0555, "Misc/Sub/", false, true},
        {"list that cannot be read, and no copy", installed / "uninst.lst", 0, "uninst.lst", false, true,
         false},
        {"the game's own file", installed, 0555, "fps.txt", true, true},
        {"the archive, before the list, in a read-only folder", installed, 0555, "main.fd", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(installed);
        ScriptedSetupUi install;
        ASSERT_EQ(Install(install), 0);
        if (!c.copy) std::filesystem::remove(configHome / "Dorn/Vondrel/installed.lst");
        if (c.played) temp.Write("home/.local/share/Vondrel/fps.txt", "the game's");
        if (c.onlyTheRestLeft) {
            for (const char* gone : {"Docs", "Misc", "ReadMe.txt", "WhatsNew.txt", "Language.lng", "Tonvik",
                                     "Vondrel", "setup.mes"})
                std::filesystem::remove_all(installed / gone);
        }
        Lock(c.locked, c.mode);
        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui), 1);
        ASSERT_EQ(ui.errors.size(), 1u);
        EXPECT_NE(ui.errors[0].find(c.named), std::string::npos) << ui.errors[0];
        EXPECT_TRUE(store.Read());
        EXPECT_TRUE(std::filesystem::exists(installed / "uninstall"));
        EXPECT_TRUE(std::filesystem::exists(installed / "main.fd"));
        Writable(c.locked);
        ScriptedSetupUi again;
        EXPECT_EQ(Uninstall(again), 0) << (again.errors.empty() ? "" : again.errors[0]);
        // Without the copy nothing tells that setup made the folder: it stays, emptied.
        EXPECT_EQ(std::filesystem::exists(installed), !c.copy);
        EXPECT_EQ(Tree(installed), std::vector<std::string>{});
        EXPECT_TRUE(Tree(applications).empty());
        EXPECT_FALSE(store.Read());
    }
    // A list that cannot be read, while the room keeps its copy: the copy names the files.
    std::filesystem::remove_all(installed);
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    Lock(installed / "uninst.lst", 0);
    ScriptedSetupUi ui;
    EXPECT_EQ(Uninstall(ui), 0);
    EXPECT_FALSE(std::filesystem::exists(installed));
}

// A record that cannot be deleted once the game is gone is named, and the end is status 1.
TEST_F(ReadOnlyFolders, UninstallNamesTheRecordItCannotDelete) {
    ScriptedSetupUi install;
    ASSERT_EQ(Install(install), 0);
    ReadOnly(configHome / "Dorn/Vondrel");
    ScriptedSetupUi ui;
    EXPECT_EQ(Uninstall(ui), 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find(store.FilePath()), std::string::npos) << ui.errors[0];
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_TRUE(Tree(applications).empty());
}

// A reinstall that a read-only folder or configuration folder fails leaves the earlier install as
// it was, for its uninstaller to remove.
TEST_F(ReadOnlyFolders, FailedReinstallLeavesTheEarlierInstall) {
    for (const std::filesystem::path& locked : {installed / "Docs", configHome / "Dorn/Vondrel"}) {
        SCOPED_TRACE(locked);
        ScriptedSetupUi first;
        ASSERT_EQ(Install(first), 0);
        ReadOnly(locked);
        const auto before = Snapshot(installed);
        ScriptedSetupUi again;
        EXPECT_EQ(Install(again), 1);
        ASSERT_EQ(again.errors.size(), 1u);
        EXPECT_EQ(Snapshot(installed), before);
        Writable(locked);
        ScriptedSetupUi remove;
        EXPECT_EQ(Uninstall(remove), 0);
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
    }
}

// An install folder that is there but cannot be entered is named, with the reason, in the language
// chosen; nothing is installed.
TEST_F(ReadOnlyFolders, AnInstallFolderThatCannotBeEnteredIsNamedInTheLanguageChosen) {
    std::filesystem::create_directories(installed);
    Lock(installed, 0600);
    ScriptedSetupUi ui;
    EXPECT_EQ(Install(ui), 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find("Der Installationsordner " + installed.string()), std::string::npos)
        << ui.errors[0];
    EXPECT_NE(ui.errors[0].find("ist nicht zugänglich: Permission denied"), std::string::npos)
        << ui.errors[0];
    Writable(installed);
    EXPECT_TRUE(Tree(installed).empty());
    EXPECT_FALSE(store.Read());
}

namespace {

using AsAUser = UserSetupHome;

void Mode(const std::filesystem::path& path, mode_t mode) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

}  // namespace

// How many times text holds part.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A file that cannot be looked at (its folder cannot be searched) is never taken for one that is
// gone. Uninstall, and setup settling a killed run, stop naming the folder that cannot be searched,
// once however many files it holds, and the reason, and keep the record with the uninstaller's own
// menu entry, or the journal (a folder the run made keeps its step while it holds the file); once
// the folder can be searched, the next run finishes and leaves nothing.
TEST_F(AsAUser, AFileThatCannotBeLookedAtIsNeverTakenForGone) {
    GTEST_FLAG_SET(death_test_style, "fast");
    SetupFolderOptions options;
    options.extra = {{"Misc\\Two.dat", "2"}, {"Misc\\Sub\\Three.dat", "3"}};
    RebuildSetupFolder(options);
    AsOrdinaryUser(temp.Absolute(), [&] {
        const std::filesystem::path misc = installed / "Misc",
                                    journal = configHome / "Dorn/Vondrel/setup.journal";
        ScriptedSetupUi install;
        ASSERT_EQ(Install(install), 0);
        Mode(misc, 0644);
        ScriptedSetupUi stopped;
        EXPECT_EQ(Uninstall(stopped), 1);
        ASSERT_EQ(stopped.errors.size(), 1u);
        EXPECT_EQ(Count(stopped.errors[0], "Misc/ (Permission denied)"), 1u) << stopped.errors[0];
        EXPECT_EQ(Count(stopped.errors[0], ".dat"), 0u) << stopped.errors[0];
        EXPECT_TRUE(store.Read());
        EXPECT_TRUE(std::filesystem::exists(applications / "vondrel-uninstall.desktop"));
        EXPECT_TRUE(std::filesystem::exists(installed / "uninstall"));
        Mode(misc, 0755);
        ScriptedSetupUi again;
        EXPECT_EQ(Uninstall(again), 0);
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_TRUE(Tree(applications).empty());

        EXPECT_EXIT(
            {
                ScriptedSetupUi killed;
                Install(killed, {}, [](size_t, const JournalEntry& entry) {
                    if (entry.step == Step::Wrote && entry.values[0] == "Docs/License.txt") raise(SIGKILL);
                });
            },
            testing::KilledBySignal(SIGKILL), "");
        Mode(misc, 0644);
        ScriptedSetupUi settle;
        settle.agree = false;
        EXPECT_EQ(Install(settle), 1);
        ASSERT_EQ(settle.errors.size(), 1u);
        EXPECT_EQ(Count(settle.errors[0], "Misc/ konnte nicht gelöscht werden (Permission denied)"), 1u)
            << settle.errors[0];
        EXPECT_EQ(Count(settle.errors[0], ".dat"), 0u) << settle.errors[0];
        EXPECT_TRUE(std::filesystem::exists(journal));
        Mode(misc, 0755);
        ScriptedSetupUi next;
        next.agree = false;
        EXPECT_EQ(Install(next), 1);
        EXPECT_TRUE(next.errors.empty());
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_FALSE(std::filesystem::exists(installed));
    });
}
