// The player set-up tool (start mode 4, command letter 'p'): the default players of
// "DefPlCfg.PCFG" become the game's players, the first of them takes what it likes in the
// all-items shop, and on the user's yes the players are written to "Players.PCFG" with the start
// place, count and starting value typed into the shop. A count or value that is not a number is
// refused with a word and the shop opens again: no typing writes the file empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class Processor;

// Runs the tool; engine errors of the readers and the shop pass on.
void PlayerSetup(Processor& processor);
// A typed decimal integer: digits with a sign before them and spaces round them, saturating at 32
// bits; none for any other text.
std::optional<int32_t> TypedNumber(std::string_view text);
// The value stored in each written record: the typed number times 10, saturating at 32 bits.
std::optional<int32_t> StartingValue(std::string_view text);
