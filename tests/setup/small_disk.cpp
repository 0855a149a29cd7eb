#include "tests/setup/small_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_exit.h"

namespace {

bool WriteTo(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return !file.fail();
}

// A mount namespace of this process's own, where mounts reach no other process.
bool OwnMounts() {
    if (geteuid() == 0) return unshare(CLONE_NEWNS) == 0;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // Each id stands for itself inside: the tools run as the user they are.
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteTo("/proc/self/setgroups", "deny") &&
           WriteTo("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           WriteTo("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

// The failures the running test has had so far: a child that inherits them fails only by its own.
int Failures() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

}  // namespace

int OnSmallDisk(const std::filesystem::path& folder, size_t bytes, const std::function<void()>& body) {
    std::fflush(nullptr);
    const int failures = Failures();
    const pid_t child = fork();
    if (child == 0) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (!OwnMounts() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            _exit(kNoSmallDisk);
        body();
        std::fflush(nullptr);
        _exit(Failures() != failures ? 1 : 0);
    }
    return WaitForChild(child, std::chrono::minutes(2));
}

void FillDisk(const std::filesystem::path& folder, size_t left) {
    const std::string path = (folder / "filler").string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    const std::vector<char> block(64 * 1024, 'f');
    off_t size = 0;
    for (size_t chunk = block.size(); chunk != 0;) {
        const ssize_t n = write(fd, block.data(), chunk);
        if (n > 0) size += n;
        if (n <= 0) chunk /= 2;  // the last pages, by smaller writes
    }
    ASSERT_EQ(ftruncate(fd, size > static_cast<off_t>(left) ? size - static_cast<off_t>(left) : 0), 0);
    close(fd);
}
