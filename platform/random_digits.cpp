/*
 * Writes bytes as lowercase hex and makes random hex strings. RandomHexDigits takes bytes from
 * getrandom without blocking. When the system gives fewer than asked, it fills the rest from a
 * splitmix64 stream seeded by Unrepeated. Both paths end in HexDigits.
 */
#include "platform/random_digits.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

namespace {

// splitmix64's step: every bit of the state reaches every bit of what it gives.
uint64_t Mixed(uint64_t& state) {
    uint64_t x = state += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// A state no other process, nor another call of this one, starts from.
uint64_t Unrepeated() {
    // An atomic counter, so concurrent calls in one process still seed differently.
    static std::atomic<uint64_t> calls{0};
    const auto count = [](auto moment) { return static_cast<uint64_t>(moment.time_since_epoch().count()); };
    return count(std::chrono::system_clock::now()) ^ (count(std::chrono::steady_clock::now()) << 21) ^
           (static_cast<uint64_t>(getpid()) << 40) ^ (calls.fetch_add(1) * 0xd1b54a32d192ed03u);
}

}  // namespace

std::string HexDigits(const uint8_t* bytes, size_t count) {
    std::string hex;
    hex.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        // High nibble first: byte 0xa7 gives "a7".
        hex.push_back("0123456789abcdef"[bytes[i] >> 4]);
        hex.push_back("0123456789abcdef"[bytes[i] & 15]);
    }
    return hex;
}

bool IsHexDigits(std::string_view text, size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string RandomHexDigits(size_t count) {
    std::vector<uint8_t> bits(count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = getrandom(bits.data() + got, count - got, GRND_NONBLOCK);
        // A call interrupted by a signal is retried. Any other failure, or a return of 0, stops
        // the loop and the mixer fills the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // The state is seeded only when bytes are missing.
    uint64_t state = got < count ? Unrepeated() : 0, word = 0;
    for (size_t i = got; i < count; ++i, word >>= 8) {
        // Each 64-bit word yields eight bytes, low byte first. With got = 3 and count = 12, new
        // words are drawn at i = 3 and i = 11.
        if ((i - got) % 8 == 0) word = Mixed(state);
        bits[i] = static_cast<uint8_t>(word);
    }
    return HexDigits(bits.data(), count);
}
