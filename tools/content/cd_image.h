// Disc images made in code: a cue sheet and the bin it lays out, the tracks one after the other, as
// libcdio reads them in place of a CD drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/fd_writer.h"

struct DiscTrack {
    bool audio = true;
    // Whole raw sectors (kCdSectorBytes each); audio as 16-bit little-endian stereo at kCdRate.
    std::string sectors;
};

// Raw mode-1 sectors of a data track starting at sector first of the disc: sync, address and mode
// over user data of zeros. No error codes: a player reads no more of a data track than its place in
// the table of contents.
std::string DataSectors(int32_t first, int count);
// Audio sectors of 16-bit mono samples, the same in both channels; the last sector filled out with
// silence.
std::string AudioSectors(const std::vector<int16_t>& samples);
// The cue sheet that lays the tracks out in binName.
std::string CueSheet(const std::string& binName, const std::vector<DiscTrack>& tracks);
// The bin: every track's sectors in order.
std::string DiscBin(const std::vector<DiscTrack>& tracks);
// "<name>.cue" and "<name>.bin": libcdio finds the bin beside the cue under the cue's name.
std::vector<FdEntry> DiscImageFiles(const std::string& name, const std::vector<DiscTrack>& tracks);
