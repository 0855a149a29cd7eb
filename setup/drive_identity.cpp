#include "setup/drive_identity.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/whole_file.h"
#include "setup/mount_point.h"

namespace {

// Thousands of mounts at most, even in a container host.
constexpr size_t kMostMountInfoBytes = 8 << 20;
// statfs's f_type of the file systems whose fsid is drawn from their volume's UUID.
constexpr long kExtMagic = 0xEF53;  // ext2, ext3 and ext4
constexpr long kBtrfsMagic = 0x9123683E;

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string WithoutEndSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Whether the folder at path lies on another device than its parent (a mount's root, where the
// mount is of another drive).
bool DeviceChangesAt(const std::string& path) {
    struct stat here, parent;
    return path == "/" || (lstat(path.c_str(), &here) == 0 && S_ISDIR(here.st_mode) &&
                           stat(ParentOf(path).c_str(), &parent) == 0 && here.st_dev != parent.st_dev);
}

// The UUID udev names the block device of that number by; nothing where it names none.
std::optional<std::string> LinkedUuid(const std::string& folder, dev_t device) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return std::nullopt;
    while (const dirent* entry = readdir(dir.get())) {
        struct stat st;
        if (entry->d_name[0] != '.' && fstatat(dirfd(dir.get()), entry->d_name, &st, 0) == 0 &&
            S_ISBLK(st.st_mode) && st.st_rdev == device)
            return std::string(entry->d_name);
    }
    return std::nullopt;
}

// The identity of the drive mounted from source as device (0: not known), at path (a folder on it).
std::string IdentityOf(const DriveSystem& system, dev_t device, const std::string& source,
                       const std::string& path) {
    // A FUSE drive's device is one the kernel made up for it: its source names the drive.
    const std::optional<std::string> linked =
        major(device) != 0 ? LinkedUuid(system.ByUuidFolder(), device) : std::nullopt;
    if (linked) return "uuid:" + *linked;
    if (!source.empty() && source[0] == '/') {
        if (const std::optional<std::string> probed = system.ProbeUuid(source)) return "uuid:" + *probed;
    }
    struct statfs fs;
    if (statfs(path.c_str(), &fs) != 0 || (fs.f_type != kExtMagic && fs.f_type != kBtrfsMagic)) return {};
    char fsid[24];
    std::snprintf(fsid, sizeof fsid, "%08x%08x", static_cast<unsigned>(fs.f_fsid.__val[0]),
                  static_cast<unsigned>(fs.f_fsid.__val[1]));
    return std::string("fsid:") + fsid;
}

std::optional<std::vector<MountLine>> Mounts(const DriveSystem& system) {
    const std::optional<std::string> text = system.MountInfo();
    if (!text) return std::nullopt;
    return ParseMountInfo(*text);
}

}  // namespace

std::optional<std::string> SystemDrives::MountInfo() const {
    return ReadWholeFile("/proc/self/mountinfo", kMostMountInfoBytes);
}

std::optional<std::string> SystemDrives::ProbeUuid(const std::string& source) const {
    // Looked at before it is opened, and opened as the very file looked at: opening a device of
    // another kind may act (a watchdog), and reading a pipe may wait for ever.
    const int found = open(source.c_str(), O_PATH | O_CLOEXEC);
    if (found < 0) return std::nullopt;
    struct stat st;
    const bool probed = fstat(found, &st) == 0 && (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode));
    const int fd = probed ? open(("/proc/self/fd/" + std::to_string(found)).c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                          : -1;
    close(found);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> uuid;
    const std::unique_ptr<std::remove_pointer_t<blkid_probe>, void (*)(blkid_probe)> probe(blkid_new_probe(),
                                                                                           blkid_free_probe);
    if (probe && blkid_probe_set_device(probe.get(), fd, 0, 0) == 0) {
        blkid_probe_enable_partitions(probe.get(), 0);
        blkid_probe_enable_superblocks(probe.get(), 1);
        blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID);
        const char* value = nullptr;
        size_t length = 0;
        if (blkid_do_safeprobe(probe.get()) == 0 &&
            blkid_probe_lookup_value(probe.get(), "UUID", &value, &length) == 0 && value != nullptr)
            uuid = std::string(value, strnlen(value, length));
    }
    close(fd);
    if (uuid && uuid->empty()) return std::nullopt;
    return uuid;
}

std::optional<Drive> DriveOf(const DriveSystem& system, const std::string& folder) {
    std::string path = WithoutEndSlash(folder);
    int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && NotThere(errno) && path != "/") {
        path = ParentOf(path);
        fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) return std::nullopt;
    struct stat st;
    const bool statted = fstat(fd, &st) == 0;
    const std::optional<uint64_t> id = MountIdOf(fd);
    close(fd);
    if (!statted) return std::nullopt;
    if (const std::optional<std::vector<MountLine>> mounts = Mounts(system); mounts && id) {
        for (auto mount = mounts->rbegin(); mount != mounts->rend(); ++mount) {
            if (mount->id == *id)
                return Drive{mount->mountPoint, IdentityOf(system, mount->device, mount->source, path)};
        }
    }
    std::string at = path;
    while (!DeviceChangesAt(at)) at = ParentOf(at);
    return Drive{at, IdentityOf(system, st.st_dev, {}, path)};
}

std::optional<Drive> DriveAt(const DriveSystem& system, const std::string& mount) {
    if (const std::optional<std::vector<MountLine>> mounts = Mounts(system)) {
        for (auto line = mounts->rbegin(); line != mounts->rend(); ++line) {
            if (line->mountPoint == mount)
                return Drive{mount, IdentityOf(system, line->device, line->source, mount)};
        }
        return std::nullopt;
    }
    struct stat st;
    if (!DeviceChangesAt(mount) || stat(mount.c_str(), &st) != 0) return std::nullopt;
    return Drive{mount, IdentityOf(system, st.st_dev, {}, mount)};
}

bool MaybeSameDrive(const std::string& identity, const std::string& other) {
    // A UUID and an fsid are told by different means, which need not both be had each time.
    const auto kind = [](const std::string& id) { return id.substr(0, id.find(':')); };
    return identity.empty() || other.empty() || kind(identity) != kind(other) || identity == other;
}
