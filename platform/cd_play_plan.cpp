/*
 * Turns a CD request into sector ranges to play: a stop or empty table gives none, a resume
 * continues from the last position, and a track request plays that track alone or all audio tracks
 * from its start.
 */
#include "platform/cd_play_plan.h"

#include <algorithm>

namespace {

// The audio tracks that end after sector from, the first cut to start there.
std::vector<CdSectorRange> AudioFrom(const std::vector<CdTrack>& tracks, int32_t from) {
    std::vector<CdSectorRange> ranges;
    for (const CdTrack& t : tracks) {
        // The track holding from is cut to start there: a track 1000 to 2000 with from 1500 gives
        // 1500 to 2000.
        if (t.audio && t.end > from) ranges.push_back({std::max(t.first, from), t.end});
    }
    return ranges;
}

}  // namespace

CdPlayPlan PlanCdPlay(const std::vector<CdTrack>& tracks, const CdRequest& request, int32_t position,
                      std::string* problem) {
    CdPlayPlan plan;
    if (request.kind == CdRequest::Kind::Stop || tracks.empty()) return plan;
    if (request.kind == CdRequest::Kind::Resume) {
        // A position of -1, before any play, becomes 0: the resume then starts at the first audio
        // track.
        plan.ranges = AudioFrom(tracks, std::max(position, 0));
        return plan;
    }
    const auto found = std::find_if(tracks.begin(), tracks.end(),
                                    [&](const CdTrack& t) { return t.number == request.track; });
    if (found == tracks.end()) {
        *problem = "track " + std::to_string(request.track) + " is not on the disc (tracks " +
                   std::to_string(tracks.front().number) + " to " + std::to_string(tracks.back().number) +
                   ")";
        return plan;
    }
    if (!found->audio) {
        *problem = "track " + std::to_string(request.track) + " is a data track";
        return plan;
    }
    if (request.kind == CdRequest::Kind::Track) {
        plan.ranges.push_back({found->first, found->end});
        plan.loop = request.loop;
    } else {
        plan.ranges = AudioFrom(tracks, found->first);
    }
    return plan;
}
