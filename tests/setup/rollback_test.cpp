// A setup that does not finish leaves the install folder as it found it: an earlier install of the
// game stays whole for its uninstaller, the user's files and folders stay. A setup killed at any
// step of its journal is undone exactly by the next setup or uninstall, or finished when it had
// recorded the install.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "foundation/exceptions.h"
#include "platform/headless/headless_install_store.h"
#include "setup/file_identity.h"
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
    // Once what stood where the room's copy goes is gone, the next run finishes the install, which
    // its uninstaller then removes.
    void FinishedByTheNextRun(const std::filesystem::path& copy) {
        std::filesystem::remove_all(copy);
        EXPECT_NE(Settle().at(0).find("installed Vondrel in"), std::string::npos);
        ScriptedSetupUi remove;
        EXPECT_EQ(Uninstall(remove), 0);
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
            // The next run says it undid the killed one only where that one had changed something.
            std::map<std::string, std::string> killedAt = Snapshot(home);
            for (const char* room :
                 {".config/Dorn/", ".config/Dorn/Vondrel/", ".config/Dorn/Vondrel/setup.journal",
                  ".config/Dorn/Vondrel/setup.lock"}) {
                if (!before.count(room)) killedAt.erase(room);
            }
            const char* settled = kill >= committed ? "installed Vondrel in"
                                  : killedAt != before
                                      ? "did not finish was undone"
                                      : "that did not finish was dropped: that setup had left nothing";
            const std::vector<std::string> told = Settle();
            ASSERT_FALSE(told.empty());
            EXPECT_NE(told[0].find(settled), std::string::npos) << told[0];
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

// Runs work on the home as saved, in a child process killed as the kill-th call that changes the
// disk begins; its exit status.
int KilledAtCall(size_t kill, const std::filesystem::path& saved, const std::filesystem::path& home,
                 const std::function<void()>& work) {
    CopyTree(saved, home);
    return InChild([&] {
        KillAtDiskCall(kill);
        work();
    });
}

// The very files below from at the same names below to (second names of them: nothing the tools
// settle changes a file in place but its journal, which is copied), as a killed run left them.
void LinkTree(const std::filesystem::path& from, const std::filesystem::path& to,
              const std::filesystem::path& journal) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks |
                              std::filesystem::copy_options::create_hard_links);
    const std::filesystem::path copied = to / journal.lexically_relative(from);
    if (!std::filesystem::exists(copied)) return;
    std::filesystem::remove(copied);
    std::filesystem::copy_file(journal, copied);
}

// What tells the file at path from any other, as the journal of the earlier release records it.
std::string IdentityOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return NumberIdentity(st);
}

// A journal as large as the tools take, of a first install into folder that wrote two files and
// the list, and killed while it wrote the list: steps naming files whose temporaries are not there
// (long names, so that it is large in few steps).
std::string LargeJournal(const std::filesystem::path& folder) {
    const auto written = [&](const std::string& name) {
        return "wrote\t" + name + "\t" + name + ".setup-new\nwritten\t" + name + "\t" +
               IdentityOf(folder / name) + "\n";
    };
    std::string text = "Vondrel setup journal 2\nfolder\t" + folder.string() + "/\n" + written("a.txt") +
                       written("b.txt") + written("uninst.lst");
    const std::string part(240, 'x');
    const size_t most = 16u << 20;
    size_t n = 0;
    const auto wrote = [&](const std::string& name) {
        return "wrote\t" + name + "\t" + name + ".setup-new\n";
    };
    while (text.size() + 2000 < most)
        text += wrote("w/" + part + "/" + part + "/" + part + "/" + std::to_string(n++));
    while (text.size() + 80 < most) text += wrote("w/" + std::to_string(n++));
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
             temp.Write("home/.config/Dorn/Vondrel/setup.journal", LargeJournal(installed));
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
        LinkTree(home, saved, home / ".config/Dorn/Vondrel/setup.journal");
        // As the next run leaves it, not killed.
        ASSERT_NE(Settle().at(0).find(c.told), std::string::npos);
        const auto settled = Snapshot(home);
        if (expected) {
            EXPECT_EQ(settled, *expected);
        }
        size_t kill = 1;
        for (;; ++kill) {
            SCOPED_TRACE(kill);
            LinkTree(saved, home, saved / ".config/Dorn/Vondrel/setup.journal");
            const int status = InChild([&] {
                KillAtDiskCall(kill);
                Settle();
                KillAtDiskCall(0);
            });
            if (status == 0) break;
            ASSERT_EQ(status, 128 + SIGKILL);
            // Killed while settling, the journal stays for the next run, which takes it (and says it
            // was dropped where the killed one had undone all); killed after, there is nothing left
            // to settle.
            const bool left = std::filesystem::exists(configHome / "Dorn/Vondrel/setup.journal");
            const std::vector<std::string> told = Settle();
            if (left) {
                const bool undone = std::string(c.told) == "did not finish was undone";
                EXPECT_NE(told.at(0).find(undone ? "did not finish was" : c.told), std::string::npos)
                    << told[0];
            }
            EXPECT_EQ(Snapshot(home), settled);
        }
        EXPECT_GT(kill, 3u);
    }
}

