// An install on a drive that is not there now is not an install deleted by hand: it is kept, with
// its record, its menu entries and any run that did not finish there, until the drive is back or
// the user asks setup to forget it. A drive is known by its identity, not by where it is mounted.
#include <signal.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "setup/install_list.h"
#include "setup/install_room.h"
#include "setup/terminal_ui.h"
#include "tests/setup/child_run.h"
#include "tests/setup/setup_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drives of the test's own, each a tmpfs mounted aside once and plugged in where a case wants it by
// a bind of it: A and B are known by their UUIDs, N by none.
class AbsentDrive : public SetupHome {
  protected:
    AbsentDrive() { drives = &named; }

    void MakeDrives() {
        for (const std::string drive : {"A", "B", "N"}) {
            fs::create_directories(aside / drive);
            MountTmpfs(aside / drive, 64 << 20, drive == "N" ? "none" : "/stick/" + drive);
        }
    }
    void Plug(const char* drive, const fs::path& at) {
        fs::create_directories(at);
        Bind((aside / drive).string(), at.string());
    }
    void Unplug(const fs::path& at) {
        while (umount(at.c_str()) == 0) {
        }
    }
    // Every drive out and emptied, and nothing of the tools' left.
    void Reset() {
        Unplug(usb);
        Unplug(usb1);
        fs::remove_all(media);
        for (const char* drive : {"A", "B", "N"}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(aside / drive))
                fs::remove_all(entry);
        }
        fs::remove_all(configHome / "Dorn");
        fs::remove_all(applications);
        fs::remove_all(installed);
    }
    // Every drive out and emptied, then drive plugged in at usb, with the game installed in game
    // when install.
    void OnDrive(const char* drive, bool install = true) {
        Reset();
        Plug(drive, usb);
        if (install) InstallInto(game);
    }
    // The game installed into folder, which must work.
    void InstallInto(const fs::path& folder) {
        ScriptedSetupUi ui;
        ui.choice = 1;
        ui.folder = folder.string();
        ASSERT_EQ(Install(ui), 0);
    }
    // A setup into game killed once its journal has on the disk the step at.
    void KilledAt(Step at) {
        EXPECT_EQ(ChildStatus(std::chrono::seconds(60),
                              [&] {
                                  ScriptedSetupUi ui;
                                  ui.choice = 1;
                                  ui.folder = game.string();
                                  Install(ui, {}, [at](size_t, const JournalEntry& entry) {
                                      if (entry.step == at) raise(SIGKILL);
                                  });
                              }),
                  128 + SIGKILL);
    }
    // Runs body in a mount namespace of its own with the drives made, and empties them after; false,
    // with why set, when the system gives no such namespace.
    bool WithDrives(const std::function<void()>& body, std::string& why) {
        return InPrivateMounts(
            [&] {
                MakeDrives();
                body();
                Reset();
            },
            why);
    }
    std::unique_ptr<InstallRoom> Room() {
        return InstallRoom::Open(store.Folder(), store, Words(), home.string(), desktop, *drives).room;
    }

    // What the game installed on drive installedOn at usb meets once that drive is unplugged.
    struct DriveState {
        const char* what;
        const char* installedOn;
        std::function<void()> plug;
        Standing there, gone;  // the recorded install: with its game on its drive, and deleted from it
        bool settles;          // a journal of a run killed there is settled
    };
    std::vector<DriveState> States() {
        const Standing stands = Standing::Stands, gone = Standing::Gone, away = Standing::Unreachable;
        return {
            {"the same drive at its mount point", "A", [this] { Plug("A", usb); }, stands, gone, true},
            {"another drive there", "A", [this] { Plug("B", usb); }, away, away, false},
            {"nothing mounted there, its mount point removed", "A", [this] { fs::remove(usb); }, away, away,
             false},
            {"the same drive at another mount point", "A", [this] { Plug("A", usb1); }, away, away, false},
            {"a drive of no identity at its mount point", "N", [this] { Plug("N", usb); }, stands, gone,
             true},
            {"no identity recorded, another drive there", "N", [this] { Plug("B", usb); }, away, gone, true},
        };
    }

    NamedDrives named;
    const fs::path aside = temp.Absolute() / "drives", media = temp.Absolute() / "media";
    const fs::path usb = media / "USB", usb1 = media / "USB1";
    const fs::path game = usb / "Games/Vondrel";  // on the drive plugged in at usb
    const std::string journal = (configHome / "Dorn/Vondrel/setup.journal").string();
};

const char* const kNoNamespace = "no mount namespace of its own for the test: ";

}  // namespace

