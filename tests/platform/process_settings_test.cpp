#include "platform/process_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/child_exit.h"
#include "tests/support/temp_dir.h"

namespace {

// What the child reports in its status: 0 as it should be, else the first descriptor that is not,
// plus one of these; kNoNamespace when it could not hide "/dev/null".
constexpr int kNotFilled = 10;
constexpr int kChanged = 20;
constexpr int kTakenByAFile = 30;
constexpr int kNoNamespace = 77;

// Hides "/dev/null" under a socket (which open refuses) in a mount namespace of the child's own.
bool HideDevNull(const std::string& socketPath) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    return bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           mount(socketPath.c_str(), "/dev/null", nullptr, MS_BIND, nullptr) == 0 &&
           open("/dev/null", O_RDWR) < 0;
}

struct stat StatOf(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return st;
}

// The child's body: closes the descriptors of closed (a bit each), runs the settings, and checks
// that each closed one now reads nothing and takes no write into any file (/dev/null, or where
// there is none, a descriptor that serves neither), that the open ones are as they were, and that a
// file opened next takes none of the three.
int Check(unsigned closed, bool devNull, const std::string& socketPath) {
    if (!devNull && !HideDevNull(socketPath)) return kNoNamespace;
    struct stat nullDevice {};
    stat("/dev/null", &nullDevice);
    struct stat before[3];
    for (int fd = 0; fd <= 2; ++fd) {
        before[fd] = StatOf(fd);
        if ((closed & (1u << fd)) != 0) close(fd);
    }
    InstallProcessSettings();
    for (int fd = 0; fd <= 2; ++fd) {
        const struct stat now = StatOf(fd);
        if ((closed & (1u << fd)) == 0) {
            if (fcntl(fd, F_GETFD) < 0 || now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino)
                return kChanged + fd;
            continue;
        }
        char byte = 0;
        const bool filled = devNull
                                ? S_ISCHR(now.st_mode) && now.st_rdev == nullDevice.st_rdev &&
                                      read(fd, &byte, 1) == 0 && write(fd, "x", 1) == 1
                                : fcntl(fd, F_GETFD) >= 0 && read(fd, &byte, 1) < 0 && write(fd, "x", 1) < 0;
        if (!filled) return kNotFilled + fd;
    }
    const int file = open("/proc/self/status", O_RDONLY);
    return file > 2 ? 0 : kTakenByAFile + file;
}

}  // namespace

// A program started with any of its standard descriptors closed gets them open before it opens
// anything, so that nothing it writes to its standard output or error lands in a file or
// connection of its own; those that were open stay as they were.
TEST(ProcessSettings, ClosedStandardDescriptorsAreOpenedOnNothing) {
    TempDir dir;
    const std::string socketPath = (dir.Absolute() / "s").string();
    for (const bool devNull : {true, false}) {
        for (const unsigned closed : {0u, 1u, 6u, 7u}) {
            SCOPED_TRACE(std::string(devNull ? "" : "no /dev/null, ") + "closed mask " +
                         std::to_string(closed));
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0) _exit(Check(closed, devNull, socketPath));
            const int status = WaitForChild(child, std::chrono::seconds(20));
            if (status < 0) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
            if (status == kNoNamespace) {
                std::printf("no mount namespace for the child: the case without /dev/null is not run\n");
                continue;
            }
            EXPECT_EQ(status, 0)
                << "10 + fd: not filled; 20 + fd: an open one changed; 30 + fd: a file took it";
            std::filesystem::remove(socketPath);
        }
    }
}
