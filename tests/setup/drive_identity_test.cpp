// Which drive a folder lies on: the mount the system lists for it, and what tells that drive from
// another wherever it is mounted.
#include "setup/drive_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "setup/mount_point.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What the system tells, as the test gives it.
class GivenDrives final : public DriveSystem {
  public:
    std::optional<std::string> MountInfo() const override { return mountInfo; }
    std::string ByUuidFolder() const override { return byUuid; }
    std::optional<std::string> ProbeUuid(const std::string& source) const override {
        const auto found = uuids.find(source);
        return found == uuids.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    std::optional<std::string> mountInfo;
    std::string byUuid = "/nonexistent/by-uuid";
    std::map<std::string, std::string> uuids;  // by source
};

// A block device of the system's, for udev's links to point at; empty when /dev holds none.
std::string SomeBlockDevice() {
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev")) {
        struct stat st;
        if (stat(entry.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode)) return entry.path().string();
    }
    return {};
}

// The fsid the file system at path gives, where it draws it from its volume; empty elsewhere.
std::string VolumeFsid(const std::string& path) {
    struct statfs fs;
    if (statfs(path.c_str(), &fs) != 0 || (fs.f_type != 0xEF53 && fs.f_type != 0x9123683E)) return {};
    char fsid[24];
    std::snprintf(fsid, sizeof fsid, "%08x%08x", static_cast<unsigned>(fs.f_fsid.__val[0]),
                  static_cast<unsigned>(fs.f_fsid.__val[1]));
    return std::string("fsid:") + fsid;
}

}  // namespace

// Each field of a line, a blank in a path written as "\040"; a line of another form is passed.
TEST(MountInfo, LinesAreReadFieldByField) {
    const std::vector<MountLine> mounts = ParseMountInfo(
        "36 35 98:0 /mnt1 /mnt/my\\040stick rw,noatime master:1 - ext3 /dev/root rw\n"
        "garbage\n"
        "38 36 x:1 / /a rw - tmpfs none rw\n"
        "39 36 8:1 / /b rw shared:2 master:3\n"
        "37 36 0:52 / /media/USB rw - fuseblk /dev/loop0 rw,user_id=0");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].id, 36u);
    EXPECT_EQ(mounts[0].device, makedev(98, 0));
    EXPECT_EQ(mounts[0].mountPoint, "/mnt/my stick");
    EXPECT_EQ(mounts[0].type, "ext3");
    EXPECT_EQ(mounts[0].source, "/dev/root");
    EXPECT_EQ(mounts[1].id, 37u);
    EXPECT_EQ(mounts[1].device, makedev(0, 52));
    EXPECT_EQ(mounts[1].mountPoint, "/media/USB");
    EXPECT_EQ(mounts[1].source, "/dev/loop0");
}

// The drive a folder lies on (or would, once made) is the mount the system lists for it: known by
// udev's link to its device, else by the UUID its source's superblock names, else by the fsid ext
// and btrfs draw from their volume, else by none. Without the system's list, the mount is where the device
// changes on the way up.
TEST(DriveIdentity, ADriveIsKnownByWhatItIsNotWhereItIsMounted) {
    TempDir dir;
    const std::string folder = dir.Absolute().string(), device = SomeBlockDevice();
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::optional<uint64_t> id = MountIdOf(fd);
    close(fd);
    if (!id) GTEST_SKIP() << "no mount ids here";
    struct stat blk {};
    if (!device.empty()) stat(device.c_str(), &blk);
    fs::create_directories(dir.Absolute() / "by-uuid");
    if (!device.empty()) fs::create_symlink(device, dir.Absolute() / "by-uuid/1234-ABCD");
    const auto line = [&](dev_t dev, const std::string& source) {
        return std::to_string(*id) + " 1 " + std::to_string(major(dev)) + ":" + std::to_string(minor(dev)) +
               " / " + folder + " rw - sometype " + source + " rw\n";
    };
    struct Case {
        const char* what;
        std::optional<std::string> mountInfo;
        std::string identity;
    } cases[] = {
        {"udev's link to its device", line(blk.st_rdev, "/dev/sdz1"), "uuid:1234-ABCD"},
        {"its source's superblock", line(makedev(0, 52), "/dev/loop7"), "uuid:5678-EF01"},
        {"a source that names none", line(makedev(0, 52), "/dev/loop8"), VolumeFsid(folder)},
        {"a source that is no path", line(makedev(0, 52), "stick"), VolumeFsid(folder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.identity == "uuid:1234-ABCD" && device.empty()) continue;  // no block device to link to
        GivenDrives system;
        system.mountInfo = c.mountInfo;
        system.byUuid = (dir.Absolute() / "by-uuid").string();
        system.uuids = {{"/dev/loop7", "5678-EF01"}};
        const std::optional<Drive> drive = DriveOf(system, folder + "/not/made/yet/");
        ASSERT_TRUE(drive);
        EXPECT_EQ(drive->mount, folder);
        EXPECT_EQ(drive->identity, c.identity);
        EXPECT_EQ(DriveAt(system, folder)->identity, c.identity);
        EXPECT_FALSE(DriveAt(system, folder + "/not"));
    }
    // Without the system's list.
    GivenDrives none;
    const std::optional<Drive> drive = DriveOf(none, folder + "/not/made/");
    ASSERT_TRUE(drive);
    EXPECT_TRUE(DriveAt(none, drive->mount));
    EXPECT_FALSE(DriveAt(none, folder));
}

// Identities of one kind tell drives apart; a drive not known, or known by another kind, may be any.
TEST(DriveIdentity, OnlyIdentitiesOfOneKindTellDrivesApart) {
    const struct {
        const char *one, *other;
        bool maybe;
    } cases[] = {
        {"uuid:A", "uuid:A", true}, {"uuid:A", "uuid:B", false}, {"fsid:1", "fsid:2", false},
        {"uuid:A", "", true},       {"", "uuid:B", true},        {"uuid:A", "fsid:1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MaybeSameDrive(c.one, c.other), c.maybe) << c.one << " " << c.other;
}

// The system's probe reads only a block device or a regular file: a pipe, a device of another kind
// or a folder is never opened for reading (never waited on, never acted on), and a file that holds
// no file system names no UUID.
TEST(DriveIdentity, TheProbeReadsOnlyDrivesAndImages) {
    TempDir dir;
    const std::string pipe = (dir.Absolute() / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    dir.Write("image", std::string(1 << 16, '\0'));
    for (const std::string& source :
         {pipe, std::string("/dev/null"), dir.Absolute().string(), (dir.Absolute() / "image").string(),
          (dir.Absolute() / "missing").string()})
        EXPECT_FALSE(SystemDrives().ProbeUuid(source)) << source;
}
