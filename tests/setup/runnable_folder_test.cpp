// A folder whose drive would not run the game's programs is refused at the folder question, before
// anything is written. The drives a test cannot mount stand in through the probe's hook, which acts
// on the real probe file and the real mount flags of the folder looked at.
#include "setup/runnable_folder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <fstream>

#include "tests/setup/setup_fixture.h"

namespace {

using RunnableFolder = SetupHome;

void MountedNoexec(int, unsigned long& flags) {
    flags |= ST_NOEXEC;
}

void KeepsNoExecBits(int probe, unsigned long&) {
    fchmod(probe, 0644);
}

}  // namespace

// Refused: the folder named with why, asked again, and nothing written (no folder made, no record,
// entries or journal, no room), nor any probe left, a killed run's among them; taken: installed,
// with no probe left. Whether the folder is there already or is to be made in the one above it,
// which is the one looked at.
TEST_F(RunnableFolder, ADriveThatRunsNoProgramsIsRefusedAndNothingWritten) {
    struct Case {
        const char* drive;
        ProbeHook hook;
        const char* reason;  // nothing: taken
    };
    const Case cases[] = {
        {"mounted noexec", MountedNoexec, "its drive does not let programs run (it is mounted noexec)"},
        {"keeps no execute bits", KeepsNoExecBits, "its drive keeps no execute permission on files"},
        {"runs programs", {}, nullptr},
    };
    const std::filesystem::path folder = home / "Games/Vondrel";
    for (const bool there : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.drive) + (there ? ", the folder there" : ", the folder to be made"));
            const std::filesystem::path lookedAt = there ? folder : folder.parent_path();
            std::filesystem::create_directories(lookedAt);
            const auto before = Snapshot(temp.Absolute());
            std::ofstream(lookedAt / kProbeName) << "a killed run's";
            afterProbe = c.hook;
            ScriptedSetupUi ui;
            ui.choice = 1;
            ui.folder = folder.string();
            if (c.reason == nullptr) {
                ASSERT_EQ(Install(ui), 0) << (ui.errors.empty() ? "" : ui.errors[0]);
                EXPECT_FALSE(std::filesystem::exists(lookedAt / kProbeName));
                ScriptedSetupUi remove;
                EXPECT_EQ(Uninstall(remove), 0);
            } else {
                EXPECT_EQ(Install(ui), 1);
                EXPECT_EQ(ui.foldersAsked, 2);
                ASSERT_EQ(ui.errors.size(), 1u);
                const std::string said =
                    "setup 5 en|Setup does not install into " + folder.string() + "/: " + c.reason;
                EXPECT_EQ(ui.errors[0].rfind(said, 0), 0u) << ui.errors[0];
                EXPECT_EQ(Snapshot(temp.Absolute()), before);
            }
            std::filesystem::remove_all(home / "Games");
        }
    }
}
