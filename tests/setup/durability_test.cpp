// What setup writes reaches the disk in the order its journal relies on, as the system calls show
// it (disk_calls.h): a power cut at any moment leaves a journal that says no more than the disk
// holds.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "foundation/exceptions.h"
#include "platform/whole_file.h"
#include "setup/journal.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/child_exit.h"

namespace {

using Durability = SetupHome;

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

}  // namespace

// Every folder made is synced into its parent before anything is written into it; every file
// written, and "uninst.lst", is synced with its folder before the record; the record is synced with
// the room before the journal says committed. A first install (the room made anew) and a reinstall.
TEST_F(Durability, TheFilesThenTheRecordThenCommittedReachTheDisk) {
    for (const char* run : {"first install", "reinstall"}) {
        SCOPED_TRACE(run);
        size_t committed = 0;
        ScriptedSetupUi ui;
        StartDiskLog();
        ASSERT_EQ(Install(ui, {},
                          [&](size_t, const JournalEntry& entry) {
                              if (entry.step == Step::Committed) committed = DiskLogSize();
                          }),
                  0);
        const std::vector<SeenCall> log = TakeDiskLog();
        ASSERT_NE(committed, 0u);
        const auto real = [](const std::string& path) {
            return std::filesystem::weakly_canonical(path).string();
        };
        const std::string folder = real(installed), room = real(store.Folder()),
                          record = real(store.FilePath());
        // The index of the first call of the kind on path at or after from; log.size() when none.
        const auto find = [&](DiskCall call, const std::function<bool(const std::string&)>& path,
                              size_t from = 0) {
            for (size_t i = from; i < log.size(); ++i)
                if (log[i].call == call && path(log[i].path)) return i;
            return log.size();
        };
        const auto is = [](const std::string& wanted) {
            return [wanted](const std::string& path) { return path == wanted; };
        };
        const size_t recordNamed = find(DiskCall::Rename, is(record));
        const size_t recordSynced = find(DiskCall::Fsync, is(room), recordNamed);
        // The list is written whole under its temporary, as every file is, then put at its name.
        const size_t listSynced = find(DiskCall::Fsync, is(folder + "/uninst.lst.setup-new"));
        const size_t listNamed = find(DiskCall::Rename, is(folder + "/uninst.lst"), listSynced);
        struct Order {
            const char* what;
            size_t before, after;
        } orders[] = {
            {"the list, then its name", listSynced, listNamed},
            {"the list's name, then its folder", listNamed, find(DiskCall::Fsync, is(folder), listNamed)},
            {"the list's folder, then the record", find(DiskCall::Fsync, is(folder), listNamed), recordNamed},
            {"the record, then its name in the room", recordNamed, recordSynced},
            {"the record's name, then committed", recordSynced, committed - 1},
        };
        for (const Order& o : orders) {
            EXPECT_LT(o.before, o.after) << o.what;
            EXPECT_LT(o.after, log.size()) << o.what;
        }
        // The journal's committed line is the last call before the step's hook.
        EXPECT_EQ(log[committed - 1].call, DiskCall::Fsync);
        EXPECT_EQ(log[committed - 1].path, room + "/setup.journal");
        for (size_t i = 0; i < recordNamed; ++i) {
            const SeenCall& seen = log[i];
            if (seen.call == DiskCall::Fsync && seen.path.rfind(folder + "/", 0) == 0 &&
                !std::filesystem::is_directory(seen.path)) {
                EXPECT_LT(find(DiskCall::Fsync, is(FolderOf(seen.path)), i + 1), recordNamed)
                    << seen.path << "'s folder is not synced before the record";
            }
            if (seen.call == DiskCall::Mkdir) {
                EXPECT_LT(find(DiskCall::Fsync, is(FolderOf(seen.path)), i + 1), recordNamed)
                    << seen.path << " is not synced into its folder";
            }
        }
    }
}

// A folder that lost or gained a name is synced before the journal, the list or the record that
// names what it held forgets it: a reinstall that fails and is undone (a file put back, the files
// written deleted), from the moment it fails, and an uninstall.
TEST_F(Durability, WhatAFolderLostIsSyncedBeforeItIsForgotten) {
    ScriptedSetupUi first;
    ASSERT_EQ(Install(first), 0);
    const auto real = [](const std::filesystem::path& path) {
        return std::filesystem::weakly_canonical(path).string();
    };
    const std::string folder = real(installed);
    const std::set<std::string> forgetting = {real(store.Folder()) + "/setup.journal",
                                              real(store.Folder()) + "/installed.lst", real(store.FilePath()),
                                              folder + "/uninst.lst"};
    size_t from = 0;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a reinstall undone",
         [&] {
             ScriptedSetupUi ui;
             EXPECT_EQ(Install(ui, {},
                               [&](size_t, const JournalEntry& entry) {
                                   if (entry.step != Step::Wrote || entry.values[0] != "Docs/License.txt")
                                       return;
                                   from = DiskLogSize();
                                   ThrowFatal("stopped");
                               }),
                       1);
         }},
        {"an uninstall",
         [&] {
             ScriptedSetupUi ui;
             EXPECT_EQ(Uninstall(ui), 0);
         }},
    };
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        from = 0;
        StartDiskLog();
        run();
        const std::vector<SeenCall> log = TakeDiskLog();
        size_t checked = 0;
        for (size_t i = from; i < log.size(); ++i) {
            const SeenCall& change = log[i];
            if (change.call == DiskCall::Fsync || change.call == DiskCall::Truncate ||
                change.path.rfind(folder + "/", 0) != 0)
                continue;
            size_t forget = i + 1;
            while (forget < log.size() &&
                   !((log[forget].call == DiskCall::Unlink || log[forget].call == DiskCall::Rename) &&
                     forgetting.count(log[forget].path) != 0))
                ++forget;
            if (forget == log.size()) continue;
            // Synced, or itself removed with what it held.
            const std::string parent = FolderOf(change.path);
            const bool synced = std::any_of(
                log.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                log.begin() + static_cast<std::ptrdiff_t>(forget), [&](const SeenCall& s) {
                    return (s.call == DiskCall::Fsync || s.call == DiskCall::Rmdir) && s.path == parent;
                });
            EXPECT_TRUE(synced) << change.path << " changed its folder, not synced before "
                                << log[forget].path << " forgot it";
            ++checked;
        }
        EXPECT_GT(checked, 5u);
    }
}

// A temporary file left beside a file the tools write never blocks the write: one of a writer that
// was killed goes, and so does one bearing this process's own id (in a pid namespace every run has
// the same one); one of a writer that still runs stays, and the write takes another name.
TEST(ReplaceFile, LeftoverTemporariesNeverBlockAWrite) {
    TempDir dir;
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_EQ(WaitForChild(ended, std::chrono::seconds(30)), 0);
    const struct {
        pid_t writer;
        bool stays;
    } cases[] = {{getpid(), false}, {ended, false}, {1, true}};
    const std::string target = (dir.Absolute() / "install.ini").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        const std::string leftover = target + ".tmp" + std::to_string(c.writer);
        std::ofstream(leftover) << "half";
        EXPECT_TRUE(ReplaceFile(target, "whole", 0644)) << std::strerror(errno);
        EXPECT_EQ(ReadFile(target), "whole");
        EXPECT_EQ(Tree(dir.Absolute()), c.stays
                                            ? (std::vector<std::string>{"install.ini", "install.ini.tmp1"})
                                            : std::vector<std::string>{"install.ini"});
        std::filesystem::remove(leftover);
    }
}
