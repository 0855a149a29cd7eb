#include "platform/sdl/modal_box_guard.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// The process that forks while a guard lives; 0 while none does. Read in the child after fork,
// so it must be lock-free.
std::atomic<pid_t> g_guardingProcess{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// In the child of a fork, before fork returns there: only async-signal-safe calls. The death
// signal follows the thread that forked, the main thread, which lives as long as the process.
extern "C" void TieChildToParent() {
    const pid_t parent = g_guardingProcess.load();
    if (parent == 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the tie was made: then nobody is behind the child.
    if (getppid() != parent) _exit(128 + SIGKILL);
}

extern "C" void EndAtOnce(int signal) {
    _exit(128 + signal);
}

}  // namespace

ModalBoxGuard::ModalBoxGuard() {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, TieChildToParent); });
    g_guardingProcess.store(getpid());
    struct sigaction action {};
    action.sa_handler = EndAtOnce;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &savedInterrupt_);
    sigaction(SIGTERM, &action, &savedTerminate_);
}

ModalBoxGuard::~ModalBoxGuard() {
    sigaction(SIGINT, &savedInterrupt_, nullptr);
    sigaction(SIGTERM, &savedTerminate_, nullptr);
    g_guardingProcess.store(0);
}