// A reinstall killed at any call that changes the disk: at that moment every name of the game holds
// the earlier edition's file or the new one, whole (no program cut or missing that the menu would
// start), and the next run leaves the earlier install as it was, or the new one whole.
TEST_F(Rollback, AReinstallKilledAtAnyCallLeavesEveryNameWhole) {
    SetupFolderOptions second;
    for (const char* name : {"Vondrel", "Tonvik", "uninstall", "ReadMe.txt", "WhatsNew.txt"}) {
        second.omit.push_back(name);
        second.extra.push_back({name, std::string(name) + ", second edition, " + std::string(2000, 'x')});
    }
    std::map<std::string, std::set<std::string>> whole;  // each name's files, whole
    for (const SetupFolderOptions& edition : {SetupFolderOptions{}, second}) {
        for (const FdEntry& entry : SetupArchiveEntries(edition)) {
            std::string name = entry.name;
            std::replace(name.begin(), name.end(), '\\', '/');
            whole[name].insert(entry.data);
        }
    }
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    temp.Write("home/.local/share/Vondrel/Saves/00000001.gsf", "a save");
    const auto before = Snapshot(home);
    const std::filesystem::path saved = temp.Absolute() / "saved";
    CopyTree(home, saved);
    RebuildSetupFolder(second);
    StartDiskLog();
    ScriptedSetupUi reinstall;
    ASSERT_EQ(Install(reinstall), 0);
    const size_t calls = TakeDiskLog().size();
    std::map<std::string, std::string> after = Snapshot(home);
    std::erase_if(after,
                  [](const auto& file) { return file.first.find("/applications/") != std::string::npos; });
    for (size_t kill = 1; kill <= calls; ++kill) {
        SCOPED_TRACE(kill);
        const int status = KilledAtCall(kill, saved, home, [&] {
            ScriptedSetupUi killed;
            Install(killed);
        });
        ASSERT_EQ(status, 128 + SIGKILL);
        for (const auto& [name, files] : whole) {
            const std::filesystem::path path = installed / name;
            EXPECT_TRUE(std::filesystem::is_regular_file(path) && files.count(ReadFile(path)) == 1) << name;
        }
        Settle();
        std::map<std::string, std::string> settled = Snapshot(home);
        std::erase_if(
            settled, [](const auto& file) { return file.first.find("/applications/") != std::string::npos; });
        if (settled != after) {
            EXPECT_EQ(Snapshot(home), before);
        }
    }
}

namespace {

// What a drive changes under every file below folder: its number (a copy put in its place, as a
// remount, another device or exFAT's FUSE driver gives), its time (as fusefat gives a file renamed),
// or both.
enum DriveChange { kRenumbered = 1, kRetimed = 2, kRenumberedAndRetimed = 3 };

void ChangeAsADrive(const std::filesystem::path& folder, int change) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) files.push_back(entry.path());
    }
    for (const std::filesystem::path& file : files) {
        const auto time = std::filesystem::last_write_time(file);
        if ((change & kRenumbered) != 0) {
            const std::filesystem::path copy = file.string() + "~";
            std::filesystem::copy_file(file, copy);
            std::filesystem::rename(copy, file);
        }
        std::filesystem::last_write_time(file,
                                         (change & kRetimed) != 0 ? time + std::chrono::hours(1) : time);
    }
}

}  // namespace

