/*
 * Builds CD images in memory: raw data and audio sectors for tracks, a cue sheet, and a bin that
 * joins the tracks. The cue gives each track the start that is the sum of the earlier tracks'
 * sector counts, so it and the bin must take the same track order.
 */
#include "tools/content/cd_image.h"

#include <cstdio>

#include "platform/cd_disc.h"
#include "tools/content/block_writer.h"

namespace {

// Sector addresses as minutes, seconds and frames: "mm:ss:ff" in a cue sheet, binary-coded decimal
// in a data sector's header, where they count from the disc's start two seconds before sector 0.
struct Msf {
    int minute, second, frame;
};

// Splits a sector count into minutes, seconds and frames; sector = (minute * 60 + second) *
// kCdSectorsPerSecond + frame.
Msf MsfOf(int32_t sector) {
    return {sector / kCdSectorsPerSecond / 60, sector / kCdSectorsPerSecond % 60,
            sector % kCdSectorsPerSecond};
}

char Bcd(int value) {
    // Puts tens in the high nibble and units in the low one (42 becomes 0x42), so values must lie
    // in 0..99.
    return static_cast<char>(value / 10 << 4 | value % 10);
}

}  // namespace

std::string DataSectors(int32_t first, int count) {
    // Header addresses count from two seconds before sector 0, so sector 0 is stamped 00:02:00.
    constexpr int32_t kLeadIn = 2 * kCdSectorsPerSecond;
    std::string sectors;
    for (int32_t sector = first; sector < first + count; ++sector) {
        const Msf at = MsfOf(sector + kLeadIn);
        // The sync pattern is one zero byte, ten 0xFF bytes and one zero byte. Then come three BCD
        // address bytes and mode 1, and zero padding to kCdSectorBytes.
        std::string raw = std::string(1, '\0') + std::string(10, '\xFF') + std::string(1, '\0');
        raw += std::string{Bcd(at.minute), Bcd(at.second), Bcd(at.frame), '\x01'};
        raw.resize(kCdSectorBytes, '\0');
        sectors += raw;
    }
    return sectors;
}

std::string AudioSectors(const std::vector<int16_t>& samples) {
    std::string sectors;
    for (int16_t sample : samples) {
        const std::string bytes = LeU16(static_cast<uint16_t>(sample));
        // Writes each mono sample twice, as left and right, giving four bytes a frame.
        sectors += bytes + bytes;
    }
    const size_t partial = sectors.size() % kCdSectorBytes;
    // An empty sample list stays empty, with no padding sector.
    if (partial != 0) sectors.append(kCdSectorBytes - partial, '\0');
    return sectors;
}

std::string CueSheet(const std::string& binName, const std::vector<DiscTrack>& tracks) {
    std::string cue = "FILE \"" + binName + "\" BINARY\n";
    // Cue times count from the bin's first sector, with no two-second offset. The division below
    // drops any partial trailing sector.
    int32_t at = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Msf start = MsfOf(at);
        char lines[96];
        std::snprintf(lines, sizeof lines, "  TRACK %02zu %s\n    INDEX 01 %02d:%02d:%02d\n", i + 1,
                      tracks[i].audio ? "AUDIO" : "MODE1/2352", start.minute, start.second, start.frame);
        cue += lines;
        at += static_cast<int32_t>(tracks[i].sectors.size() / kCdSectorBytes);
    }
    return cue;
}

std::string DiscBin(const std::vector<DiscTrack>& tracks) {
    std::string bin;
    for (const DiscTrack& t : tracks) bin += t.sectors;
    return bin;
}

std::vector<FdEntry> DiscImageFiles(const std::string& name, const std::vector<DiscTrack>& tracks) {
    return {{name + ".cue", CueSheet(name + ".bin", tracks)}, {name + ".bin", DiscBin(tracks)}};
}
