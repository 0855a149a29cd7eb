#include <gtest/gtest.h>

#include <filesystem>

#include "tests/setup/child_run.h"
#include "tests/setup/setup_fixture.h"

namespace {

using Mounts = SetupHome;

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

// A folder or a file the user mounted inside the install is the user's: a reinstall over it fails
// naming it and leaves the earlier install as it was; uninstall removes the rest of the game, names
// it once, leaves what is mounted there byte for byte and keeps the record, so that once it is
// unmounted the next uninstall removes what it hid. The way to the install folder crosses a mount,
// as a home on a drive of its own needs.
TEST_F(Mounts, WhatIsMountedInTheInstallIsTheUsers) {
    struct Case {
        const char* what;
        std::string at;     // below the install folder
        std::string mine;   // the user's, below the test's folder
        std::string named;  // as the tools name it, below the install folder
    } cases[] = {
        {"a folder bound onto Misc/Sub", "Misc/Sub", "mine", "Misc/Sub/"},
        {"a file bound onto ReadMe.txt", "ReadMe.txt", "mine.txt", "ReadMe.txt"},
    };
    temp.Write("mine/File.dat", "the user's own");
    temp.Write("mine.txt", "the user's own");
    const std::string mounted = "\": another drive or folder is mounted there";
    std::string why;
    const bool ran = InPrivateMounts(
        [&] {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                ScriptedSetupUi install;
                install.choice = 1;
                ASSERT_EQ(Install(install), 0);
                Bind((temp.Absolute() / c.mine).string(), (installed / c.at).string());
                const auto before = Snapshot(installed);

                ScriptedSetupUi again;
                again.choice = 1;
                EXPECT_EQ(Install(again), 1);
                ASSERT_EQ(again.errors.size(), 1u);
                EXPECT_NE(again.errors[0].find((installed / c.named).string() + mounted), std::string::npos)
                    << again.errors[0];
                EXPECT_EQ(Snapshot(installed), before);

                ScriptedSetupUi stopped;
                EXPECT_EQ(Uninstall(stopped), 1);
                ASSERT_EQ(stopped.errors.size(), 1u);
                EXPECT_EQ(
                    Count(stopped.errors[0],
                          " " + c.named +
                              " (another drive or folder is mounted there: it is yours and stays as it is)"),
                    1u)
                    << stopped.errors[0];
                EXPECT_EQ(ReadFile(temp.Absolute() / "mine/File.dat"), "the user's own");
                EXPECT_EQ(ReadFile(temp.Absolute() / "mine.txt"), "the user's own");
                EXPECT_FALSE(std::filesystem::exists(installed / "Vondrel"));
                EXPECT_FALSE(std::filesystem::exists(installed / "Docs/License.txt"));
                EXPECT_TRUE(store.Read());

                Unmount((installed / c.at).string());
                ScriptedSetupUi rest;
                EXPECT_EQ(Uninstall(rest), 0);
                EXPECT_TRUE(rest.errors.empty());
                EXPECT_FALSE(std::filesystem::exists(installed));
                EXPECT_FALSE(store.Read());
            }
            Bind(dataHome.string(), dataHome.string());
            ScriptedSetupUi below;
            EXPECT_EQ(Install(below), 0);
            ScriptedSetupUi removed;
            EXPECT_EQ(Uninstall(removed), 0);
            EXPECT_FALSE(std::filesystem::exists(installed));
        },
        why);
    if (!ran) GTEST_SKIP() << "no mount namespace of its own for the test: " << why;
}
