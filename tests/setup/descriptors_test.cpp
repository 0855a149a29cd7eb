#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "setup/folder_handle.h"
#include "tests/setup/child_run.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/open_descriptors.h"

namespace {

using Name = FolderHandle::Name;

// Few descriptors for the whole process: far fewer than the folders the tests touch.
void LimitDescriptors(int most) {
    const rlimit limit{static_cast<rlim_t>(most), static_cast<rlim_t>(most)};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
}

using Descriptors = SetupHome;

}  // namespace

// The handle holds a bounded number of descriptors whatever the tree, wide or deep, under a limit
// far below the folders it walks: every folder is made and gains a file, and a fresh handle walks
// to the deepest and empties them all again. Each folder that gained a name is synced before
// SyncChanged says the changes may be forgotten. On a tmpfs of the test's own, whose syncs cost
// nothing.
TEST(FolderHandle, HoldsFewDescriptorsWhateverTheTree) {
    constexpr size_t kFolders = 1500;
    struct Case {
        const char* what;
        std::vector<Name> folders;  // outermost first
    } cases[] = {{"wide", {}}, {"deep", {}}};
    for (size_t i = 0; i < kFolders; ++i) {
        cases[0].folders.push_back({"d" + std::to_string(i)});
        Name deeper = i == 0 ? Name{} : cases[1].folders.back();
        deeper.push_back("d");
        cases[1].folders.push_back(deeper);
    }
    const auto withFile = [](Name name) {
        name.push_back("f");
        return name;
    };
    TempDir dir;
    const std::string root = dir.Absolute().string() + "/";
    std::string why;
    const bool ran = InPrivateMounts(
        [&] {
            MountTmpfs(root, size_t{64} << 20);
            if (HasFatalFailure()) return;
            const int before = OpenDescriptors();
            LimitDescriptors(before + 32);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                int most = before;
                {
                    FolderHandle held(root);
                    StartDiskLog();
                    for (const Name& folder : c.folders) {
                        ASSERT_EQ(held.Make(folder).state, Reach::Found);
                        Reached made;
                        const int fd = held.Open(withFile(folder), O_WRONLY | O_CREAT | O_EXCL, 0644, made);
                        ASSERT_GE(fd, 0) << made.path << ": " << std::strerror(made.error);
                        close(fd);
                        most = std::max(most, OpenDescriptors());
                    }
                    ASSERT_TRUE(held.SyncChanged());
                    std::set<std::string> synced;
                    for (const SeenCall& call : TakeDiskLog()) {
                        if (call.call == DiskCall::Fsync) synced.insert(call.path);
                    }
                    for (const Name& folder : c.folders)
                        EXPECT_EQ(synced.count(held.PathOf(folder)), 1u) << held.PathOf(folder);
                }
                FolderHandle fresh(root);
                EXPECT_EQ(fresh.Find(withFile(c.folders.back())).state, Reach::Found);
                for (auto folder = c.folders.rbegin(); folder != c.folders.rend(); ++folder) {
                    ASSERT_EQ(fresh.Delete(withFile(*folder)).state, Reach::Found);
                    ASSERT_EQ(fresh.RemoveIfEmpty(*folder).state, Reach::Found);
                    most = std::max(most, OpenDescriptors());
                }
                EXPECT_TRUE(fresh.SyncChanged());
                EXPECT_TRUE(Tree(root).empty());
                EXPECT_LE(most, before + 20);
            }
        },
        why);
    if (!ran) GTEST_SKIP() << "no mount namespace of its own for the test's tmpfs: " << why;
}

// An install and its uninstall of files in more folders than the process may hold descriptors.
TEST_F(Descriptors, AnInstallOfManyFoldersUnderALowLimit) {
    SetupFolderOptions options;
    for (int i = 0; i < 200; ++i) options.extra.push_back({"Maps\\M" + std::to_string(i) + "\\map.dat", "m"});
    RebuildSetupFolder(options);
    InChildWithin(std::chrono::seconds(100), [&] {
        LimitDescriptors(OpenDescriptors() + 48);
        ScriptedSetupUi install;
        EXPECT_EQ(Install(install), 0);
        EXPECT_TRUE(install.errors.empty()) << install.errors.at(0);
        EXPECT_TRUE(std::filesystem::exists(installed / "Maps/M199/map.dat"));
        ScriptedSetupUi ui;
        EXPECT_EQ(Uninstall(ui), 0);
        EXPECT_TRUE(ui.errors.empty()) << ui.errors.at(0);
        EXPECT_FALSE(std::filesystem::exists(installed));
    });
}