// A drive that gives every file a new number or time after a kill (and a remount), or before the run
// finishes, changes nothing of how the run is settled: whether the run was a reinstall or a first
// install, killed at a quarter, a half or three quarters of its renames or not at all, the next
// setup --yes leaves the game byte for byte with no name of setup's own and the user's files, and
// its uninstall leaves only the user's files.
TEST_F(Rollback, WhatADriveRenumbersOrRetimesIsStillTheRuns) {
    const std::filesystem::path saved = temp.Absolute() / "saved";
    for (const bool reinstall : {true, false}) {
        SCOPED_TRACE(reinstall ? "reinstall" : "first install");
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(dataHome);
        std::filesystem::create_directories(configHome);
        std::vector<std::string> users;
        if (reinstall) {
            ScriptedSetupUi first;
            ASSERT_EQ(Install(first), 0);
            temp.Write("home/.local/share/Vondrel/Saves/00000001.gsf", "a save");
            temp.Write("home/.local/share/Vondrel/Notes.txt", "mine");
            users = {"Language.LCFG", "Notes.txt", "Saves/", "Saves/00000001.gsf"};
        }
        CopyTree(home, saved);
        StartDiskLog();
        ScriptedSetupUi whole;
        ASSERT_EQ(Install(whole), 0);
        const std::vector<SeenCall> calls = TakeDiskLog();
        const auto game = Snapshot(installed);
        std::vector<size_t> renames;  // the calls that put a file at its name in the install
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].call == DiskCall::Rename && calls[i].path.rfind(installed.string() + "/", 0) == 0)
                renames.push_back(i + 1);
        }
        for (const int change : {kRenumbered, kRetimed, kRenumberedAndRetimed}) {
            for (const size_t quarter : {1, 2, 3, 0}) {
                SCOPED_TRACE(std::to_string(change) + " at " + std::to_string(quarter) + "/4");
                ScriptedSetupUi yes;
                yes.unattended = true;
                if (quarter != 0) {
                    ASSERT_EQ(KilledAtCall(renames[renames.size() * quarter / 4], saved, home,
                                           [&] {
                                               ScriptedSetupUi killed;
                                               Install(killed);
                                           }),
                              128 + SIGKILL);
                    ChangeAsADrive(installed, change);
                    EXPECT_EQ(Install(yes), 0) << (yes.errors.empty() ? "" : yes.errors[0]);
                } else {
                    CopyTree(saved, home);
                    EXPECT_EQ(Install(yes, {},
                                      [&](size_t, const JournalEntry& entry) {
                                          if (entry.step == Step::Committed)
                                              ChangeAsADrive(installed, change);
                                      }),
                              0);
                }
                EXPECT_EQ(Snapshot(installed), game);
                ScriptedSetupUi remove;
                EXPECT_EQ(Uninstall(remove), 0) << (remove.errors.empty() ? "" : remove.errors[0]);
                EXPECT_EQ(Tree(installed), users);
            }
        }
    }
}

