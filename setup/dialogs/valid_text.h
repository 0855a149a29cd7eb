// Texts handed to the toolkit must be valid UTF-8: a path of the system's or a game text may not
// be. Every text a dialog shows passes here.
#pragma once

#include <string>
#include <string_view>

// The text with every byte that does not belong to a valid UTF-8 sequence, and every NUL, replaced
// by U+FFFD.
std::string ValidUtf8(std::string_view text);
