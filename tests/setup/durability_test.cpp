// What setup writes reaches the disk in the order its journal relies on, as the system calls show
// it (disk_calls.h): a power cut at any moment leaves a journal that says no more than the disk
// holds.
#include <algorithm>
#include <functional>

#include "setup/journal.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"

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
        const size_t listSynced = find(DiskCall::Fsync, is(folder + "/uninst.lst"));
        struct Order {
            const char* what;
            size_t before, after;
        } orders[] = {
            {"the list, then its folder", listSynced, find(DiskCall::Fsync, is(folder), listSynced)},
            {"the list's folder, then the record", find(DiskCall::Fsync, is(folder), listSynced),
             recordNamed},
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
