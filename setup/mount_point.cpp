#include "setup/mount_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/whole_file.h"

namespace {

// Thousands of mounts at most, even in a container host.
constexpr size_t kMostMountInfoBytes = 8 << 20;

struct MountLine {
    uint64_t id;
    std::string mountPoint;
};

// A mount point as "/proc/self/mountinfo" writes it: a blank, tab, line end or backslash in it as
// a backslash and three octal digits.
std::string Unescaped(const std::string& field) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string plain;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            plain.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                              (field[i + 3] - '0')));
            i += 3;
        } else {
            plain.push_back(field[i]);
        }
    }
    return plain;
}

// Every mount the process sees, in the order they were mounted; nothing without /proc.
std::optional<std::vector<MountLine>> Mounts() {
    const std::optional<std::string> text = ReadWholeFile("/proc/self/mountinfo", kMostMountInfoBytes);
    if (!text) return std::nullopt;
    std::vector<MountLine> mounts;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        // "36 35 98:0 /root /mount/point options ...": the id, the parent's, the device, the root
        // within the file system, the mount point.
        std::vector<std::string> fields;
        for (size_t at = start; at < end && fields.size() < 5;) {
            const size_t blank = std::min(text->find(' ', at), end);
            fields.push_back(text->substr(at, blank - at));
            at = blank + 1;
        }
        if (fields.size() == 5)
            mounts.push_back({std::strtoull(fields[0].c_str(), nullptr, 10), Unescaped(fields[4])});
        start = end + 1;
    }
    return mounts;
}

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

}  // namespace

std::optional<uint64_t> MountIdOf(int fd) {
    const std::optional<std::string> info = ReadWholeFile("/proc/self/fdinfo/" + std::to_string(fd), 4096);
    const size_t field = info ? info->find("\nmnt_id:") : std::string::npos;
    if (field == std::string::npos) return std::nullopt;
    const char* digits = info->c_str() + field + 8;
    char* end = nullptr;
    errno = 0;
    const unsigned long long id = std::strtoull(digits, &end, 10);
    if (end == digits || errno != 0) return std::nullopt;
    return id;
}

std::optional<std::string> MountPointOf(const std::string& folder) {
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::optional<uint64_t> id = MountIdOf(fd);
    close(fd);
    if (id) {
        if (const std::optional<std::vector<MountLine>> mounts = Mounts()) {
            for (auto mount = mounts->rbegin(); mount != mounts->rend(); ++mount) {
                if (mount->id == *id) return mount->mountPoint;
            }
        }
    }
    std::string path = WithoutEndSlash(folder);
    while (!DeviceChangesAt(path)) path = ParentOf(path);
    return path;
}

bool IsMountPoint(const std::string& path) {
    const std::optional<std::vector<MountLine>> mounts = Mounts();
    if (!mounts) return DeviceChangesAt(path);
    for (const MountLine& mount : *mounts) {
        if (mount.mountPoint == path) return true;
    }
    return false;
}
