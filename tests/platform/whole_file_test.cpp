#include "platform/whole_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "tests/support/child_exit.h"
#include "tests/support/temp_dir.h"

namespace {

// The errors this program's fchmod, renameat2 and linkat fail with, as a drive, an older kernel or a
// sandbox's filter would; 0: the system's own answers.
int g_fchmodError = 0;
int g_renameat2Error = 0;
int g_linkatError = 0;

}  // namespace

// These come before the C library's for the code linked into this program.
extern "C" int fchmod(int fd, mode_t mode) {
    static const auto real = reinterpret_cast<int (*)(int, mode_t)>(dlsym(RTLD_NEXT, "fchmod"));
    if (g_fchmodError == 0) return real(fd, mode);
    errno = g_fchmodError;
    return -1;
}
extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
        dlsym(RTLD_NEXT, "renameat2"));
    if (g_renameat2Error == 0) return real(fromDir, from, toDir, to, flags);
    errno = g_renameat2Error;
    return -1;
}
extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(dlsym(RTLD_NEXT, "linkat"));
    if (g_linkatError == 0) return real(fromDir, from, toDir, to, flags);
    errno = g_linkatError;
    return -1;
}

// Only a regular file is read whole. A pipe (an open of one waits for a writer), a device or a
// socket is refused at once as not a regular file, also through a link; a folder is EISDIR.
TEST(ReadWholeFile, OnlyARegularFileIsRead) {
    TempDir dir;
    const std::filesystem::path folder = dir.Absolute();
    dir.Write("file", "bytes");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink(folder / "pipe", folder / "link to a pipe");
    std::filesystem::create_directory(folder / "folder");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string path;
        int error;  // 0: read
    } cases[] = {
        {(folder / "file").string(), 0},
        {(folder / "pipe").string(), kNotARegularFile},
        {(folder / "link to a pipe").string(), kNotARegularFile},
        {"/dev/null", kNotARegularFile},
        {socketPath, kNotARegularFile},
        {(folder / "folder").string(), EISDIR},
        {(folder / "missing").string(), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // In a child, so that a read that waits fails the test instead of holding it.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const std::optional<std::string> bytes = ReadWholeFile(c.path, 100);
            _exit(bytes ? (*bytes == "bytes" ? 0 : 100) : (errno == c.error ? 0 : 101));
        }
        const int status = WaitForChild(child, std::chrono::seconds(20));
        if (status < 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        EXPECT_EQ(status, 0) << "-1: it waited; 100: read what it should not; 101: another reason";
    }
    close(listening);
}

// A drive that keeps no modes refuses to give a file one (FAT: ENOSYS through FUSE, EPERM from the
// kernel's driver, EOPNOTSUPP): the file is written all the same. Any other failure fails the
// write, naming its reason, with the old file and no temporary left.
TEST(ReplaceFile, AModeTheDriveCannotKeepIsNoFailure) {
    const std::pair<int, bool> cases[] = {
        {ENOSYS, true}, {EPERM, true}, {EOPNOTSUPP, true}, {EIO, false}, {EROFS, false}};
    for (const auto& [error, written] : cases) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        dir.Write("install.ini", "old");
        const std::string path = (dir.Absolute() / "install.ini").string();
        g_fchmodError = error;
        const bool replaced = ReplaceFile(path, "new", 0644);
        const int why = errno;
        g_fchmodError = 0;
        EXPECT_EQ(replaced, written);
        EXPECT_EQ(replaced ? 0 : why, written ? 0 : error);
        EXPECT_EQ(dir.Read("install.ini"), written ? "new" : "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Absolute()), {}), 1);
    }
}

// A rename that never replaces: by renameat2, else by a second name where renameat2 is not there
// (EINVAL, ENOSYS, EPERM), else NotAvailable where no second names can be made either; a name that
// is there is EEXIST whichever way is taken, and the file stays where it was whenever it did not move.
TEST(RenameNoReplace, TakesTheWayTheSystemHasAndNeverReplaces) {
    struct Case {
        int renameError, linkError;
        NoReplace free;  // the outcome where the new name is free
    };
    const Case cases[] = {{0, 0, NoReplace::Done},
                          {EINVAL, 0, NoReplace::Done},
                          {ENOSYS, 0, NoReplace::Done},
                          {EPERM, 0, NoReplace::Done},
                          {EPERM, EPERM, NoReplace::NotAvailable},
                          {ENOSYS, EOPNOTSUPP, NoReplace::NotAvailable},
                          {EINVAL, EMLINK, NoReplace::NotAvailable},
                          {EINVAL, EIO, NoReplace::Failed},
                          {EIO, 0, NoReplace::Failed}};
    for (const Case& c : cases) {
        for (const bool taken : {false, true}) {
            SCOPED_TRACE(std::string(std::strerror(c.renameError)) + " / " + std::strerror(c.linkError) +
                         (taken ? ", the name taken" : ""));
            TempDir dir;
            dir.Write("from", "bytes");
            if (taken) dir.Write("to", "other");
            const std::string from = (dir.Absolute() / "from").string(),
                              to = (dir.Absolute() / "to").string();
            g_renameat2Error = c.renameError;
            g_linkatError = c.linkError;
            const NoReplace result = RenameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
            const int why = errno;
            g_renameat2Error = g_linkatError = 0;
            // A name there refuses before a way is found missing, but for a system with neither way.
            const NoReplace expected = taken && c.free == NoReplace::Done ? NoReplace::Failed : c.free;
            EXPECT_EQ(result, expected);
            if (taken && c.free == NoReplace::Done) {
                EXPECT_EQ(why, EEXIST);
            }
            const bool moved = result == NoReplace::Done;
            EXPECT_EQ(dir.Read("to"), moved ? "bytes" : taken ? "other" : "");
            EXPECT_EQ(std::filesystem::exists(dir.Absolute() / "from"), !moved);
        }
    }
}