// The recorded install stands where its folder holds it on the drive it was installed on (drive B
// holds an install of another run in the same place, which is not the recorded one). Where its
// folder holds nothing, it was deleted by hand only where a mount of that drive stands at its mount
// point, or of any where no identity tells. A folder above the install deleted by hand on a drive
// that is there (~/Games) is an install deleted, and setup installs anew. The recorded install is
// known by its run wherever its drive is mounted now.
TEST_F(AbsentDrive, ARecordedInstallStandsOnlyOnItsDrive) {
    const fs::path games = home / "Games";
    fs::create_directories(games);
    InstallInto(games / "Vondrel");
    fs::remove_all(games);
    EXPECT_EQ(Room()->Recorded().standing, Standing::Gone);
    ScriptedSetupUi yes;
    yes.unattended = true;
    EXPECT_EQ(Install(yes), 0);
    EXPECT_TRUE(fs::exists(installed / "uninst.lst"));
    std::string why;
    const bool ran = WithDrives(
        [&] {
            for (const bool deleted : {false, true}) {
                for (const DriveState& state : States()) {
                    SCOPED_TRACE(std::string(state.what) + (deleted ? ", the game deleted" : ""));
                    OnDrive(state.installedOn);
                    const fs::path onTheDrive = aside / state.installedOn / "Games/Vondrel";
                    if (deleted) {
                        fs::remove_all(onTheDrive);
                    } else {
                        fs::create_directories(aside / "B/Games");
                        fs::copy(onTheDrive, aside / "B/Games/Vondrel", fs::copy_options::recursive);
                        temp.Write(
                            fs::relative(aside / "B/Games/Vondrel/uninst.lst", temp.Absolute()).string(),
                            RunLine(NewRunId()) + "Vondrel\n");
                    }
                    Unplug(usb);
                    state.plug();
                    EXPECT_EQ(Room()->Recorded().standing, deleted ? state.gone : state.there);
                }
            }
            // The uninstaller in a folder whose list names the recorded run is the recorded install
            // wherever its drive is mounted now: it removes the game, the record, the entries, and
            // the folders setup made for it, as they lie there now.
            OnDrive("A");
            Unplug(usb);
            Plug("A", usb1);
            ScriptedSetupUi own;
            EXPECT_EQ(Uninstall(own, (usb1 / "Games/Vondrel/").string()), 0);
            EXPECT_FALSE(store.Read());
            EXPECT_TRUE(Tree(applications).empty());
            EXPECT_TRUE(Tree(usb1).empty());
        },
        why);
    if (!ran) GTEST_SKIP() << kNoNamespace << why;
}

// A run killed on the drive (a first install or a reinstall, before or once it recorded the install)
// is settled only where its folder can be reached: on its drive, or with its drive there and the
// folder not (which undoes nothing, and says so). Elsewhere its journal waits, untouched, named;
// setup and uninstall under --yes end with 1, and setup installs no second copy.
TEST_F(AbsentDrive, AKilledRunWaitsForItsDrive) {
    std::string why;
    const bool ran = WithDrives(
        [&] {
            const struct {
                const char* what;
                bool reinstall;
                Step at;
                const char *settled, *nothingThere;  // what settling says
            } killed[] = {
                {"a first install", false, Step::Record, "did not finish was undone", "was dropped"},
                {"a reinstall", true, Step::Record, "did not finish was undone", "was dropped"},
                {"a reinstall once recorded", true, Step::Committed, "installed Vondrel in",
                 "installed Vondrel in"},
            };
            for (const auto& k : killed) {
                for (const bool deleted : {false, true}) {
                    for (const DriveState& state : States()) {
                        // Deleted from a drive that is not there, it is as if it were not.
                        if (deleted && state.there != Standing::Stands) continue;
                        SCOPED_TRACE(std::string(k.what) + ", " + state.what +
                                     (deleted ? ", the folder deleted" : ""));
                        OnDrive(state.installedOn, k.reinstall);
                        KilledAt(k.at);
                        if (deleted) fs::remove_all(usb / "Games");
                        Unplug(usb);
                        state.plug();
                        const std::string left = ReadFile(journal);
                        const auto drivesBefore = Snapshot(aside);
                        const std::optional<InstallRoom::Report> report = Room()->SettleEarlierRun();
                        ASSERT_TRUE(report);
                        if (state.settles) {
                            const bool there = state.there == Standing::Stands && !deleted;
                            EXPECT_NE(report->text.find(there ? k.settled : k.nothingThere),
                                      std::string::npos)
                                << report->text;
                            EXPECT_FALSE(report->failed || fs::exists(journal));
                            continue;
                        }
                        EXPECT_TRUE(report->failed);
                        EXPECT_EQ(report->waitsFor, game.string() + "/");
                        EXPECT_EQ(report->text.find("undone"), std::string::npos) << report->text;
                        ScriptedSetupUi setup, uninstall;
                        setup.unattended = uninstall.unattended = true;
                        EXPECT_EQ(Install(setup), 1);
                        EXPECT_EQ(Uninstall(uninstall), 1);
                        EXPECT_FALSE(fs::exists(installed));
                        EXPECT_EQ(ReadFile(journal), left);
                        EXPECT_EQ(Snapshot(aside), drivesBefore);
                    }
                }
            }
        },
        why);
    if (!ran) GTEST_SKIP() << kNoNamespace << why;
}

