// The dialog tests' fixture: a temporary home with a setup folder (as the setup tests have it), on
// the test program's own Xvfb display, and a run of a tool through its dialogs.
#pragma once

#include <functional>
#include <sstream>
#include <string>

#include "setup/command_line.h"
#include "setup/dialogs/dialog_ui.h"
#include "tests/setup/dialogs/dialog_driver.h"
#include "tests/setup/setup_fixture.h"

// The argument that makes the test program the child of DialogSetup.DisplayLost... (its display
// goes away or fails in the middle of an install; see there).
constexpr const char* kDisplayLostChild = "--lose-the-display-while-installing";
int RunDisplayLostChild(int argc, char** argv);

// A pipe standing for the program's interrupt watch: a byte written asks the tool to stop.
struct InterruptPipe {
    InterruptPipe();
    ~InterruptPipe();
    InterruptPipe(const InterruptPipe&) = delete;
    InterruptPipe& operator=(const InterruptPipe&) = delete;
    int read = -1;  // non-blocking, as the watch's
    int write = -1;
};

class DialogSetup : public SetupHome {
  protected:
    DialogSetup() : driver(interrupt.write) {}
    void SetUp() override;

    // Runs tool through dialogs while driver drives them; its status. What it printed is in output
    // and errors.
    int RunDialogs(DialogSet dialogs, const SetupOptions& options, const std::function<int(SetupUi&)>& tool);
    int InstallWithDialogs(const SetupOptions& options = {}, const WorkerHook& afterEntry = {});
    int UninstallWithDialogs();

    InterruptPipe interrupt;
    DialogDriver driver;
    std::ostringstream output, errors;
};
