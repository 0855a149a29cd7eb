// The player set-up tool (start mode 4, command letter 'p'): the default players of
// "DefPlCfg.PCFG" become the game's players, the first of them takes what it likes in the
// all-items shop, and on the user's yes the players are written to "Players.PCFG" with the start
// place, count and starting value typed into the shop. A count or value that is not a number, or a
// value out of range, is refused with a word and the shop opens again: no typing writes the file
// empty, and no number is written other than the one typed. A place field left as it came, or
// emptied, keeps the default players' place.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

class Processor;

// Runs the tool; engine errors of the readers and the shop pass on. A players file that cannot be
// written is told (TellSaveFailure), and the shop opens again.
void PlayerSetup(Processor& processor);
// A typed decimal integer: digits with a sign before them and spaces round them; none for any other
// text and for a number outside 32 bits.
std::optional<int32_t> TypedNumber(std::string_view text);
// The largest starting value typed that is written: ten times it is the most money a record holds.
constexpr int32_t kMostStartingValue = INT32_MAX / 10;
// The value stored in each written record: the typed number times 10; none for a number below 0 or
// above kMostStartingValue, as no pilot starts in debt and no other number is written than the one
// typed.
std::optional<int32_t> StartingValue(std::string_view text);
