// Where the drive of an install folder is mounted, and whether a mount still stands there: what
// tells a drive that is not plugged in from an install deleted by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The mount point of the mount the folder (absolute, in real form) lies on, as the process sees it:
// by the mount's id in "/proc/self/mountinfo", else (without /proc) the nearest folder on the way
// up whose parent lies on another device. No '/' at the end but for "/". Nothing when the folder
// cannot be opened.
std::optional<std::string> MountPointOf(const std::string& folder);

// Whether a mount stands at path (as MountPointOf gives it) now. Without /proc, a folder whose
// parent lies on another device is taken for one.
bool IsMountPoint(const std::string& path);

// The id of the mount that what is open at fd lies on, as "/proc/self/fdinfo" tells it; nothing
// where it cannot be read.
std::optional<uint64_t> MountIdOf(int fd);
