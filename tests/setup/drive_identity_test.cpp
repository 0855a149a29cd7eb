// Which drive a folder lies on: the mount the system lists for it, and what tells that drive from
// another wherever it is mounted.
#include "setup/drive_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "setup/mount_point.h"
#include "tests/support/temp_dir.h"

namespace {

// What the system tells, as the test gives it: its by-uuid links in by-uuid, and one superblock.
class GivenDrives final : public DriveSystem {
  public:
    std::optional<std::string> MountInfo() const override { return mountInfo; }
    std::string ByUuidFolder() const override { return byUuid; }
    std::optional<std::string> ProbeUuid(const std::string& source) const override {
        return source == "/dev/loop7" ? std::optional<std::string>("5678-EF01") : std::nullopt;
    }
    std::optional<std::string> mountInfo;
    std::string byUuid;
};

std::string Escaped(std::string path) {
    for (size_t at = path.find(' '); at != std::string::npos; at = path.find(' ', at))
        path.replace(at, 1, "\\040");
    return path;
}

}  // namespace

// The drive a folder lies on (or would, once made) is the mount the system lists for it (its line
// read field by field, a blank in its path written "\040"): known by
// udev's link to its device, else by the UUID its source's superblock names, else by the fsid ext
// and btrfs draw from their volume, else by none. Identities of one kind tell drives apart; one not
// known, or known by another kind, may be any drive.
TEST(DriveIdentity, ADriveIsKnownByWhatItIsNotWhereItIsMounted) {
    TempDir dir;
    std::filesystem::create_directories(dir.Absolute() / "my stick");
    const std::string folder = (dir.Absolute() / "my stick").string(), links = folder + "/by-uuid";
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::optional<uint64_t> id = MountIdOf(fd);
    close(fd);
    if (!id) GTEST_SKIP() << "no mount ids here";
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    struct statfs fs {};
    ASSERT_EQ(statfs(folder.c_str(), &fs), 0);
    const bool volumeFsid = fs.f_type == 0xEF53 || fs.f_type == 0x9123683E;  // ext2-4, btrfs
    std::filesystem::create_directories(links);
    std::filesystem::create_symlink("/dev/null", links + "/not-a-drive");
    struct stat block {};
    for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
        if (stat(entry.path().c_str(), &block) == 0 && S_ISBLK(block.st_mode)) {
            std::filesystem::create_symlink(entry.path(), links + "/1234-ABCD");
            break;
        }
    }
    const auto line = [&](dev_t device, const std::string& source) {
        return std::to_string(*id) + " 1 " + std::to_string(major(device)) + ":" +
               std::to_string(minor(device)) + " / " + Escaped(folder) + " rw master:1 - sometype " + source +
               " rw\n";
    };
    const bool linked = S_ISBLK(block.st_mode);
    const struct {
        std::string mountInfo, identity;
    } cases[] = {
        {line(linked ? block.st_rdev : makedev(0, 52), "/dev/loop7"),
         linked ? "uuid:1234-ABCD" : "uuid:5678-EF01"},
        {line(makedev(0, 52), "/dev/loop7"), "uuid:5678-EF01"},
        {line(null.st_rdev, "/dev/sdz1"), volumeFsid ? "fsid:" : ""},  // a link to no block device
        {line(makedev(0, 52), "stick"), volumeFsid ? "fsid:" : ""},
    };
    for (const auto& c : cases) {
        GivenDrives system;
        system.mountInfo = c.mountInfo;
        system.byUuid = links;
        const std::optional<Drive> drive = DriveOf(system, folder + "/not/made/yet/");
        ASSERT_TRUE(drive) << c.mountInfo;
        EXPECT_EQ(drive->mount, folder);
        EXPECT_EQ(drive->identity.substr(0, c.identity.size()), c.identity) << c.mountInfo;
        EXPECT_EQ(drive->identity.size() > c.identity.size(), c.identity == "fsid:");
        EXPECT_EQ(DriveAt(system, folder)->identity, drive->identity);
        EXPECT_FALSE(DriveAt(system, folder + "/not"));
    }
    for (const auto& [one, other, maybe] : {std::tuple{"uuid:A", "uuid:A", true},
                                            {"uuid:A", "uuid:B", false},
                                            {"uuid:A", "", true},
                                            {"uuid:A", "fsid:1", true}})
        EXPECT_EQ(MaybeSameDrive(one, other), maybe) << one << " " << other;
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
          (dir.Absolute() / "none").string()})
        EXPECT_FALSE(SystemDrives().ProbeUuid(source)) << source;
}
