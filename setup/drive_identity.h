// Which drive a folder lies on, whatever it is mounted at: a drive pulled out and plugged in again,
// or plugged in at another mount point, is the same drive; another drive mounted where it was is
// not. A drive is known by its file system's UUID where the system names one (udev's links in
// "/dev/disk/by-uuid", else what the superblock of the mount's source names), else by the fsid that
// statfs gives where the file system derives it from the volume (ext2, ext3 and ext4, btrfs).
// Other file systems (tmpfs, most FUSE drives without a readable source) have no identity here.
#pragma once

#include <optional>
#include <string>

// What the system tells of its mounts and drives. The programs use SystemDrives.
class DriveSystem {
  public:
    virtual ~DriveSystem() = default;
    // The text of "/proc/self/mountinfo"; nothing where it cannot be read.
    virtual std::optional<std::string> MountInfo() const = 0;
    // The folder of links named by file systems' UUIDs, each to the device that holds it.
    virtual std::string ByUuidFolder() const = 0;
    // The UUID the superblock of source (a mount's source) names; nothing when source is not a
    // block device or a regular file this process can read, or names none.
    virtual std::optional<std::string> ProbeUuid(const std::string& source) const = 0;
};

// "/proc/self/mountinfo", "/dev/disk/by-uuid", and libblkid's probe of the superblocks alone.
class SystemDrives final : public DriveSystem {
  public:
    std::optional<std::string> MountInfo() const override;
    std::string ByUuidFolder() const override { return "/dev/disk/by-uuid"; }
    std::optional<std::string> ProbeUuid(const std::string& source) const override;
};

struct Drive {
    std::string mount;     // its mount point, no '/' at the end but for "/"
    std::string identity;  // "uuid:..." or "fsid:..."; empty where none can be had
};

// The drive the folder (absolute, in real form) lies on, or, where it is missing, the nearest folder
// above it that is there (the folders setup would make lie on that drive). The mount is found by
// the id "/proc/self/fdinfo" gives the folder's; without /proc it is the nearest folder on the way
// up whose parent lies on another device. Nothing when no folder of the way can be opened.
std::optional<Drive> DriveOf(const DriveSystem& system, const std::string& folder);

// The drive mounted at mount now (the last one mounted there); nothing when no mount stands there.
// Without /proc, a folder whose parent lies on another device is taken for a mount.
std::optional<Drive> DriveAt(const DriveSystem& system, const std::string& mount);

// Whether two identities tell the same drive: equal, or either not known.
bool MaybeSameDrive(const std::string& identity, const std::string& other);
