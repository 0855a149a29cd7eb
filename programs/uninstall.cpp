// The uninstaller: removes the install of the current user that the installer recorded.

#include <iostream>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "platform/desktop.h"
#include "platform/install_store.h"
#include "platform/process_settings.h"
#include "platform/xdg_paths.h"
#include "setup/command_line.h"
#include "setup/data_folder.h"
#include "setup/dialogs/front_end.h"
#include "setup/drive_identity.h"
#include "setup/interrupt_watch.h"
#include "setup/uninstaller.h"

namespace {

const char* const kUsage =
    "usage: uninstall [--yes] [--text]\n"
    "Removes the install of Vondrel in its own folder, else the one the installer\n"
    "recorded; one left alone by an uninstall that did not finish removes itself.\n"
    "Asks in dialogs where a display can be opened, else on the terminal.\n"
    "  --yes    answer the question with yes, on the terminal\n"
    "  --text   ask on the terminal, even where a display can be opened\n"
    "Exits with 0 once the game is removed, 1 when it was not (not confirmed,\n"
    "interrupted with Ctrl-C, another setup or uninstall running, failed), 2 for a\n"
    "wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
    InstallProcessSettings();
    const ParsedOptions parsed =
        ParseSetupOptions(std::vector<std::string>(argv + 1, argv + argc), {"yes", "text"});
    if (auto status = EndsAtOptions(parsed, "uninstall", kUsage)) return *status;
    try {
        // Ctrl-C at the question leaves it unanswered, and nothing is removed.
        InterruptWatch& interrupts = ProgramInterruptWatch();
        return RunWithFrontEnd(DialogSet::Uninstall, parsed.options, interrupts.Fd(), [&](SetupUi& ui) {
            IniInstallStore store(ConfigHome());
            // Desktop entries are looked for under DataHome() + "/applications", as setup wrote
            // them.
            XdgDesktop desktop(DataHome() + "/applications");
            const SystemDrives drives;
            // The uninstaller belongs to the install in the folder of its own file.
            const std::string program = RunningProgram();
            UninstallServices services{ui,
                                       store,
                                       desktop,
                                       drives,
                                       HomeFolder(),
                                       store.Folder(),
                                       program.substr(0, program.rfind('/') + 1)};
            return RunUninstall(services);
        });
    } catch (const DExep& e) {
        // A DExep from any step ends the run with 1, and its message goes to standard error.
        std::cerr << "uninstall: " << e.message.Text() << "\n";
        return 1;
    }
}
