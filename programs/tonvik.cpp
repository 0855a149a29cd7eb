// The language selector. Run it in the game folder: it lists "Language.lng" and writes the choice
// into "Language.LCFG".

#include <iostream>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "platform/process_settings.h"
#include "setup/command_line.h"
#include "setup/dialogs/front_end.h"
#include "setup/interrupt_watch.h"
#include "setup/language_selector.h"

namespace {

const char* const kUsage =
    "usage: Tonvik [--lang N] [--yes] [--text]\n"
    "Chooses the language of Vondrel in the working folder. Asks in a dialog where a\n"
    "display can be opened, else on the terminal.\n"
    "  --lang N   the language numbered N in Language.lng\n"
    "  --yes      take the default: the language set, else the first name the list\n"
    "             shows, in sorted order (on the terminal)\n"
    "  --text     ask on the terminal, even where a display can be opened\n"
    "Exits with 0 once Language.LCFG is written, 1 when it was not (not chosen,\n"
    "interrupted with Ctrl-C, failed), 2 for a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
    InstallProcessSettings();
    const ParsedOptions parsed =
        ParseSetupOptions(std::vector<std::string>(argv + 1, argv + argc), {"lang", "yes", "text"});
    if (auto status = EndsAtOptions(parsed, "Tonvik", kUsage)) return *status;
    try {
        // Ctrl-C at the question leaves it unanswered, and the language stays as it was.
        InterruptWatch& interrupts = ProgramInterruptWatch();
        return RunWithFrontEnd(DialogSet::LanguageSelector, parsed.options, interrupts.Fd(),
                               [](SetupUi& ui) { return RunLanguageSelector(ui); });
    } catch (const DExep& e) {
        std::cerr << "Tonvik: " << e.message.Text() << "\n";
        return 1;
    }
}
