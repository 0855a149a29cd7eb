// Inside a sandbox or a container whose filter answers the system calls it does not know with
// EPERM (openat2 in some, statx as well in older ones, renameat2 and linkat in those written before
// renameat2), and on kernels that do not have them (ENOSYS), the tools do without them and act as
// anywhere else: setup installs and installs again, settles a run killed on its way, uninstall
// removes the game, and what is mounted inside the install folder stays the user's. Each filter is
// set in a child process of its own.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/setup/call_filter/call_filter.h"
#include "tests/setup/child_run.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"

namespace {

using Sandbox = SetupHome;

// The calls a filter answers, and its answer. Where the kernel has no statx (ENOSYS), the C library
// looks with fstatat instead, which gives no mount id, as the statx of kernels before 5.8 does.
struct Filter {
    std::vector<std::string> calls;
    int error;
};
const Filter kFilters[] = {
    {{"openat2"}, EPERM},
    {{"openat2", "statx"}, EPERM},
    {{"openat2", "statx"}, ENOSYS},
    {{"renameat2", "linkat"}, EPERM},
};

std::string Named(const Filter& filter) {
    std::string named = "refused:";
    for (const std::string& call : filter.calls) named += " " + call;
    return named + " (" + std::strerror(filter.error) + ")";
}

// Makes the file at path immutable, or lets it change again; false where the system does not.
bool SetImmutable(const std::filesystem::path& path, bool immutable) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return set;
}

}  // namespace

// An install made outside the filter is removed whole; then the same install as outside, installed
// again, and removed whole. An open the system refuses as well keeps its own reason: a list made
// immutable (only root may make it so) fails a reinstall with "Operation not permitted", naming the
// list, and the install stays as it was. A reinstall killed halfway is settled by the next run: the
// install whole, and no name only setup makes left.
TEST_F(Sandbox, WhereNewCallsAreRefusedTheToolsActAsAnywhere) {
    // An install and a reinstall outside the filter (which adds to the list).
    std::vector<std::map<std::string, std::string>> whole;
    for (int run = 0; run < 2; ++run) {
        ScriptedSetupUi outside;
        ASSERT_EQ(Install(outside), 0);
        whole.push_back(Snapshot(installed));
    }
    const auto entries = Tree(applications);
    for (const Filter& filter : kFilters) {
        SCOPED_TRACE(Named(filter));
        if (!std::filesystem::exists(installed)) {
            ScriptedSetupUi outside;
            ASSERT_EQ(Install(outside), 0);
        }
        InChildWithin(std::chrono::seconds(60), [&] {
            ASSERT_EQ(RefuseCalls(filter.calls, filter.error), "");
            ScriptedSetupUi removed;
            EXPECT_EQ(Uninstall(removed), 0);
            EXPECT_TRUE(removed.errors.empty()) << removed.errors[0];
            EXPECT_FALSE(std::filesystem::exists(installed));
            for (size_t run = 0; run < whole.size(); ++run) {
                SCOPED_TRACE(run == 0 ? "install" : "reinstall");
                ScriptedSetupUi ui;
                EXPECT_EQ(Install(ui), 0);
                EXPECT_TRUE(ui.errors.empty()) << ui.errors[0];
                EXPECT_EQ(Snapshot(installed), whole[run]);
                EXPECT_EQ(Tree(applications), entries);
            }
            const std::filesystem::path list = installed / "uninst.lst";
            if (geteuid() == 0 && SetImmutable(list, true)) {
                ScriptedSetupUi refused;
                refused.choice = 1;
                EXPECT_EQ(Install(refused), 1);
                SetImmutable(list, false);
                ASSERT_EQ(refused.errors.size(), 1u);
                EXPECT_NE(refused.errors[0].find(list.string() + "\": " + std::strerror(EPERM)),
                          std::string::npos)
                    << refused.errors[0];
                EXPECT_EQ(Snapshot(installed), whole.back());
            }
            StartDiskLog();
            ScriptedSetupUi counted;
            EXPECT_EQ(Install(counted), 0);
            const size_t calls = TakeDiskLog().size();
            EXPECT_EQ(ChildStatus(std::chrono::seconds(30),
                                  [&] {
                                      KillAtDiskCall(calls / 2);
                                      ScriptedSetupUi killed;
                                      Install(killed);
                                  }),
                      128 + SIGKILL);
            ScriptedSetupUi settled;
            EXPECT_EQ(Install(settled), 0);
            EXPECT_TRUE(settled.errors.empty()) << settled.errors[0];
            for (const std::string& name : Tree(installed))
                EXPECT_EQ(name.find(".setup-"), std::string::npos) << name;
            auto files = Snapshot(installed), wholeFiles = whole.back();
            files.erase("uninst.lst");
            wholeFiles.erase("uninst.lst");
            EXPECT_EQ(files, wholeFiles);
            ScriptedSetupUi remove;
            EXPECT_EQ(Uninstall(remove), 0);
            EXPECT_TRUE(remove.errors.empty()) << remove.errors[0];
            EXPECT_FALSE(std::filesystem::exists(installed));
            EXPECT_TRUE(Tree(applications).empty());
            EXPECT_FALSE(store.Read());
        });
    }
}

