#include "setup/dialogs/front_end.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <iostream>

#include "setup/terminal_ui.h"

namespace {

// True once the toolkit has opened a display. The process keeps the C locale the tools' own
// reading and writing count on; the toolkit's own words follow the desktop's language.
bool OpenDisplay() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
    gtk_disable_setlocale();
    std::setlocale(LC_MESSAGES, "");
    return gtk_init_check(nullptr, nullptr);
}

}  // namespace

int RunWithFrontEnd(DialogSet dialogs, const SetupOptions& options, int interruptFd,
                    const std::function<int(SetupUi&)>& tool) {
    if (!options.text && !options.yes && OpenDisplay()) {
        DialogUi ui(dialogs, options, interruptFd, std::cout, std::cerr);
        return ui.Run(tool);
    }
    TerminalUi ui(options, std::cin, std::cout, std::cerr, STDIN_FILENO, interruptFd);
    return tool(ui);
}
