/*
 * Checks a disc's table of contents track by track and returns the first fault it finds as text,
 * or an empty string when there is none.
 */
#include "platform/cd_disc.h"

std::string CheckCdTracks(const std::vector<CdTrack>& tracks, int32_t discEnd) {
    if (tracks.empty()) return "no tracks";
    if (tracks.size() > static_cast<size_t>(kCdMostTracks)) return "more than 99 tracks";
    if (discEnd <= 0 || discEnd > kCdMostSectors) return "a disc end of sector " + std::to_string(discEnd);
    for (size_t i = 0; i < tracks.size(); ++i) {
        const CdTrack& t = tracks[i];
        const std::string name = "track " + std::to_string(t.number);
        if (t.number < 1 || t.number > kCdMostTracks || (i > 0 && t.number != tracks[i - 1].number + 1))
            return name + " out of sequence";
        // Each track may end where the next starts at the latest: track 1 ending at 1200 fails
        // when track 2 starts at 1000.
        const int32_t limit = i + 1 < tracks.size() ? tracks[i + 1].first : discEnd;
        if (t.first < 0 || t.first >= t.end || t.end > limit || t.end > discEnd)
            return name + " at sectors " + std::to_string(t.first) + " to " + std::to_string(t.end) +
                   ", past the next track or the disc's end (" + std::to_string(discEnd) + ")";
    }
    return "";
}