// Under each filter, a mount on the installed "Misc/Sub" holding the user's "File.dat" (a file of
// the game's name there): a folder bound from the same drive, told by its mount's id (from statx,
// or where statx is refused as well, from the process's descriptor table), and a drive of its own. A
// reinstall fails naming it and leaves the install as it was; uninstall removes the rest, names it
// and keeps the record and the user's file; once it is unmounted, the next uninstall finishes.
TEST_F(Sandbox, WhatIsMountedInTheInstallStaysTheUsers) {
    temp.Write("mine/File.dat", "the user's own");
    const std::filesystem::path at = installed / "Misc/Sub";
    for (const auto& [filter, bound] : {std::pair{kFilters[0], true}, std::pair{kFilters[1], true},
                                        std::pair{kFilters[1], false}, std::pair{kFilters[2], true}}) {
        SCOPED_TRACE(Named(filter) + (bound ? ", bound" : ", a drive"));
        std::string why;
        const bool ran = InPrivateMounts(
            [&] {
                ASSERT_EQ(RefuseCalls(filter.calls, filter.error), "");
                ScriptedSetupUi install;
                install.choice = 1;
                ASSERT_EQ(Install(install), 0);
                if (bound) {
                    Bind((temp.Absolute() / "mine").string(), at.string());
                } else {
                    MountTmpfs(at, 1 << 20);
                    temp.Write("home/.local/share/Vondrel/Misc/Sub/File.dat", "the user's own");
                }
                const auto before = Snapshot(installed);

                ScriptedSetupUi again;
                again.choice = 1;
                EXPECT_EQ(Install(again), 1);
                ASSERT_EQ(again.errors.size(), 1u);
                EXPECT_NE(again.errors[0].find(at.string() + "/\": another drive or folder is mounted there"),
                          std::string::npos)
                    << again.errors[0];
                EXPECT_EQ(Snapshot(installed), before);

                ScriptedSetupUi stopped;
                EXPECT_EQ(Uninstall(stopped), 1);
                ASSERT_EQ(stopped.errors.size(), 1u);
                EXPECT_NE(stopped.errors[0].find(" Misc/Sub/ (another drive or folder is mounted there: it "
                                                 "is yours and stays as it is)"),
                          std::string::npos)
                    << stopped.errors[0];
                EXPECT_EQ(ReadFile(at / "File.dat"), "the user's own");
                EXPECT_FALSE(std::filesystem::exists(installed / "Vondrel"));
                EXPECT_TRUE(store.Read());

                Unmount(at.string());
                ScriptedSetupUi rest;
                EXPECT_EQ(Uninstall(rest), 0);
                EXPECT_FALSE(std::filesystem::exists(installed));
            },
            why);
        if (!ran) GTEST_SKIP() << "no mount namespace of its own for the test: " << why;
    }
}
