// The demo game's sound: a short piece of music composed here as a four-channel tracker module
// (the "M.K." module format: 31 sample slots, patterns of 64 rows), played in the flights; the leaving ship's
// sound as an encoded stream; the effects as wave samples; and a CD of its own, whose music plays
// in the star systems.
#pragma once

#include <string>
#include <vector>

#include "tools/content/fd_writer.h"

// The module's bytes.
std::string DemoMusicModule();
// Every sound entry and "Sound.subs".
std::vector<FdEntry> DemoSounds();

// What the flights play.
constexpr const char* kDemoFlightMusic = "Music\\Flight.mod";

// The CD: a data track of kDemoCdDataSeconds, then an audio track for each tone (Hz), of
// kDemoCdTrackSeconds each. The star-system windows play kDemoSystemCdTrack, looped.
constexpr const char* kDemoCdName = "DemoCD";
constexpr int kDemoCdDataSeconds = 1;
constexpr int kDemoCdTrackSeconds = 3;
constexpr double kDemoCdTones[] = {660, 880};
constexpr int kDemoSystemCdTrack = 2;
// "<kDemoCdName>.cue" and its bin, written beside the archive.
std::vector<FdEntry> DemoCdFiles();
