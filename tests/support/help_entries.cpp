/*
 * Collects the help numbers that a dialog window and its controls carry but the help topics table
 * lacks. Only entries whose help file is kHelpFile are checked. The window goes first, then the
 * controls by index, skipping empty slots.
 */
#include "tests/support/help_entries.h"

#include <algorithm>
#include <string_view>

#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/help_topics.h"

namespace {

// An entry naming another help file is ignored. An unlisted number is added once for each carrier,
// so a number shared by the window and a control appears twice.
void CheckListed(std::string_view file, int32_t number, std::vector<int32_t>& unlisted) {
    if (file != kHelpFile) return;
    if (std::find(kHelpTopics.begin(), kHelpTopics.end(), number) == kHelpTopics.end())
        unlisted.push_back(number);
}

}  // namespace

std::vector<int32_t> UnlistedHelp(DialogWindow& window) {
    std::vector<int32_t> unlisted;
    CheckListed(window.HelpText().View(), window.HelpNumber(), unlisted);
    for (uint32_t i = 0; i < window.ControlCount(); ++i)
        if (ControlObject* control = window.ControlAt(i))
            CheckListed(control->HelpText(), control->HelpNumber(), unlisted);
    return unlisted;
}
