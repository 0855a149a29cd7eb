/*
 * Starts an Xvfb server in a child process and learns which display it took through a pipe whose
 * write end is passed as -displayfd. The constructor forks, the child execs Xvfb with its standard
 * streams on /dev/null, and the parent polls the read end until a newline arrives or the deadline
 * passes. On failure error_ says why and the server is killed. The destructor asks it to end with
 * SIGTERM and falls back to Kill.
 */
#include "tests/setup/dialogs/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/child_exit.h"

namespace {

// The whole wait for the display number: 20 seconds, checked in 100 ms polls.
constexpr int kStartMilliseconds = 20000;

}  // namespace

XvfbDisplay::XvfbDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe for Xvfb";
        return;
    }
    // Built before fork, so the child allocates nothing before exec.
    const std::string displayFd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec. The server ends with the test program,
        // however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the atexit handlers and stdio buffers the
        // child copied from the parent.
        _exit(127);
    }
    // With the parent's write end closed, an Xvfb that exits without writing gives end of file (n
    // == 0) and ends the loop early.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "cannot start Xvfb";
        return;
    }
    // Xvfb writes the display's number once it takes connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMilliseconds);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll just goes round again; the loop condition rechecks the
        // deadline.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not start (it is installed by scripts/setup.sh, package xvfb)";
        Kill();
        return;
    }
    // For example, "1\n" gives ":1"; anything after the first newline is ignored.
    name_ = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay() {
    // pid_ is -1 when the server never started or Kill already reaped it.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // A negative result from WaitForChild within its 10-second limit makes Kill send SIGKILL and
    // wait without a limit.
    if (WaitForChild(pid_, std::chrono::seconds(10)) < 0) Kill();
}

void XvfbDisplay::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Reset so a later Kill or the destructor does nothing.
    pid_ = -1;
}
