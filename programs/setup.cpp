// The installer. Run it in the folder that holds "data.fd", "Language.lng" and the licence text, or
// start it from there: it installs the game for the current user.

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
#include "setup/installer.h"
#include "setup/interrupt_watch.h"
#include "setup/setup_words.h"

namespace {

// Handed to EndsAtOptions together with the program's name.
const char* const kUsage =
    "usage: setup [--lang N] [--dir PATH] [--accept-license] [--yes] [--text]\n"
    "Installs Vondrel from data.fd in the working folder, or else beside setup. Asks\n"
    "in dialogs where a display can be opened, else on the terminal.\n"
    "  --lang N           the language numbered N in Language.lng (default: the first\n"
    "                     name the list shows, in sorted order)\n"
    "  --dir PATH         install into PATH (default: $XDG_DATA_HOME/Vondrel; ~ is $HOME)\n"
    "  --accept-license   accept the licence without showing it\n"
    "  --yes              ask nothing, on the terminal: take the defaults and accept\n"
    "                     the licence, but never replace files of yours in the folder\n"
    "                     nor forget an install that cannot be reached (setup then\n"
    "                     ends with 1 and installs nothing)\n"
    "  --text             ask on the terminal, even where a display can be opened\n"
    "Exits with 0 once the game is installed, 1 when it was not (refused, cancelled,\n"
    "interrupted with Ctrl-C, another setup or uninstall running, failed), 2 for a\n"
    "wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
    InstallProcessSettings();
    // argv + 1 skips the program's own name; only the five listed option names are accepted.
    const ParsedOptions parsed = ParseSetupOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                   {"lang", "dir", "accept-license", "yes", "text"});
    // When the options alone decide the outcome, main returns that status before any folder is
    // looked up.
    if (auto status = EndsAtOptions(parsed, "setup", kUsage)) return *status;
    const std::string dataHome = DataHome();
    // With no data folder there is nowhere to install, so setup ends with 1 before any dialog
    // opens.
    if (dataHome.empty()) {
        std::cerr << "setup: no home folder is known (set HOME)\n";
        return 1;
    }
    try {
        // Ctrl-C while the archive is extracted rolls the install back before the program ends.
        InterruptWatch& interrupts = ProgramInterruptWatch();
        return RunWithFrontEnd(DialogSet::Setup, parsed.options, interrupts.Fd(), [&](SetupUi& ui) {
            // When no data folder is found beside the running program, the error is shown in the
            // chosen language, or in language 1 when none was given, and setup ends with 1.
            if (!EnterDataFolder(RunningProgram())) {
                const Words words(parsed.options.language.value_or(1));
                ui.SetLanguage(words.Language());
                ui.ShowError(words.Say(Text::ErrorCaption), words.Say(Text::NoDataFile));
                ui.Tell(words.Say(Text::SetupCaption), words.Say(Text::NotInstalled));
                return 1;
            }
            IniInstallStore store(ConfigHome());
            XdgDesktop desktop(dataHome + "/applications");
            const SystemDrives drives;
            // The game goes into dataHome + "/Vondrel", and desktop entries go under dataHome +
            // "/applications".
            SetupServices services{ui,           store,         desktop, drives, dataHome + "/Vondrel",
                                   HomeFolder(), store.Folder()};
            return RunSetup(services);
        });
    } catch (const DExep& e) {
        std::cerr << "setup: " << e.message.Text() << "\n";
        return 1;
    }
}
