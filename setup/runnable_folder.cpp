#include "setup/runnable_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/whole_file.h"
#include "setup/install_folder.h"

namespace {

// A file in the folder open at folderFd that programs would be run from, closed, and deleted when
// it has a name, on every way out.
struct Probe {
    explicit Probe(int folder);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    // Whether this user may run it, by the system's own rule (the owner's, the group's or others'
    // bit; root's any one; the mount's flags).
    bool Runs() const;

    int folderFd;
    int fd = -1;
    bool named = false;
};

Probe::Probe(int folder) : folderFd(folder) {
    struct stat left {};
    if (fstatat(folderFd, kProbeName, &left, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(left.st_mode))
        unlinkat(folderFd, kProbeName, 0);
    fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0700);
    if (fd >= 0) return;
    fd = openat(folderFd, kProbeName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    named = fd >= 0;
}

Probe::~Probe() {
    if (fd < 0) return;
    close(fd);
    if (named) unlinkat(folderFd, kProbeName, 0);
}

bool Probe::Runs() const {
    const int asked = named ? faccessat(folderFd, kProbeName, X_OK, 0)
                            : access(("/proc/self/fd/" + std::to_string(fd)).c_str(), X_OK);
    // Without /proc (a sandbox), the bits alone were asked.
    return asked == 0 || errno != EACCES;
}

// The folder of folder's path that is there and nearest to it, walked from the root folder without
// links; -1 when the way stops at what is not a folder or cannot be searched.
int NearestFolder(const std::string& folder) {
    const std::optional<std::vector<std::string>> parts = AbsoluteComponents(folder);
    if (!parts) return -1;
    ClosedFd at{open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)};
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
    return at.Take();
}

}  // namespace

std::optional<Text> WhyProgramsCannotRun(const std::string& folder, const ProbeHook& hook) {
    const ClosedFd nearest{NearestFolder(folder)};
    if (nearest.fd < 0) return std::nullopt;
    struct statvfs drive {};
    unsigned long mountFlags = fstatvfs(nearest.fd, &drive) == 0 ? drive.f_flag : 0;
    const Probe probe(nearest.fd);
    if (probe.fd >= 0) {
        // The umask may have taken the bits the installed programs get; a drive that keeps no
        // modes refuses the change, and shows what it keeps.
        fchmod(probe.fd, 0755);
        if (hook) hook(probe.fd, mountFlags);
    }
    if ((mountFlags & ST_NOEXEC) != 0) return Text::DriveRunsNoPrograms;
    if (probe.fd < 0) return std::nullopt;
    struct stat made {};
    const bool bits = fstat(probe.fd, &made) == 0 && (made.st_mode & 0111) != 0;
    if (!bits || !probe.Runs()) return Text::DriveKeepsNoExecBits;
    return std::nullopt;
}