// Journals as the earlier releases left them (kept names "NAME:setup-kept", a file written in place
// once its old one was kept, steps marked undone; identities of numbers a drive changed since) are
// settled as they were meant: the file kept is back at its name, the list as it was, and nothing
// else left.
TEST_F(Rollback, JournalsOfTheEarlierReleaseAreSettledAsTheyWereMeant) {
    const std::string kept = "kept\tReadMe.txt\tReadMe.txt:setup-kept\n";
    const std::string numbers = "1:2:3:4.000000005";
    const struct Case {
        const char* what;
        int version;
        std::string steps;  // after the folder
        std::map<std::string, std::string> files;
    } cases[] = {
        {"killed while the file was written in place",
         1,
         "list\t11\n" + kept + "wrote\tReadMe.txt\n",
         {{"uninst.lst", "ReadMe.txt\nReadMe.txt\n"},
          {"ReadMe.txt", "half"},
          {"ReadMe.txt:setup-kept", "read me"}}},
        {"killed once the file written was deleted and the journal written anew",
         1,
         "list\t11\n" + kept,
         {{"uninst.lst", "ReadMe.txt\nReadMe.txt\n"}, {"ReadMe.txt:setup-kept", "read me"}}},
        {"killed while undoing, steps marked undone",
         1,
         "list\t11\n" + kept + "wrote\tReadMe.txt\nundone\t3\n",
         {{"uninst.lst", "ReadMe.txt\nReadMe.txt\n"}, {"ReadMe.txt:setup-kept", "read me"}}},
        {"of the release before, its files given other numbers since",
         2,
         "kept\tuninst.lst\tuninst.lst.setup-kept\t" + numbers +
             "\nwrote\tuninst.lst\tuninst.lst.setup-new\n" + "kept\tReadMe.txt\tReadMe.txt.setup-kept\t" +
             numbers + "\nwrote\tReadMe.txt\tReadMe.txt.setup-new\n" + "written\tReadMe.txt\t" + numbers +
             "\n",
         {{"uninst.lst", "ReadMe.txt\n"},
          {"uninst.lst.setup-new", "ReadMe.txt\nReadMe.txt\n"},
          {"ReadMe.txt", "second edition"},
          {"ReadMe.txt.setup-kept", "read me"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home);
        for (const auto& [name, bytes] : c.files) temp.Write("home/.local/share/Vondrel/" + name, bytes);
        temp.Write("home/.config/Dorn/Vondrel/setup.journal", "Vondrel setup journal " +
                                                                  std::to_string(c.version) + "\nfolder\t" +
                                                                  installed.string() + "/\n" + c.steps);
        EXPECT_NE(Settle().at(0).find("did not finish was undone"), std::string::npos);
        EXPECT_EQ(Tree(installed), (std::vector<std::string>{"ReadMe.txt", "uninst.lst"}));
        EXPECT_EQ(ReadFile(installed / "ReadMe.txt"), "read me");
        EXPECT_EQ(ReadFile(installed / "uninst.lst"), "ReadMe.txt\n");
        EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
    }
}

namespace {

// Puts a backup of a folder back as users do: every file it holds over the one there, the rest
// kept.
void PutBack(const std::filesystem::path& backup, const std::filesystem::path& to) {
    std::filesystem::copy(
        backup, to,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// The journal step a run is killed at: the first of the kind (of the file named, when one is).
JournalHook KillAt(Step step, const std::string& name = {}) {
    return [step, name](size_t, const JournalEntry& entry) {
        if (entry.step == step && (name.empty() || entry.values.at(0) == name)) raise(SIGKILL);
    };
}

}  // namespace

// A settings folder restored from a backup taken while a killed setup's journal was there, after a
// later run installed into the same folder (a journal of an earlier release, or one put back over a
// later run's): the folder holds the list of that later run, so the journal is stale. It is dropped
// and named, and touches nothing: the install there now stays byte for byte with its list and its
// record, and nothing is said to stay or to be left. That install is then removed as ever.
TEST_F(Rollback, AStaleJournalIsDroppedAndTouchesNothing) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path backup = temp.Absolute() / "backup";
    const std::filesystem::path journal = configHome / "Dorn/Vondrel/setup.journal";
    struct Case {
        const char* what;
        bool reinstall;      // the killed run was a reinstall
        JournalHook killed;  // where the run whose journal is backed up was killed; none: an earlier
                             // release's journal of a first install
        JournalHook later;   // a later run killed over the good install, whose journal the backup replaces
    } cases[] = {
        {"a first install killed as it wrote the game's program", false, KillAt(Step::Wrote, "Vondrel"), {}},
        {"a first install killed once it made its folders",
         false,
         KillAt(Step::Written, "Misc/Sub/File.dat"),
         {}},
        {"a first install killed as it recorded the install", false, KillAt(Step::Record), {}},
        {"a reinstall killed as it wrote the game archive", true, KillAt(Step::Written, "main.fd"), {}},
        {"a reinstall killed once it had recorded the install, put back over a later reinstall killed", true,
         KillAt(Step::Committed), KillAt(Step::Wrote, "Docs/License.txt")},
        {"an earlier release's first install", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(backup);
        std::filesystem::create_directories(dataHome);
        std::filesystem::create_directories(configHome);
        if (c.reinstall) {
            ScriptedSetupUi first;
            ASSERT_EQ(Install(first), 0);
        }
        if (c.killed) {
            EXPECT_EXIT(
                {
                    ScriptedSetupUi killed;
                    Install(killed, {}, c.killed);
                },
                testing::KilledBySignal(SIGKILL), "");
        } else {
            const std::string folder = installed.string() + "/";
            temp.Write("home/.config/Dorn/Vondrel/setup.journal",
                       "Vondrel setup journal 1\nfolder\t" + folder + "\nmade\t" + installed.string() +
                           "\nlist\tnone\nwrote\tWhatsNew.txt\tWhatsNew.txt.setup-new\n");
        }
        std::filesystem::copy(configHome, backup, std::filesystem::copy_options::recursive);
        Settle();
        ScriptedSetupUi good;
        ASSERT_EQ(Install(good), 0);
        if (c.later) {
            EXPECT_EXIT(
                {
                    ScriptedSetupUi killed;
                    Install(killed, {}, c.later);
                },
                testing::KilledBySignal(SIGKILL), "");
        }
        auto before = Snapshot(home);
        before.erase(".config/Dorn/Vondrel/setup.journal");
        PutBack(backup, configHome);

        const std::vector<std::string> told = Settle();
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told[0].find("The journal \"" + journal.string() + "\" of a setup of Vondrel into " +
                               installed.string() + "/ that did not finish was dropped"),
                  std::string::npos)
            << told[0];
        for (const char* untrue : {"stays", "left as", "undone", "tidy"})
            EXPECT_EQ(told[0].find(untrue), std::string::npos) << told[0];
        EXPECT_FALSE(std::filesystem::exists(journal));
        auto after = Snapshot(home);
        after.erase(".config/Dorn/Vondrel/setup.journal");
        EXPECT_EQ(after, before);
        if (c.later) continue;
        ScriptedSetupUi remove;
        EXPECT_EQ(Uninstall(remove), 0);
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
    }
}

// A file the user made after a crash at a name the killed run had found free, or put in place of
// the file the run had written there, is the user's: undoing the run leaves it and names it.
TEST_F(Rollback, AFileMadeAtANameSinceIsNeverDeleted) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct Case {
        const char* what;
        Step step;  // the run is killed at the step of the file
        const char* file;
    } cases[] = {
        {"killed before it wrote the file", Step::Wrote, "ReadMe.txt"},
        {"killed after it had written the file", Step::Wrote, "Misc/Sub/File.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(dataHome);
        std::filesystem::create_directories(configHome);
        EXPECT_EXIT(
            {
                ScriptedSetupUi killed;
                Install(killed, {}, KillAt(c.step, c.file));
            },
            testing::KilledBySignal(SIGKILL), "");
        std::filesystem::remove(installed / "ReadMe.txt");
        temp.Write("home/.local/share/Vondrel/ReadMe.txt", "mine");
        const std::vector<std::string> told = Settle();
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told[0].find("so they were left as they are: ReadMe.txt."), std::string::npos) << told[0];
        EXPECT_EQ(Tree(installed), std::vector<std::string>{"ReadMe.txt"});
        EXPECT_EQ(ReadFile(installed / "ReadMe.txt"), "mine");
    }
}

// A journal of the earlier release holds no identities: with no file it kept still aside, nothing
// says its run was not settled since, so it deletes its temporaries alone, which no one else makes.
// Over an install of that release there now, that install stays byte for byte with its record, and
// the ending names what was left.
TEST_F(Rollback, AnEarlierReleasesJournalWithNothingKeptAsideDeletesItsTemporariesAlone) {
    ScriptedSetupUi good;
    ASSERT_EQ(Install(good), 0);
    // The earlier release's list names no run.
    temp.Write("home/.local/share/Vondrel/uninst.lst", ListedNames(installed / "uninst.lst"));
    const auto before = Snapshot(installed);
    temp.Write("home/.local/share/Vondrel/Vondrel.setup-new", "half");
    const std::string folder = installed.string() + "/";
    temp.Write(
        "home/.config/Dorn/Vondrel/setup.journal",
        "Vondrel setup journal 1\nfolder\t" + folder + "\nmade\t" + folder.substr(0, folder.size() - 1) +
            "\nlist\tnone\nwrote\tWhatsNew.txt\tWhatsNew.txt.setup-new\nwrote\tVondrel\tVondrel.setup-new\n"
            "record\tnone\n");
    const std::vector<std::string> told = Settle();
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find("so they were left as they are: Vondrel, WhatsNew.txt, uninst.lst."),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("is not known to be the one that setup wrote"), std::string::npos) << told[0];
    EXPECT_EQ(Snapshot(installed), before);
    EXPECT_TRUE(store.Read());
}

// A run killed once it had recorded the install, whose tidying up the next run cannot finish: the
// install stands, and the next run says so, not that the folder could not be left as it was.
TEST_F(Rollback, TidyingUpThatFailsAfterTheInstallWasRecordedSaysTheInstallStands) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            ScriptedSetupUi killed;
            Install(killed, {}, [](size_t, const JournalEntry& entry) {
                if (entry.step == Step::Committed) raise(SIGKILL);
            });
        },
        testing::KilledBySignal(SIGKILL), "");
    // Something not the setup's stands where the room's copy of the list is written.
    const std::filesystem::path copy = std::filesystem::path(store.Folder()) / "installed.lst";
    std::filesystem::remove(copy);
    std::filesystem::create_directories(copy / "in the way");
    ScriptedSetupUi blocked;
    blocked.choice = 1;
    EXPECT_EQ(Install(blocked), 1);
    ASSERT_EQ(blocked.errors.size(), 1u);
    EXPECT_NE(blocked.errors[0].find("Vondrel is installed in " + installed.string() +
                                     "/, but setup could not tidy up: Error on writing into file \"" +
                                     copy.string() + "\": Is a directory"),
              std::string::npos)
        << blocked.errors[0];
    FinishedByTheNextRun(copy);
}

