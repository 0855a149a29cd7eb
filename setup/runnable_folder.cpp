#include "setup/runnable_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/whole_file.h"
#include "setup/install_folder.h"

namespace {

// A descriptor closed on every way out.
struct OwnedFd {
    int fd = -1;
    ~OwnedFd() {
        if (fd >= 0) close(fd);
    }
};

// The probe in the folder open at folderFd, closed and deleted on every way out.
struct Probe {
    int folderFd;
    int fd = -1;
    ~Probe() {
        if (fd < 0) return;
        close(fd);
        unlinkat(folderFd, kProbeName, 0);
    }
};

// The folder of folder's path that is there and nearest to it, walked from the root folder without
// links; -1 when the way stops at what is not a folder or cannot be searched.
int NearestFolder(const std::string& folder) {
    const std::optional<std::vector<std::string>> parts = AbsoluteComponents(folder);
    if (!parts) return -1;
    OwnedFd at{open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)};
    for (const std::string& part : *parts) {
        if (at.fd < 0) return -1;
        const int next = openat(at.fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            if (!NotThere(errno)) return -1;
            break;
        }
        close(at.fd);
        at.fd = next;
    }
    const int found = at.fd;
    at.fd = -1;
    return found;
}

int MakeProbe(int folderFd) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(folderFd, kProbeName, flags, 0700);
    struct stat left {};
    if (fd < 0 && errno == EEXIST && fstatat(folderFd, kProbeName, &left, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(left.st_mode) && unlinkat(folderFd, kProbeName, 0) == 0)
        fd = openat(folderFd, kProbeName, flags, 0700);
    return fd;
}

}  // namespace

std::optional<Text> WhyProgramsCannotRun(const std::string& folder, const ProbeHook& hook) {
    const OwnedFd nearest{NearestFolder(folder)};
    if (nearest.fd < 0) return std::nullopt;
    struct statvfs drive {};
    unsigned long mountFlags = fstatvfs(nearest.fd, &drive) == 0 ? drive.f_flag : 0;
    Probe probe{nearest.fd, MakeProbe(nearest.fd)};
    if (probe.fd >= 0) {
        // The umask may have taken the bits the installed programs get; a drive that keeps no
        // modes refuses the change, and shows what it keeps.
        fchmod(probe.fd, 0755);
        if (hook) hook(nearest.fd, kProbeName, mountFlags);
    }
    if ((mountFlags & ST_NOEXEC) != 0) return Text::DriveRunsNoPrograms;
    if (probe.fd < 0) return std::nullopt;
    struct stat made {};
    const bool bits = fstat(probe.fd, &made) == 0 && (made.st_mode & 0111) != 0;
    // The system's own rule for this user (the owner's, group's or others' bit; root needs any one).
    const bool runs = bits && (faccessat(nearest.fd, kProbeName, X_OK, 0) == 0 || errno != EACCES);
    if (!runs) return Text::DriveKeepsNoExecBits;
    return std::nullopt;
}
