// Runs a command as inside a sandbox whose filter refuses the system calls named with EPERM, or as
// on an older kernel that does not have them (ENOSYS):
//     refuse_calls [--enosys] openat2,statx COMMAND [ARGUMENT...]
// Ends with 127 when the filter cannot be set or the command cannot be started, saying why.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "tests/setup/call_filter/call_filter.h"

int main(int argc, char** argv) {
    const bool missing = argc > 1 && std::strcmp(argv[1], "--enosys") == 0;
    const int first = missing ? 2 : 1;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: refuse_calls [--enosys] CALL[,CALL...] COMMAND [ARGUMENT...]\n");
        return 2;
    }
    std::vector<std::string> calls;
    std::istringstream named(argv[first]);
    for (std::string call; std::getline(named, call, ',');) calls.push_back(call);
    const std::string why = RefuseCalls(calls, missing ? ENOSYS : EPERM);
    if (!why.empty()) {
        std::fprintf(stderr, "refuse_calls: %s\n", why.c_str());
        return 127;
    }
    execvp(argv[first + 1], argv + first + 1);
    std::fprintf(stderr, "refuse_calls: %s: %s\n", argv[first + 1], std::strerror(errno));
    return 127;
}
