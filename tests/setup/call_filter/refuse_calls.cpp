// Runs a command as inside a sandbox whose filter refuses the system calls named with EPERM:
//     refuse_calls openat2,statx COMMAND [ARGUMENT...]
// Ends with 127 when the filter cannot be set or the command cannot be started, saying why.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "tests/setup/call_filter/call_filter.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: refuse_calls CALL[,CALL...] COMMAND [ARGUMENT...]\n");
        return 2;
    }
    std::vector<std::string> calls;
    std::istringstream named(argv[1]);
    for (std::string call; std::getline(named, call, ',');) calls.push_back(call);
    const std::string why = RefuseCalls(calls);
    if (!why.empty()) {
        std::fprintf(stderr, "refuse_calls: %s\n", why.c_str());
        return 127;
    }
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "refuse_calls: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
