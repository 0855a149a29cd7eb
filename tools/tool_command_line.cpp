/*
 * Help counts only as the sole operand; any other operand beginning with '-', including "--help"
 * beside another operand, fails with 2, and a missing argv[0] is printed as "tool".
 */
#include "tools/tool_command_line.h"

#include <cstdio>
#include <cstring>

std::optional<int> CheckToolCommandLine(int argc, const char* const* argv, int least, int most,
                                        const char* operands) {
    const char* program = argc > 0 ? argv[0] : "tool";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s %s\n", program, operands);
        return 0;
    }
    bool taken = argc - 1 >= least && argc - 1 <= most;
    for (int i = 1; i < argc && taken; ++i) taken = argv[i][0] != '-';
    if (taken) return std::nullopt;
    std::fprintf(stderr, "usage: %s %s\n", program, operands);
    return 2;
}