// What cannot be reached (an install whose drive is away, or a run that waits for it) is forgotten
// only by the install that replaces it: kept, or left by a run that ends before its install is
// recorded, record, entries and journal stay byte for byte; once recorded (by the run, or by the
// next one after a kill), they go, and the user is told. Kept, it is said what stays: no error.
TEST_F(AbsentDrive, ForgettingIsDoneByTheInstallThatReplacesIt) {
    std::string why;
    const bool ran = WithDrives(
        [&] {
            const struct {
                const char* what;
                std::function<void(ScriptedSetupUi&)> answer;
                std::optional<Step> kill;
                bool forgotten;
            } endings[] = {
                {"kept", [](ScriptedSetupUi& ui) { ui.answers = {Answer::No}; }, {}, false},
                {"cancelled at the folder question",
                 [](ScriptedSetupUi& ui) { ui.folder.reset(); },
                 {},
                 false},
                {"no to the licence", [](ScriptedSetupUi& ui) { ui.agree = false; }, {}, false},
                {"killed once it wrote its record", [](ScriptedSetupUi&) {}, Step::Recorded, false},
                {"installed", [](ScriptedSetupUi&) {}, {}, true},
                {"killed once committed", [](ScriptedSetupUi&) {}, Step::Committed, true},
            };
            for (const bool waiting : {false, true}) {
                for (const auto& e : endings) {
                    SCOPED_TRACE(std::string(e.what) + (waiting ? ", a run waiting" : ""));
                    OnDrive("A");
                    if (waiting) KilledAt(Step::Record);
                    Unplug(usb);
                    const auto before = Snapshot(home);
                    const std::string record = ReadFile(configHome / "Dorn/Vondrel/install.ini");
                    ScriptedSetupUi ui;
                    ui.choice = 1;
                    e.answer(ui);
                    if (e.kill) {
                        const auto killAt = [&](size_t, const JournalEntry& entry) {
                            if (entry.step == *e.kill) raise(SIGKILL);
                        };
                        EXPECT_EQ(ChildStatus(std::chrono::seconds(60), [&] { Install(ui, {}, killAt); }),
                                  128 + SIGKILL);
                        // The next run settles it, and keeps what cannot be reached where it still is.
                        ui.answers = {Answer::No};
                        ui.agree = false;
                    }
                    EXPECT_EQ(Install(ui), e.forgotten && !e.kill ? 0 : 1);
                    std::string told;
                    for (const std::string& text : ui.told) told += text + "\n";
                    if (!e.forgotten) {
                        EXPECT_EQ(Snapshot(home), before);
                        EXPECT_EQ(ReadFile(configHome / "Dorn/Vondrel/install.ini"), record);  // its run too
                        EXPECT_TRUE(ui.errors.empty()) << ui.errors[0];
                        // Kept, what stays is said, and nothing says it was not installed.
                        if (e.what == std::string("kept")) {
                            EXPECT_EQ(ui.told.size(), 1u);
                            EXPECT_EQ(told.rfind("Setup|", 0), 0u) << told;
                        }
                        continue;
                    }
                    EXPECT_EQ(store.Read()->path, installed.string() + "/");
                    for (const std::string& entry : Tree(applications))
                        EXPECT_NE(ReadFile(applications / entry).find(installed.string()), std::string::npos);
                    EXPECT_FALSE(fs::exists(journal) ||
                                 fs::exists(configHome / "Dorn/Vondrel" / kWaitingJournalName));
                    EXPECT_NE(
                        told.find(waiting ? "Setup forgot the setup of Vondrel that did not finish in " +
                                                game.string() + "/, as you asked"
                                          : "Setup forgot the install of Vondrel in " + game.string() +
                                                "/, as you asked"),
                        std::string::npos)
                        << told;
                }
            }
        },
        why);
    if (!ran) GTEST_SKIP() << kNoNamespace << why;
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
