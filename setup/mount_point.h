// The mounts the process sees, as "/proc/self/mountinfo" lists them, and the mount a descriptor
// lies on: what tells a drive that is not plugged in from an install deleted by hand, and a drive
// or folder mounted inside an install folder from the install's own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MountLine {
    uint64_t id = 0;
    dev_t device = 0;        // its major:minor
    std::string mountPoint;  // no '/' at the end but for "/"
    std::string source;      // what was mounted: a device, an image file, or a name of the driver's
};

// The mounts a mountinfo text lists, in the order they were mounted; a line of another form is
// passed. A blank, tab, line end or backslash in a field is written as a backslash and three octal
// digits there.
std::vector<MountLine> ParseMountInfo(std::string_view text);

// The id of the mount that what is open at fd lies on, as "/proc/self/fdinfo" tells it; nothing
// where it cannot be read.
std::optional<uint64_t> MountIdOf(int fd);
