/*
 * Builds a PNG file in memory from an RgbaImage. PngFile checks the size and lays each row out as
 * a filter byte followed by 4 bytes a pixel. It wraps those rows in a zlib stream of stored blocks
 * with an Adler-32 trailer, then frames the header, the data and the end as chunks, each closed by
 * its CRC-32. The helpers only append to strings, so the bytes come out in the order of the calls.
 */
#include "tools/content/png_writer.h"

#include <algorithm>
#include <array>

#include "foundation/exceptions.h"

namespace {

// The largest stored deflate block.
constexpr size_t kStoredBlock = 65535;

uint32_t Crc32(const std::string& bytes) {
    // Built on the first call and kept: each entry is the CRC remainder of one byte value, so the
    // loop below takes a whole byte per step.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char b : bytes) crc = table[(crc ^ static_cast<uint8_t>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (char c : bytes) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void BigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFF));
}

// A chunk: its length, its type and data, and the CRC of both.
void Chunk(std::string& out, const char* type, const std::string& data) {
    BigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    BigEndian(out, Crc32(typed));
}

// The zlib stream of raw: stored blocks, the last one marked.
std::string Stored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        // Example: 80200 raw bytes give a block of 65535 and a last one of 14665; an empty raw
        // would still get one empty last block.
        const size_t size = std::min(kStoredBlock, raw.size() - at);
        const bool last = at + size == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(size & 0xFF));
        out.push_back(static_cast<char>(size >> 8));
        // The length's one's complement follows the length; for size 300 the four bytes are 2C 01
        // D3 FE.
        out.push_back(static_cast<char>(~size & 0xFF));
        out.push_back(static_cast<char>(~size >> 8 & 0xFF));
        out.append(raw, at, size);
        at += size;
    } while (at < raw.size());
    BigEndian(out, Adler32(raw));
    return out;
}

}  // namespace

std::string PngFile(const RgbaImage& image) {
    // The product is taken in size_t, so a large width times height does not wrap around in 32
    // bits.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        ThrowFatal("A %ux%u picture of %zu pixels is no PNG", image.width, image.height, image.pixels.size());
    std::string header;
    BigEndian(header, image.width);
    BigEndian(header, image.height);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits a channel, RGBA, no interlace
    // Each row: filter 0 (none), then its pixels.
    std::string raw;
    for (uint32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < image.width; ++x)
            BigEndian(raw, image.pixels[static_cast<size_t>(y) * image.width + x]);
    }
    std::string png = "\x89PNG\r\n\x1A\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", "");
    return png;
}