// A setup whose own tidying up fails once it has recorded the install ends as an install does, with
// the status and the caption of one: the game stands, and the next run finishes the rest.
TEST_F(Rollback, TidyingUpThatFailsInTheRunThatRecordedTheInstallEndsAsAnInstall) {
    const std::filesystem::path copy = std::filesystem::path(store.Folder()) / "installed.lst";
    ScriptedSetupUi setup;
    setup.choice = 1;
    EXPECT_EQ(Install(setup, {},
                      [&](size_t, const JournalEntry& entry) {
                          // Something not the setup's stands where the room's copy of the list goes.
                          if (entry.step == Step::Committed) std::filesystem::create_directories(copy / "x");
                      }),
              0);
    EXPECT_TRUE(setup.errors.empty()) << setup.errors[0];
    ASSERT_EQ(setup.told.size(), 1u);
    EXPECT_EQ(setup.told[0].rfind("setup 1 en|setup 3 en Vondrel is installed in " + installed.string() +
                                      "/, but setup could not tidy up: ",
                                  0),
              0u)
        << setup.told[0];
    FinishedByTheNextRun(copy);
}

// A kept file is never put back over what stands at its name and is not the run's (here a folder
// made there since): both are named, and the journal goes, so that no later run is blocked by it.
TEST_F(Rollback, AKeptFileIsNeverPutBackOverWhatIsNotTheRuns) {
    ScriptedSetupUi first;
    first.choice = 1;
    ASSERT_EQ(Install(first), 0);
    auto expected = Snapshot(installed);
    expected["ReadMe.txt.setup-kept"] = expected["ReadMe.txt"];
    expected.erase("ReadMe.txt");
    expected["ReadMe.txt/"] = expected["ReadMe.txt/in the way/"] = expected["Misc/"];
    RebuildSetupFolder(SecondEdition(false));
    ScriptedSetupUi again;
    again.choice = 1;
    const WorkerHook cancel = CancelAfterEntry(again, kAfterLanguageList);
    EXPECT_EQ(Install(again,
                      [&](uint32_t index, const InstallControl& control) {
                          if (index == kAfterReadMe) {
                              std::filesystem::remove(installed / "ReadMe.txt");
                              std::filesystem::create_directories(installed / "ReadMe.txt/in the way");
                          }
                          cancel(index, control);
                      }),
              1);
    ASSERT_EQ(again.errors.size(), 1u);
    const std::string readMe = installed.string() + "/ReadMe.txt";
    const std::string& told = again.errors[0];
    EXPECT_NE(told.find(readMe +
                        " holds what that setup did not write there, so the file it had replaced was "
                        "not put back over it: that file is now " +
                        readMe + ".setup-kept."),
              std::string::npos)
        << told;
    // Not as it was, so the ending does not say the earlier install stands as it was.
    EXPECT_EQ(again.told.back(), "setup 4 en|setup 2 en");
    EXPECT_EQ(Snapshot(installed), expected);
    EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn/Vondrel/setup.journal"));
}

