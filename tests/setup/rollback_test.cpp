// A setup that does not finish leaves the install folder as it found it: an earlier install of the
// game stays whole for its uninstaller, the user's files and folders stay. A setup killed at any
// step of its journal is undone exactly by the next setup or uninstall, or finished when it had
// recorded the install.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "foundation/exceptions.h"
#include "platform/headless/headless_install_store.h"
#include "setup/journal.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/child_exit.h"
#include "tests/support/working_folder.h"

namespace {

class Rollback : public SetupHome {
  protected:
    // A setup that refuses the licence: it settles what an earlier run left, and changes nothing
    // else. What it told.
    std::vector<std::string> Settle() {
        ScriptedSetupUi settle;
        settle.choice = 1;
        settle.agree = false;
        EXPECT_EQ(Install(settle), 1);
        return settle.told;
    }
};

// Asks to cancel once the worker has written entry index; the worker waits there until the
// question has been asked, so that the answer meets it paused after that entry.
WorkerHook CancelAfterEntry(ScriptedSetupUi& ui, uint32_t index) {
    auto reached = std::make_shared<std::atomic<bool>>(false);
    auto once = std::make_shared<std::atomic<bool>>(false);
    ui.cancel = [reached, once] { return *reached && !once->exchange(true); };
    return [&ui, reached, index](uint32_t at, const InstallControl&) {
        if (at != index) return;
        const int asked = ui.asked.load();
        *reached = true;
        while (ui.asked.load() == asked) std::this_thread::yield();
    };
}

// The archive's entries in the order they are written: WhatsNew.txt 0, Vondrel 1, uninstall 2,
// Tonvik 3, setup.mes 4, ReadMe.txt 5, Misc\Sub\File.dat 6, main.fd 7, Language.lng 8,
// Docs\License.txt 9.
constexpr uint32_t kAfterReadMe = 5;
constexpr uint32_t kAfterLanguageList = 8;

// Another edition of the game, whose read-me differs; with an entry that no file system can
// create (a name longer than a file name may be), written after the read-me.
SetupFolderOptions SecondEdition(bool unwritable) {
    SetupFolderOptions options;
    options.omit = {"ReadMe.txt"};
    options.extra = {{"ReadMe.txt", "read me, second edition"}};
    if (unwritable) options.extra.push_back({"N" + std::string(300, 'x'), "cannot be created"});
    return options;
}

}  // namespace

