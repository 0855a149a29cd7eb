// What the screens' tests check of help: every help a window and its controls ask for is an entry of
// the one table the demo's help file is checked against (ui/help_topics.h).
#pragma once

#include <cstdint>
#include <vector>

class DialogWindow;

// The help numbers of "Help.mes" that the window or one of its live controls carries and the table
// lacks, in list order (the window's first); empty when all are listed.
std::vector<int32_t> UnlistedHelp(DialogWindow& window);
