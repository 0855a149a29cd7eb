// What stands while a modal box of SDL's shows on the main thread.
#pragma once

#include <signal.h>

// SDL turns SIGINT and SIGTERM into a quit event, which nobody reads while a modal box runs its own
// event loop: while a guard lives, the two signals end the process at once instead (what the box
// reports has been logged before it was shown). SDL may show the box in a process it forks (so
// that the toolkit cannot disturb this one): every process forked while a guard lives is ended when
// this one ends, so that no box stays on the screen with nobody behind it. One guard at a time, on
// the main thread.
class ModalBoxGuard {
  public:
    ModalBoxGuard();
    ~ModalBoxGuard();
    ModalBoxGuard(const ModalBoxGuard&) = delete;
    ModalBoxGuard& operator=(const ModalBoxGuard&) = delete;

  private:
    struct sigaction savedInterrupt_ {};
    struct sigaction savedTerminate_ {};
};
