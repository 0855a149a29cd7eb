#include "foundation/damaged_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/support/working_folder.h"
#include "tests/support/write_faults/write_faults.h"

// Each damaged copy of a file is kept: a later one goes beside the earlier, never over it; when every
// name for a copy is taken, none is written over and the log says so.
TEST(DamagedFile, EveryDamagedCopyIsKeptBesideTheEarlierOnes) {
    WorkingFolder game;
    const std::string name = "Sound.SNDS";
    const auto damagedAndWritten = [&](const std::string& bytes) {
        game.Dir().Write(name, bytes);
        ReportDamagedFile(name.c_str(), "the default settings are used", "the settings are next written",
                          String("cut"));
        KeepDamagedFile(name.c_str());
    };
    damagedAndWritten("first");
    damagedAndWritten("second");
    EXPECT_EQ(game.Dir().Read(name + ".bad"), "first");
    EXPECT_EQ(game.Dir().Read(name + ".bad2"), "second");
    EXPECT_NE(game.Log().find("kept as \"Sound.SNDS.bad2\" when the settings are next written: cut"),
              std::string::npos)
        << game.Log();
    for (int n = 3; n <= 99; ++n) game.Dir().Write(name + ".bad" + std::to_string(n), "earlier");
    damagedAndWritten("third");
    EXPECT_EQ(game.Dir().Read(name + ".bad"), "first");
    EXPECT_EQ(game.Dir().Read(name + ".bad2"), "second");
    EXPECT_EQ(game.Dir().Read(name + ".bad99"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(game.Dir().Absolute() / (name + ".bad100")));
    EXPECT_NE(game.Log().find("\"Sound.SNDS\" could not be kept: \"Sound.SNDS.bad\" to \"Sound.SNDS.bad99\" "
                              "are all there"),
              std::string::npos)
        << game.Log();
}

namespace {

// A second game in the same folder keeping its own damaged copy: at the first name that is not
// there, made only where nothing is (as this game does).
void AnotherGameKeeps(const std::string& name, const std::string& bytes) {
    for (int n = 1; n <= 99; ++n) {
        const std::string copy = name + ".bad" + (n > 1 ? std::to_string(n) : "");
        const int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) continue;
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        return;
    }
}

}  // namespace

// A copy another game keeps while this one keeps its own, after this one found its name free, is
// never written over: each copy is whole under a name of its own, on a file system with a rename
// that refuses a name that is there, on one without (EINVAL, or a sandbox refusing the call), and
// on one that keeps no links either, where the copy is written into a name made only where none is.
// No temporary file stays, and the log names the copy this game kept.
TEST(DamagedFile, ACopyAnotherGameKeepsMeanwhileIsNeverWrittenOver) {
    const struct {
        const char* what;
        std::map<WriteStep, int> refused;
    } cases[] = {
        {"a sound file system", {}},
        {"no flag", {{WriteStep::kRenameNoReplace, EINVAL}}},
        {"a sandbox", {{WriteStep::kRenameNoReplace, EPERM}}},
        {"a sandbox refusing links too", {{WriteStep::kRenameNoReplace, EPERM}, {WriteStep::kLink, EPERM}}},
        {"no flag and no links", {{WriteStep::kRenameNoReplace, EINVAL}, {WriteStep::kLink, EPERM}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder game;
        const std::string name = "Sound.SNDS";
        game.Dir().Write(name, "this game's");
        ReportDamagedFile(name.c_str(), "the default settings are used", "the settings are next written",
                          String("cut"));
        EXPECT_NE(game.Log().find("kept as \"Sound.SNDS.bad\""), std::string::npos) << game.Log();
        {
            const RefusedSteps refused(c.refused, [&] { AnotherGameKeeps(name, "the other game's"); });
            KeepDamagedFile(name.c_str());
        }
        std::set<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(game.Dir().Absolute()))
            if (entry.path().filename() != name && entry.path().filename() != "vondrel.log")
                copies.insert(entry.path().filename().string() + ": " +
                              game.Dir().Read(entry.path().filename()));
        const std::set<std::string> expected{"Sound.SNDS.bad: the other game's",
                                             "Sound.SNDS.bad2: this game's"};
        EXPECT_EQ(copies, expected);
        EXPECT_NE(game.Log().find("\"Sound.SNDS\" is kept as \"Sound.SNDS.bad2\""), std::string::npos)
            << game.Log();
        EXPECT_EQ(game.Log().find("could not be kept"), std::string::npos) << game.Log();
    }
}
