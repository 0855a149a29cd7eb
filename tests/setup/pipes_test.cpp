#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/setup/child_run.h"
#include "tests/setup/setup_fixture.h"

namespace {

using Pipes = SetupHome;

}  // namespace

// A pipe where the tools read a file of theirs is never waited on (an open of one blocks until a
// writer comes, and the tools' signal handlers would not end the wait): each run ends at once. The
// record and the room's copy, whose meaning cannot be known, end the run naming the file; the
// language list ends setup; a journal that is no file is a damaged journal; a language file that is
// no file gives language 1 and leaves the install folder to the user.
TEST_F(Pipes, APipeWhereAFileIsReadNeverHoldsARun) {
    const std::filesystem::path room = configHome / "Dorn/Vondrel";
    struct Case {
        const char* what;
        std::filesystem::path pipe;
        bool installed;  // the game is installed before the pipe is made
        bool uninstall;  // uninstall meets it, else setup
        int status;
        std::string error;  // what the run's first error holds
    } cases[] = {
        {"the record, at uninstall", room / "install.ini", true, true, 1,
         "\"" + (room / "install.ini").string() + "\" cannot be read (not a regular file)"},
        {"the room's copy, at setup", room / "installed.lst", true, false, 1,
         "\"" + (room / "installed.lst").string() + "\" cannot be read (not a regular file)"},
        {"the language list, at setup", source / "Language.lng", false, false, 1,
         "Unable to open file \"Language.lng\""},
        {"the journal, at uninstall", room / "setup.journal", true, true, 1, "cannot be read (not a file)"},
        {"the language file, at uninstall", installed / "Language.LCFG", true, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InChildWithin(std::chrono::seconds(20), [&] {
            if (c.installed) {
                ScriptedSetupUi install;
                install.choice = 1;
                ASSERT_EQ(Install(install), 0);
            }
            std::filesystem::remove(c.pipe);
            ASSERT_EQ(mkfifo(c.pipe.c_str(), 0644), 0) << c.pipe;
            ScriptedSetupUi ui;
            ui.choice = 1;
            EXPECT_EQ(c.uninstall ? Uninstall(ui) : Install(ui), c.status);
            if (c.error.empty()) {
                EXPECT_TRUE(ui.errors.empty());
                EXPECT_EQ(Tree(installed), (std::vector<std::string>{"Language.LCFG"}));
            } else {
                ASSERT_FALSE(ui.errors.empty());
                EXPECT_NE(ui.errors[0].find(c.error), std::string::npos) << ui.errors[0];
            }
            std::filesystem::remove(c.pipe);
        });
        // What the run left is cleared for the next, the pipe first: a write to it would wait.
        std::filesystem::remove(c.pipe);
        if (c.pipe.filename() == "Language.lng") RebuildSetupFolder({});
        std::filesystem::remove_all(room);
        std::filesystem::remove_all(installed);
        std::filesystem::remove_all(applications);
    }
}
