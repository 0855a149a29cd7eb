// Which front-end a setup tool shows: the terminal for --text and --yes (which asks nothing and
// opens no window), and where no display can be opened; the dialogs otherwise.
#pragma once

#include <functional>

#include "setup/command_line.h"
#include "setup/dialogs/dialog_ui.h"

// Runs tool with the front-end chosen; its result. interruptFd is the program's InterruptWatch's.
int RunWithFrontEnd(DialogSet dialogs, const SetupOptions& options, int interruptFd,
                    const std::function<int(SetupUi&)>& tool);
