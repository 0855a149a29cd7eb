/*
 * Runs a test body in a forked child under a time limit and turns the child's exit status into
 * test results. The child exits 1 when gtest failures grew while it ran, compared with a count
 * taken before the fork. A close-on-exec pipe carries back the reason a preparation step failed,
 * and that failure exits with kNoNamespace. InPrivateMounts prepares with OwnMounts, which gives
 * the child a mount namespace of its own and, when not root, a user namespace too. Bind, Unmount,
 * MountTmpfs and FillDisk are meant to run inside such a child.
 */
#include "tests/setup/child_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/support/child_exit.h"

namespace {

// The exit status of a child that could not be given its namespace.
constexpr int kNoNamespace = 77;

// True only when the whole text goes out in a single write; a short write counts as failure.
bool WriteTo(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    return written;
}

// The child's own mount namespace, its mounts private; an empty text, or why not.
std::string OwnMounts() {
    // The ids are read before unshare, because inside a new user namespace they read as unmapped
    // until the maps are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const bool root = geteuid() == 0;
    if (unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    // An unprivileged process must deny setgroups before it may write gid_map. Each map sends the
    // one id to itself.
    if (!root && (!WriteTo("/proc/self/setgroups", "deny") ||
                  !WriteTo("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                  !WriteTo("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")))
        return std::string("the user namespace's maps: ") + std::strerror(errno);
    // Makes every mount private, recursively, so that mounts made later in the child do not
    // propagate outside its namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("private mounts: ") + std::strerror(errno);
    return {};
}

// Runs body in a child (after prepare, whose text, when not empty, says why body cannot run) and
// waits for it; its exit status, or -1 after it was killed for taking longer than limit.
int RunChild(std::chrono::seconds limit, const std::function<std::string()>& prepare,
             const std::function<void()>& body, std::string& why) {
    // If the pipe cannot be made, the function returns kNoNamespace with why set, so
    // InPrivateMounts reports false.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return kNoNamespace;
    }
    // Flushes stdio buffers so that text buffered before the fork is not written twice, once by
    // each process.
    std::fflush(nullptr);
    const int failures = FailuresSoFar();
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        const std::string failed = prepare ? prepare() : std::string();
        if (!failed.empty()) {
            [[maybe_unused]] const ssize_t n = write(report[1], failed.data(), failed.size());
            _exit(kNoNamespace);
        }
        body();
        std::fflush(nullptr);
        // _exit skips the inherited atexit handlers and gtest's teardown, which belong to the
        // parent.
        _exit(FailuresSoFar() != failures ? 1 : 0);
    }
    // The parent closes its write end so that the read below returns 0, rather than blocking, once
    // the child has gone without writing.
    close(report[1]);
    // A negative status means the child outlived the limit; it is killed and reaped so that no
    // zombie remains.
    int status = WaitForChild(child, limit);
    if (status < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // At most 256 bytes of the child's reason are kept.
    char text[256];
    const ssize_t n = read(report[0], text, sizeof text);
    close(report[0]);
    if (n > 0) why.assign(text, static_cast<size_t>(n));
    return status;
}

}  // namespace

// Counts the failed parts of the current test; this needs a test to be running.
int FailuresSoFar() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

void InChildWithin(std::chrono::seconds limit, const std::function<void()>& body) {
    const int status = ChildStatus(limit, body);
    if (status < 0) {
        ADD_FAILURE() << "still running after " << limit.count() << " s: killed";
    } else {
        EXPECT_EQ(status, 0) << "the child's status";
    }
}

int ChildStatus(std::chrono::seconds limit, const std::function<void()>& body) {
    std::string why;
    return RunChild(limit, {}, body, why);
}

bool InPrivateMounts(const std::function<void()>& body, std::string& why) {
    const int status = RunChild(std::chrono::seconds(120), OwnMounts, body, why);
    // A child refused its namespace, or a failed pipe, returns false instead of failing the test.
    if (status == kNoNamespace) return false;
    EXPECT_EQ(status, 0) << "the child's status";
    return true;
}

void Bind(const std::string& from, const std::string& onto) {
    ASSERT_EQ(mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr), 0)
        << from << " onto " << onto << ": " << std::strerror(errno);
}

void Unmount(const std::string& at) {
    ASSERT_EQ(umount(at.c_str()), 0) << at << ": " << std::strerror(errno);
}

void MountTmpfs(const std::filesystem::path& at, size_t bytes, const std::string& source) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    ASSERT_EQ(mount(source.c_str(), at.c_str(), "tmpfs", 0, options.c_str()), 0)
        << at << ": " << std::strerror(errno);
}

void FillDisk(const std::filesystem::path& folder, size_t left) {
    const std::string path = (folder / "filler").string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    const std::vector<char> block(64 * 1024, 'f');
    off_t size = 0;
    // Writes 64 KiB blocks until the disk refuses, then halves the size on each refusal, 32768 and
    // so on down to 1, and stops at 0. The last pages fill this way.
    for (size_t chunk = block.size(); chunk != 0;) {
        const ssize_t n = write(fd, block.data(), chunk);
        if (n > 0) size += n;
        if (n <= 0) chunk /= 2;  // the last pages, by smaller writes
    }
    // Frees left bytes from the end of the filler; when it holds no more than left, it is emptied.
    ASSERT_EQ(ftruncate(fd, size > static_cast<off_t>(left) ? size - static_cast<off_t>(left) : 0), 0);
    close(fd);
}
