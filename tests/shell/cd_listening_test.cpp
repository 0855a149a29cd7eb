// How the CD play tells a disc's track in what the game sounds: a track is a tone held window after
// window; the flights' music holds such a tone, louder than the disc ever is, in a single window now
// and then, which is no track.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/support/cd_audio.h"

namespace {

struct Stretch {
    size_t windows;
    double frequency;  // 0: silence
    double amplitude;
};

// The windows of 23 ms a listener reads from stereo output of these stretches, one after another.
std::vector<ToneReading> Hear(const std::vector<Stretch>& stretches) {
    constexpr int kRate = 44100;
    std::vector<ToneReading> readings;
    size_t at = 0;
    for (const Stretch& stretch : stretches) {
        for (size_t w = 0; w < stretch.windows; ++w) {
            std::vector<int16_t> frames(2 * DiskOutput::kWindowFrames);
            for (size_t f = 0; f < DiskOutput::kWindowFrames; ++f, ++at) {
                const double t = static_cast<double>(at) / kRate;
                frames[2 * f] = frames[2 * f + 1] = static_cast<int16_t>(
                    std::lround(stretch.amplitude * std::sin(2 * std::numbers::pi * stretch.frequency * t)));
            }
            readings.push_back(ReadTone(frames, kRate));
        }
    }
    return readings;
}

}  // namespace

TEST(CdListening, ATrackIsAToneHeldOverWindowsInARow) {
    constexpr double kTrack = 880, kDisc = 8000, kLoud = 20000;
    const Stretch music = {20, 440, 12000};
    const size_t run = kTrackWindows;
    struct Case {
        const char* what;
        std::vector<Stretch> stretches;
        int toneWindows;   // windows that hold the track's tone
        int trackWindows;  // of those, the ones heard as the track
    } const cases[] = {
        {"three seconds of the track", {{130, kTrack, kDisc}}, 130, 130},
        {"the track after silence, to the end", {{5, 0, 0}, {40, kTrack, kDisc}}, 40, 40},
        {"a lone loud window in the music", {music, {1, kTrack, kLoud}, music}, 1, 0},
        {"such windows every second",
         {music, {1, kTrack, kLoud}, music, music, {1, kTrack, kLoud}, music, {1, kTrack, kLoud}},
         3,
         0},
        {"one window fewer than a run", {music, {run - 1, kTrack, kDisc}, music}, int(run) - 1, 0},
        {"a run", {music, {run, kTrack, kDisc}, music}, int(run), int(run)},
        {"the track broken by a lone window of music",
         {{50, kTrack, kDisc}, {1, 440, kDisc}, {50, kTrack, kDisc}},
         100,
         100},
    };
    for (const Case& c : cases) {
        const std::vector<ToneReading> heard = Hear(c.stretches);
        EXPECT_EQ(CountTone(heard, kTrack), c.toneWindows) << c.what;
        EXPECT_EQ(CountTrackTone(heard, kTrack), c.trackWindows) << c.what;
        EXPECT_EQ(CountTrackTone(heard, 660), 0) << c.what;
    }
}
