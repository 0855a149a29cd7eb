// Hex digits: of bytes, and random ones, which the writer's temporary names and a setup run's id
// are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The bytes as lowercase hex digits, two a byte; and whether text is count such digits.
std::string HexDigits(const uint8_t* bytes, size_t count);
bool IsHexDigits(std::string_view text, size_t count);
// count random bytes as hex digits, which no other caller is likely to be given: the system's random
// bytes, never waiting for them; where it gives none, the moment, the process and the call, mixed.
std::string RandomHexDigits(size_t count);
