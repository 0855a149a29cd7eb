// The guard of SDL's modal boxes, in processes of the test's own: a game ended by SIGTERM while its
// box shows ends at once, and the process SDL may fork to show the box goes with it.
#include "platform/sdl/modal_box_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

// The status as a shell gives it: 128 + the signal's number when a signal ended the process.
int Reap(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// A process that waits for a signal, as a box waits for its answer. It is told of only once it
// runs its own code, past what the fork's handlers set up in it.
pid_t ForkBox() {
    int running[2];
    if (pipe(running) != 0) return -1;
    const pid_t box = fork();
    if (box == 0) {
        close(running[0]);
        close(running[1]);
        for (;;) pause();
    }
    close(running[1]);
    char byte;
    // Ends when the box has closed its end.
    while (box > 0 && read(running[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(running[0]);
    return box;
}

struct Ending {
    int game = -1;
    int box = -1;  // the forked process: 128 + SIGKILL when it ended with the game
};

// A game that forks a process (as SDL's box does) while a guard stands or once it is gone, and is
// then sent SIGTERM while the guard stands. The test process stays out of it: all runs in a process
// that takes in the orphans (as init would), which, once the game has ended, sends the forked
// process SIGUSR1: a process still running when the game ended ends by that signal instead.
std::optional<Ending> EndGame(bool forkWhileGuarded) {
    int result[2];
    if (pipe(result) != 0) return std::nullopt;
    const pid_t reaper = fork();
    if (reaper == 0) {
        close(result[0]);
        int ready[2];
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || pipe(ready) != 0) _exit(1);
        const pid_t game = fork();
        if (game == 0) {
            close(ready[0]);
            pid_t box = forkWhileGuarded ? -1 : ForkBox();
            const ModalBoxGuard guard;
            if (forkWhileGuarded) box = ForkBox();
            if (write(ready[1], &box, sizeof box) != sizeof box) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        pid_t box = -1;
        if (game < 0 || read(ready[0], &box, sizeof box) != sizeof box) _exit(1);
        kill(game, SIGTERM);
        Ending ending;
        ending.game = Reap(game);
        kill(box, SIGUSR1);
        ending.box = Reap(box);
        _exit(write(result[1], &ending, sizeof ending) == sizeof ending ? 0 : 1);
    }
    close(result[1]);
    Ending ending;
    const bool told = reaper > 0 && read(result[0], &ending, sizeof ending) == sizeof ending;
    close(result[0]);
    if (reaper > 0) Reap(reaper);
    if (!told) return std::nullopt;
    return ending;
}

TEST(ModalBoxGuard, TheBoxProcessEndsWithTheGame) {
    struct Case {
        const char* what;
        bool forkWhileGuarded;
        int box;
    };
    const Case cases[] = {
        {"forked while the box shows: ended with the game", true, 128 + SIGKILL},
        {"forked before the box: left alone", false, 128 + SIGUSR1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Ending> ending = EndGame(c.forkWhileGuarded);
        ASSERT_TRUE(ending.has_value());
        EXPECT_EQ(ending->game, 128 + SIGTERM);
        EXPECT_EQ(ending->box, c.box);
    }
}

}  // namespace