// Whatever ends a setup before the install is recorded, the folder is left as it was: the files an
// earlier install or the user had there are put back, "uninst.lst" holds what it held, and only
// the folders setup made go. An earlier install then still runs, and its uninstaller removes it.
TEST_F(Rollback, LeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        bool earlierInstall;
        bool unwritable;                      // the second edition's entry that cannot be written
        std::vector<const char*> usersFiles;  // of the game's names, replaced after a yes
        std::vector<const char*> usersFolders;
    } cases[] = {
        {"reinstall cancelled", true, false, {}, {}},
        {"reinstall failed by a write error", true, true, {}, {}},
        {"the user's files replaced after a yes, then cancelled",
         false,
         false,
         {"ReadMe.txt", "Language.lng"},
         {}},
        {"the user's empty folders, then cancelled", false, false, {}, {"Misc", "Docs", "Saves"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(installed);
        std::filesystem::remove_all(applications);
        RebuildSetupFolder({});
        if (c.earlierInstall) {
            ScriptedSetupUi first;
            ASSERT_EQ(Install(first), 0);
            temp.Write("home/.local/share/Vondrel/Saves/00000001.gsf", "a save");
        }
        for (const char* file : c.usersFiles)
            temp.Write(std::string("home/.local/share/Vondrel/") + file, "mine");
        for (const char* folder : c.usersFolders) std::filesystem::create_directories(installed / folder);
        const auto before = Snapshot(installed);
        const auto recorded = store.Read();
        const auto entries = Tree(applications);

        RebuildSetupFolder(SecondEdition(c.unwritable));
        ScriptedSetupUi again;
        const WorkerHook hook = c.unwritable ? WorkerHook{} : CancelAfterEntry(again, kAfterLanguageList);
        EXPECT_EQ(Install(again, hook), 1);
        EXPECT_EQ(again.errors.size(), c.unwritable ? 1u : 0u);
        EXPECT_EQ(Snapshot(installed), before);
        EXPECT_EQ(store.Read().has_value(), recorded.has_value());
        EXPECT_EQ(Tree(applications), entries);
        // The ending says what is true: an earlier install stands as it was.
        EXPECT_EQ(again.told.back(), c.earlierInstall
                                         ? "setup 4 de|Diese Installation wurde nicht abgeschlossen; "
                                           "Vondrel bleibt in " +
                                               installed.string() + "/ installiert, wie es war."
                                         : "setup 4 de|setup 2 de");
        if (!c.earlierInstall) continue;

        // The earlier install runs, and its uninstaller removes it, the player's save staying.
        EXPECT_EQ(std::system((installed / "Vondrel").c_str()), 0);
        ScriptedSetupUi remove;
        EXPECT_EQ(Uninstall(remove), 0) << (remove.errors.empty() ? "" : remove.errors[0]);
        EXPECT_EQ(Tree(installed),
                  (std::vector<std::string>{"Language.LCFG", "Saves/", "Saves/00000001.gsf"}));
        EXPECT_TRUE(Tree(applications).empty());
        EXPECT_FALSE(store.Read());
    }
}

// Setup killed at every step of its journal, in a first install, a reinstall and an install over
// the user's files after a yes. The next run finds the journal and settles it before anything else:
// a run that had not recorded its install is undone (the home as it was, the user's files back,
// the list cut back, the folders it made gone, no partial file left), one that had is finished (the
// files it replaced gone). After it, setup installs and uninstall removes as they always do, and a
// setup asks again about the user's files.
TEST_F(Rollback, KilledAtEveryStepTheNextRunUndoesOrFinishes) {
    GTEST_FLAG_SET(death_test_style, "fast");
    enum Scenario { FirstInstall, Reinstall, UsersFiles };
    for (Scenario scenario : {FirstInstall, Reinstall, UsersFiles}) {
        SCOPED_TRACE(scenario);
        const auto prepare = [&] {
            std::filesystem::remove_all(home);
            std::filesystem::create_directories(dataHome);
            std::filesystem::create_directories(configHome);
            RebuildSetupFolder({});
            if (scenario == Reinstall) {
                ScriptedSetupUi first;
                ASSERT_EQ(Install(first), 0);
                temp.Write("home/.local/share/Vondrel/Saves/00000001.gsf", "a save");
                RebuildSetupFolder(SecondEdition(false));
            }
            if (scenario == UsersFiles) {
                temp.Write("home/.local/share/Vondrel/ReadMe.txt", "mine");
                temp.Write("home/.local/share/Vondrel/Notes.txt", "mine too");
            }
        };
        // The steps of a whole run (the home folder, the record and the menu entries below it, as
        // the run found them and left them), and the one that records the install.
        prepare();
        const auto before = Snapshot(home);
        size_t steps = 0, committed = 0;
        ScriptedSetupUi whole;
        ASSERT_EQ(Install(whole, {},
                          [&](size_t index, const JournalEntry& entry) {
                              steps = index + 1;
                              if (entry.step == Step::Committed) committed = index;
                          }),
                  0);
        // A run killed once it has recorded the install had made no menu entries yet.
        const auto withoutMenu = [](std::map<std::string, std::string> files) {
            std::erase_if(files, [](const auto& file) {
                return file.first.find("/applications/") != std::string::npos;
            });
            return files;
        };
        const auto after = withoutMenu(Snapshot(home));
        ASSERT_EQ(committed + 1, steps);

        for (size_t kill = 0; kill < steps; ++kill) {
            SCOPED_TRACE(kill);
            prepare();
            EXPECT_EXIT(
                {
                    ScriptedSetupUi killed;
                    Install(killed, {}, [kill](size_t index, const JournalEntry&) {
                        if (index == kill) raise(SIGKILL);
                    });
                },
                testing::KilledBySignal(SIGKILL), "");
            const std::vector<std::string> told = Settle();
            ASSERT_FALSE(told.empty());
            EXPECT_NE(told[0].find(kill < committed ? "did not finish was undone" : "installed Vondrel in"),
                      std::string::npos)
                << told[0];
            if (kill < committed) {
                EXPECT_EQ(Snapshot(home), before);
            } else {
                EXPECT_EQ(withoutMenu(Snapshot(home)), after);
            }
            if (kill % 4 != 0) continue;
            // Then the tools run as ever: a setup asks about the user's files again.
            ScriptedSetupUi again;
            again.answers = {Answer::No};
            const int installedAgain = Install(again);
            if (scenario == UsersFiles && kill < committed) {
                EXPECT_EQ(installedAgain, 1);
                EXPECT_EQ(again.questions.size(), 1u);
                EXPECT_EQ(Snapshot(home), before);
                continue;
            }
            EXPECT_EQ(installedAgain, 0);
            ScriptedSetupUi remove;
            EXPECT_EQ(Uninstall(remove), 0);
            EXPECT_FALSE(store.Read());
        }
    }
}

namespace {

// Runs work in a child process, as a run of its own that may be killed; its exit status (128 + the
// signal's number when a signal ended it).
int InChild(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    return WaitForChild(child, std::chrono::minutes(2));
}

// Every file and folder below from copied to to, anew.
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(
        from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
}

// A journal as large as the tools take, of a first install that wrote two files and the list:
// steps naming files that are not there (long names, so that it is large in few steps).
std::string LargeJournal(const std::string& folder) {
    std::string text =
        "Vondrel setup journal 1\nfolder\t" + folder + "\nlist\tnone\nwrote\ta.txt\nwrote\tb.txt\n";
    const std::string part(240, 'x');
    const size_t most = 16u << 20;
    size_t n = 0;
    while (text.size() + 1000 < most)
        text += "wrote\tw/" + part + "/" + part + "/" + part + "/" + std::to_string(n++) + "\n";
    while (text.size() + 40 < most) text += "wrote\tw/" + std::to_string(n++) + "\n";
    return text;
}

}  // namespace

// A run killed at any call while it settles what an earlier setup left (a cancelled reinstall with
// files kept aside, a run that had recorded its install, a journal as large as the tools take)
// leaves a journal the next run takes and settles exactly: the home as the earlier setup found it,
// or its install finished.
TEST_F(Rollback, KilledAtAnyCallWhileSettlingTheNextRunSettlesExactly) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path saved = temp.Absolute() / "saved";
    // What the settling leaves: the home as the killed run found it; nothing for a run to be finished.
    std::optional<std::map<std::string, std::string>> expected;
    const auto killedAt = [&](Step step) {
        return [&, step] {
            RebuildSetupFolder({});
            ScriptedSetupUi first;
            ASSERT_EQ(Install(first), 0);
            if (step != Step::Committed) expected = Snapshot(home);
            RebuildSetupFolder(SecondEdition(false));
            EXPECT_EXIT(
                {
                    ScriptedSetupUi killed;
                    Install(killed, {}, [step](size_t, const JournalEntry& entry) {
                        if (entry.step == step) raise(SIGKILL);
                    });
                },
                testing::KilledBySignal(SIGKILL), "");
        };
    };
    struct Case {
        const char* what;
        std::function<void()> leave;  // leaves the journal
        const char* told;
    } cases[] = {
        {"a reinstall killed as it records the install", killedAt(Step::Record), "did not finish was undone"},
        {"a reinstall killed once it recorded the install", killedAt(Step::Committed),
         "installed Vondrel in"},
        {"a journal as large as the tools take",
         [&] {
             std::filesystem::create_directories(installed);
             expected = Snapshot(home);
             temp.Write("home/.local/share/Vondrel/uninst.lst", "a.txt\nb.txt\n");
             temp.Write("home/.local/share/Vondrel/a.txt", "a");
             temp.Write("home/.local/share/Vondrel/b.txt", "b");
             temp.Write("home/.config/Dorn/Vondrel/setup.journal", LargeJournal(installed.string() + "/"));
         },
         "did not finish was undone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(dataHome);
        std::filesystem::create_directories(configHome);
        expected.reset();
        c.leave();
        CopyTree(home, saved);
        // As the next run leaves it, not killed.
        ASSERT_NE(Settle().at(0).find(c.told), std::string::npos);
        const auto settled = Snapshot(home);
        if (expected) {
            EXPECT_EQ(settled, *expected);
        }
        size_t kill = 1;
        for (;; ++kill) {
            SCOPED_TRACE(kill);
            CopyTree(saved, home);
            const int status = InChild([&] {
                KillAtDiskCall(kill);
                Settle();
                KillAtDiskCall(0);
            });
            if (status == 0) break;
            ASSERT_EQ(status, 128 + SIGKILL);
            // Killed while settling, the journal stays for the next run, which takes it; killed
            // after, there is nothing left to settle.
            const bool left = std::filesystem::exists(configHome / "Dorn/Vondrel/setup.journal");
            const std::vector<std::string> told = Settle();
            if (left) {
                EXPECT_NE(told.at(0).find(c.told), std::string::npos) << told[0];
            }
            EXPECT_EQ(Snapshot(home), settled);
        }
        EXPECT_GT(kill, 3u);
    }
}
