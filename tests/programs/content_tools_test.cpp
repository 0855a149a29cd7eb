// The project's file-writing tools (the demo game folder, the release folder, the test archive) as
// the docs have a user start them: an option is never taken for the folder to write.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

struct Ran {
    int status = -1;
    std::string output;
};

// Runs command in folder with its output and errors captured.
Ran RunIn(const std::filesystem::path& folder, const std::string& command) {
    Ran ran;
    std::FILE* pipe = popen(("cd '" + folder.string() + "' && " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return ran;
    char block[4096];
    while (size_t n = std::fread(block, 1, sizeof block, pipe)) ran.output.append(block, n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

TEST(ContentTools, OptionsAreAnsweredWithTheUsageAndWriteNothing) {
    const char* const tools[] = {MAKE_DEMO_ARCHIVE, MAKE_RELEASE, MAKE_TEST_ARCHIVE};
    const struct {
        const char* words;
        int status;
    } cases[] = {{"--help", 0}, {"-h", 0}, {"--dir", 2}, {"-", 2}, {"", 2}, {"a b c", 2}};
    for (const char* tool : tools) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tool) + " " + c.words);
            TempDir dir;
            const Ran ran = RunIn(dir.Absolute(), std::string(tool) + " " + c.words);
            EXPECT_EQ(ran.status, c.status);
            EXPECT_NE(ran.output.find("usage: "), std::string::npos) << ran.output;
            EXPECT_TRUE(std::filesystem::is_empty(dir.Absolute()));
        }
    }
}

}  // namespace
