/*
 * Computes SHA-256 in steps. Update cuts the input into 64-byte blocks: whole aligned blocks go
 * straight to Block, which mixes each one into state_, and partial blocks wait in buffer_. Final
 * pads a copy of the object, so more bytes may still be given afterwards. The file also has
 * helpers that write and check lowercase hex, and a random hex maker that falls back to hashing
 * the clocks and process id.
 */
#include "platform/sha256.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// These are the 64 round constants the standard fixes; one is added in each round of Block.
constexpr uint32_t kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Rotates right. n must lie in 1..31, because a shift by 32 is undefined; every call here uses 2
// to 25.
constexpr uint32_t Rotate(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
}

void Sha256::Block(const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        // Words are read big-endian, so bytes 01 02 03 04 give 0x01020304.
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
               uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
    }
    // Extends the 16 words into the 64-word schedule, with one word for each round.
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4], f = state_[5],
             g = state_[6], h = state_[7];
    // All sums wrap modulo 2^32 through uint32_t, as the algorithm requires.
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 =
            h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
        const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const uint32_t results[8] = {a, b, c, d, e, f, g, h};
    // The block's result is added into the running state instead of replacing it, which chains
    // each block onto the ones before.
    for (int i = 0; i < 8; ++i) state_[i] += results[i];
}

void Sha256::Update(std::string_view bytes) {
    // The count includes bytes still waiting in the buffer; Final writes it out as the message
    // length.
    length_ += bytes.size();
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t left = bytes.size();
    while (left != 0) {
        // Example: with 10 bytes buffered and 100 given, 54 complete the buffer and it is hashed;
        // the remaining 46 are fewer than a block, so they are buffered.
        const size_t take = std::min(left, buffer_.size() - buffered_);
        // Whole blocks are taken where they lie; only a block's start or end waits in the buffer.
        if (buffered_ == 0 && take == buffer_.size()) {
            Block(in);
        } else {
            std::memcpy(buffer_.data() + buffered_, in, take);
            buffered_ += take;
            if (buffered_ == buffer_.size()) {
                Block(buffer_.data());
                buffered_ = 0;
            }
        }
        in += take;
        left -= take;
    }
}

Sha256::Digest Sha256::Final() const {
    // Padding goes into a copy, so this object's buffer and length stay as they were for later
    // Updates.
    Sha256 last = *this;
    // A one bit, zeros up to 8 bytes short of a block's end, then the length in bits, big-endian.
    const uint64_t bits = length_ * 8;
    uint8_t padding[72] = {0x80};
    // Example: with 55 bytes buffered, 1 padding byte and 8 length bytes fill the block exactly.
    // With 56 buffered there is no room for the length, so 64 padding bytes plus 8 spill into a
    // second block, which is why padding holds 72 bytes.
    const size_t zeros = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i)
        padding[zeros + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    last.Update({reinterpret_cast<const char*>(padding), zeros + 8});
    Digest digest;
    for (size_t i = 0; i < 32; ++i)
        digest[i] = static_cast<uint8_t>(last.state_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::string HexDigits(const uint8_t* bytes, size_t count) {
    std::string hex;
    hex.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        // The high nibble comes first, so byte 0xA7 gives "a7".
        hex.push_back("0123456789abcdef"[bytes[i] >> 4]);
        hex.push_back("0123456789abcdef"[bytes[i] & 15]);
    }
    return hex;
}

bool IsHexDigits(std::string_view text, size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) {
               // Only lowercase digits pass, which matches what HexDigits writes.
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string RandomHexDigits(size_t count) {
    std::vector<uint8_t> bits(count);
    size_t got = 0;
    while (got < count) {
        // With GRND_NONBLOCK the call fails instead of waiting while the system has no random
        // bytes ready. An interrupted call is retried; any other failure or a zero result stops
        // the loop.
        const ssize_t n = getrandom(bits.data() + got, count - got, GRND_NONBLOCK);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // Fills only the bytes the system did not give, 32 per digest. Adding the offset at makes each
    // digest's input differ even when the clocks have not moved. Example: with count 40 and no
    // system bytes, the first pass takes 32 and the second takes 8.
    for (size_t at = 0; got < count; at += sizeof(Sha256::Digest)) {
        Sha256 sha;
        sha.Update(std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + ":" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ":" +
                   std::to_string(getpid()) + ":" + std::to_string(at));
        const Sha256::Digest digest = sha.Final();
        const size_t take = std::min(count - got, digest.size());
        std::copy(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(take),
                  bits.begin() + static_cast<std::ptrdiff_t>(got));
        got += take;
    }
    // The result is twice count digits long.
    return HexDigits(bits.data(), count);
}
