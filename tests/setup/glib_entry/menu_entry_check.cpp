// Menu entries as a desktop's launcher meets them, through GLib, for the install check:
//     menu_entry_check ENTRY...       loads each entry; prints "ENTRY: COMMAND LINE" for each; ends
//                                     with 1 when GLib loads one of them not
//     menu_entry_check --icon ENTRY   prints the image file GLib shows as the entry's icon; ends
//                                     with 1 when it has none
//     menu_entry_check --start ENTRY  starts the entry through GLib and waits for what it started,
//                                     passing SIGTERM and SIGINT on; ends with its status (128 + the
//                                     signal's number when a signal ended it), or 127 when it could
//                                     not be started
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/setup/glib_entry/glib_entry.h"

namespace {

volatile pid_t g_child = -1;

void PassOn(int signal) {
    if (g_child > 0) kill(g_child, signal);
}

int Start(const std::string& entry) {
    std::string error;
    const pid_t child = StartThroughGlib(entry, &error);
    if (child < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 127;
    }
    g_child = child;
    struct sigaction action {};
    action.sa_handler = PassOn;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "waiting for %s: %s\n", entry.c_str(), std::strerror(errno));
            return 127;
        }
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0) return Start(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--icon") == 0) {
        const std::optional<std::string> icon = GlibIconFile(argv[2]);
        if (icon) std::printf("%s\n", icon->c_str());
        return icon ? 0 : 1;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s ENTRY... | --icon ENTRY | --start ENTRY\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::optional<std::string> line = GlibCommandLine(argv[i]);
        if (line) {
            std::printf("%s: %s\n", argv[i], line->c_str());
        } else {
            std::printf("%s: GLib does not load it\n", argv[i]);
            status = 1;
        }
    }
    return status;
}
