// CD audio tests: BIN/CUE images of data tracks and steady tones, and what the audio output sounds
// like, read back from SDL's disk audio driver.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/content/cd_image.h"

struct CdImageTrack {
    bool audio = true;
    int sectors = 0;
    double frequency = 0;  // of an audio track's tone, the same in both channels
};

// The tracks' sectors: an audio track's tone at amplitude 8000.
std::vector<DiscTrack> DiscOf(const std::vector<CdImageTrack>& tracks);
// Writes name.cue and name.bin (libcdio finds the bin by the cue's name) into dir; gives the cue's
// absolute path.
std::string WriteCdImage(const TempDir& dir, const std::string& name,
                         const std::vector<CdImageTrack>& tracks);

struct ToneReading {
    double rms = 0;        // of the left channel
    double frequency = 0;  // from the left channel's zero crossings, over the part they span
};
// frames: interleaved stereo at rate.
ToneReading ReadTone(std::span<const int16_t> frames, int rate);
// A tone of about that frequency, loud enough to be heard / as good as nothing.
bool IsTone(const ToneReading& reading, double frequency);
bool IsSilent(const ToneReading& reading);
int CountTone(const std::vector<ToneReading>& readings, double frequency);
// Windows that hold the tone as a disc's track does: a steady tone over kTrackWindows windows or
// more in a row, where music may hold it in a single window. The windows of such runs are counted.
constexpr size_t kTrackWindows = 4;
int CountTrackTone(const std::vector<ToneReading>& readings, double frequency);

// The file that SDL's disk audio driver writes (16-bit stereo at 44100 Hz), read as it grows, in
// windows of kWindowFrames (23 ms).
class DiskOutput {
  public:
    static constexpr size_t kWindowFrames = 1024;

    explicit DiskOutput(std::string path) : path_(std::move(path)) {}
    // The next windows, seconds of output, as the driver writes them; fewer when it stops writing
    // for 30 s.
    std::vector<ToneReading> Listen(double seconds);
    // From the first window that holds the tone, at most 10 s of output ahead, for seconds; empty
    // when the tone does not come.
    std::vector<ToneReading> ListenFrom(double frequency, double seconds);
    // Passes over what is written by now and what may be mixed already but not written yet (the
    // mixer's buffer and the driver's file buffer): what comes after was mixed after this call.
    void SkipToNow();

  private:
    bool Next(ToneReading* reading);

    std::string path_;
    uint64_t offset_ = 0;
};
