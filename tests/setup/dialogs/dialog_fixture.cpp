/*
 * Builds the dialog fixture's interrupt pipe, checks for a display before each test, and runs a
 * tool through DialogUi, which watches the pipe's read end for the byte the driver writes.
 */
#include "tests/setup/dialogs/dialog_fixture.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

InterruptPipe::InterruptPipe() {
    int fds[2];
    // On failure both ends stay -1, so SetUp's assertion fails the test.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read = fds[0];
    write = fds[1];
}

InterruptPipe::~InterruptPipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
}

void DialogSetup::SetUp() {
    // The driver was handed interrupt.write at construction, so a failed pipe leaves it with -1,
    // meaning no interrupt.
    ASSERT_GE(interrupt.read, 0);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr))
        << "no display: " << (getenv("DISPLAY") ? getenv("DISPLAY") : "");
}

int DialogSetup::RunDialogs(DialogSet dialogs, const SetupOptions& options,
                            const std::function<int(SetupUi&)>& tool) {
    DialogUi ui(dialogs, options, interrupt.read, output, errors);
    return ui.Run(tool);
}

int DialogSetup::InstallWithDialogs(const SetupOptions& options, const WorkerHook& afterEntry) {
    return RunDialogs(DialogSet::Setup, options, [&](SetupUi& ui) { return Install(ui, afterEntry); });
}

int DialogSetup::UninstallWithDialogs() {
    return RunDialogs(DialogSet::Uninstall, {}, [&](SetupUi& ui) { return Uninstall(ui); });
}