// An install record that cannot be put back as it was is named too, with the reason.
TEST_F(Rollback, RecordThatCannotBePutBackIsNamed) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    HeadlessInstallStore record;
    record.record = store.Read();
    ScriptedSetupUi ui;
    ui.choice = 1;
    // The reinstall fails once it has written the record, which it then changes; by then the
    // record cannot be written at all.
    const JournalHook failAtRecord = [&](size_t, const JournalEntry& entry) {
        if (entry.step != Step::Recorded) return;
        record.record->displayName = "half written";
        record.failWrites = true;
        ThrowFatal("the disk is full");
    };
    WorkingFolder here(source);
    SetupServices services{
        ui, record, desktop, *drives, installed.string(), home.string(), store.Folder(), {}, failAtRecord};
    EXPECT_EQ(RunSetup(services), 1);
    ASSERT_EQ(ui.errors.size(), 2u);
    EXPECT_EQ(ui.errors[0], "setup 5 en|the disk is full");
    EXPECT_NE(ui.errors[1].find(
                  "the install record \"the install record in memory\" could not be put back as it was "
                  "(Input/output error)"),
              std::string::npos)
        << ui.errors[1];
}

// An uninstall killed at any call that changes the disk, the record naming the install or lost: at
// that moment the uninstaller's menu entry, where it is left, starts an uninstaller there, which
// finishes the job; where no entry is left, the uninstaller run by hand finishes it, where it is
// left. Where neither is left, nothing of the game is: at most the record of the emptied folder,
// which the next uninstall forgets, or, where no record names the install, its list alone (a kill
// between the deletion of the uninstaller and the list, which alone tells it its install).
TEST_F(Rollback, AnUninstallKilledAtAnyCallLeavesAnEntryThatFinishesOrNone) {
    const std::string own = installed.string() + "/";
    const std::filesystem::path saved = temp.Absolute() / "saved";
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(dataHome);
        std::filesystem::create_directories(configHome);
        ScriptedSetupUi install;
        ASSERT_EQ(Install(install), 0);
        if (!recorded) std::filesystem::remove_all(configHome / "Dorn");
        CopyTree(home, saved);
        StartDiskLog();
        ScriptedSetupUi whole;
        ASSERT_EQ(Uninstall(whole, own), 0);
        const size_t calls = TakeDiskLog().size();
        for (size_t kill = 1; kill <= calls; ++kill) {
            SCOPED_TRACE(kill);
            const int status = KilledAtCall(kill, saved, home, [&] {
                ScriptedSetupUi killed;
                Uninstall(killed, own);
            });
            ASSERT_EQ(status, 128 + SIGKILL);
            const std::optional<std::string> entry = desktop.WorkingFolder("vondrel-uninstall.desktop");
            if (entry) {
                EXPECT_EQ(*entry + "/", own);
                EXPECT_TRUE(std::filesystem::is_regular_file(installed / "uninstall"));
            }
            if (std::filesystem::exists(installed / "uninstall")) {
                ScriptedSetupUi again;
                EXPECT_EQ(Uninstall(again, own), 0) << (again.errors.empty() ? "" : again.errors[0]);
            } else {
                const std::vector<std::string> left = Tree(installed);
                EXPECT_TRUE(left.empty() || (!recorded && left == std::vector<std::string>{"uninst.lst"}))
                    << left[0];
                ScriptedSetupUi next;
                Uninstall(next);
                std::filesystem::remove(installed / "uninst.lst");
            }
            EXPECT_EQ(Tree(installed), std::vector<std::string>{});
            EXPECT_EQ(std::filesystem::exists(installed), !recorded);
            EXPECT_TRUE(Tree(applications).empty());
            EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn"));
        }
    }
}
