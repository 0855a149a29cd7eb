// Which sectors of a disc a CD request plays, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cd_disc.h"

// One audio track from its start to its end (looped while loop is set); from the start of a track to
// the disc's end; on from where the last play stopped, to the disc's end; or nothing.
struct CdRequest {
    enum class Kind { Stop, Track, ToEnd, Resume };
    Kind kind = Kind::Stop;
    int track = 0;
    bool loop = false;
};

struct CdSectorRange {
    int32_t first = 0;
    int32_t end = 0;
};

struct CdPlayPlan {
    std::vector<CdSectorRange> ranges;  // audio tracks only: a data track on the way is passed over
    bool loop = false;                  // the ranges again from the first when they end
};

// tracks: a table that CheckCdTracks passed. position: the sector where the last play stopped, or -1
// when nothing has played yet (a resume then starts at the first audio track). A track that is not on
// the disc or holds data gives an empty plan and says why in problem; a resume past the last audio
// sector gives an empty plan and no problem.
CdPlayPlan PlanCdPlay(const std::vector<CdTrack>& tracks, const CdRequest& request, int32_t position,
                      std::string* problem);
