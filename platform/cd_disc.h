// An audio CD as the CD player sees it: the table of its tracks, and raw sectors read from it. A
// disc is a drive or an image; tests make their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Red Book audio: a sector holds 1/75 s of 16-bit little-endian stereo at 44100 Hz.
inline constexpr int kCdSectorBytes = 2352;
inline constexpr int kCdSectorFrames = kCdSectorBytes / 4;
inline constexpr int kCdRate = 44100;
inline constexpr int kCdSectorsPerSecond = 75;
// The highest sector a disc of 100 minutes holds: no table of contents reaches past it.
inline constexpr int32_t kCdMostSectors = 100 * 60 * kCdSectorsPerSecond;
inline constexpr int kCdMostTracks = 99;

// Sectors [first, end) of one track, numbered from the start of the disc's program area.
struct CdTrack {
    int number = 0;
    int32_t first = 0;
    int32_t end = 0;
    bool audio = false;
};

class CdDisc {
  public:
    virtual ~CdDisc() = default;
    // Ascending by number and by sector, none empty, none overlapping the next (CheckCdTracks
    // passed them).
    virtual const std::vector<CdTrack>& Tracks() const = 0;
    // Reads count sectors from first on into out (count * kCdSectorBytes bytes); false when the
    // disc cannot give them.
    virtual bool Read(int32_t first, int count, uint8_t* out) = 0;
};

// What is wrong with a table of contents read from a disc whose sectors end at discEnd, or "" when
// nothing is: at most kCdMostTracks tracks, numbers 1 to 99 rising by one, sectors rising, each
// track non-empty and ending where the next starts at the latest, the last by the disc's end.
std::string CheckCdTracks(const std::vector<CdTrack>& tracks, int32_t discEnd);
