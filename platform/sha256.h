// SHA-256 (FIPS 180-4), fed as bytes come: what the setup tools tell their own files by is a digest
// of the bytes they wrote, taken as they write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
  public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(std::string_view bytes);
    // The digest of every byte given so far; more may be given after.
    Digest Final() const;

  private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes given
};

// The bytes as lowercase hex digits, two a byte; and whether text is count such digits.
std::string HexDigits(const uint8_t* bytes, size_t count);
bool IsHexDigits(std::string_view text, size_t count);
// count random bytes as hex digits, which no other caller is likely to be given: the system's random
// bytes, never waiting for them; where it gives none, a digest of the moment and the process.
std::string RandomHexDigits(size_t count);
