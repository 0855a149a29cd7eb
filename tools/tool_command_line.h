// The command line of the project's own file-writing tools (the demo game folder, the release
// folder, the test archive): operands only, never an option, so that a mistyped "--help" never
// becomes a folder of that name.
#pragma once

#include <optional>

// Checks that argv holds between least and most operands, none starting with '-'. "--help" or "-h"
// alone prints "usage: PROGRAM OPERANDS" to standard output and gives 0; any other line the tool does
// not take prints it to standard error and gives 2. Nothing when the tool is to go on.
std::optional<int> CheckToolCommandLine(int argc, const char* const* argv, int least, int most,
                                        const char* operands);
