#include "setup/dialogs/front_end.h"

#include <gtk/gtk.h>
#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <iostream>

#include "setup/terminal_ui.h"

namespace {

// The system's reasons ("Permission denied") and the toolkit's own words follow the user's
// language, in UTF-8 as every text the tools show. The rest of the process keeps the C locale
// that the tools' own reading and writing count on.
void FollowUsersLanguage() {
    std::setlocale(LC_MESSAGES, "");
    bind_textdomain_codeset("libc", "UTF-8");
}

// True once the toolkit has opened a display.
bool OpenDisplay() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr);
}

}  // namespace

int RunWithFrontEnd(DialogSet dialogs, const SetupOptions& options, int interruptFd,
                    const std::function<int(SetupUi&)>& tool) {
    FollowUsersLanguage();
    if (!options.text && !options.yes && OpenDisplay()) {
        DialogUi ui(dialogs, options, interruptFd, std::cout, std::cerr);
        return ui.Run(tool);
    }
    TerminalUi ui(options, std::cin, std::cout, std::cerr, STDIN_FILENO, interruptFd,
                  isatty(STDOUT_FILENO) != 0);
    return tool(ui);
}
