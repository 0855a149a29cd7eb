#include "foundation/damaged_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/working_folder.h"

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
