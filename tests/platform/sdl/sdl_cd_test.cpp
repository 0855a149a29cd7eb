// CD audio through the SDL backend, heard in the file that SDL's disk audio driver writes, from an
// image the test writes: a data track, then a tone of 440 Hz and one of 1000 Hz, 0.3 s each. The
// driver runs at about four times real time. What a play sounds, frame by frame, is the player's test;
// the script's and the window's requests, looped and stopped, are the sound system's SDL test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/cdio_disc.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/support/cd_audio.h"
#include "tests/support/scoped_environment.h"

namespace {

constexpr double kLow = 440;
constexpr double kHigh = 1000;
constexpr int kTrackSectors = 23;

bool AllSilent(const std::vector<ToneReading>& readings) {
    return !readings.empty() &&
           std::all_of(readings.begin(), readings.end(), [](const ToneReading& r) { return IsSilent(r); });
}

class SdlCdTest : public ::testing::Test {
  protected:
    SdlCdTest()
        : cue(WriteCdImage(dir, "game",
                           {{false, 10}, {true, kTrackSectors, kLow}, {true, kTrackSectors, kHigh}})),
          environment({{"SDL_AUDIODRIVER", "disk"},
                       {"SDL_DISKAUDIOFILE", (dir.Absolute() / "out.raw").string()},
                       {"SDL_DISKAUDIODELAY", "10"},
                       {kCdVariable, cue}}),
          output((dir.Absolute() / "out.raw").string()) {}

    void SetUp() override {
        audio.SetNoticeSink([this](const std::string& line) {
            std::lock_guard lock(mutex);
            notices.push_back(line);
        });
        ASSERT_TRUE(audio.Init());
    }

    TempDir dir;
    std::string cue;
    ScopedEnvironment environment;
    DiskOutput output;
    std::mutex mutex;
    std::vector<std::string> notices;
    SdlAudio audio;
};

TEST_F(SdlCdTest, TheDataTrackAndTracksPastTheDiscStaySilentAndAreLogged) {
    audio.PlayCD(1, true);
    audio.PlayCD(4, true);
    audio.PlayCDFrom(9);
    output.SkipToNow();
    EXPECT_TRUE(AllSilent(output.Listen(0.4)));
    // Requests replace one another before the reader gets to them: the last one is said at least.
    std::lock_guard lock(mutex);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(),
              "CD audio: \"" + cue + "\" track 9 is not on the disc (tracks 1 to 3): it plays nothing");
}

TEST_F(SdlCdTest, TheMasterVolumeApplies) {
    const auto loudness = [](const std::vector<ToneReading>& heard) {
        double sum = 0;
        int count = 0;
        for (const ToneReading& r : heard) {
            if (!IsTone(r, kHigh)) continue;
            sum += r.rms;
            ++count;
        }
        return count > 0 ? sum / count : 0.0;
    };
    audio.PlayCD(3, true);
    const double full = loudness(output.ListenFrom(kHigh, 0.2));
    EXPECT_NEAR(full, 8000 / std::sqrt(2.0), 200);
    audio.SetVolume(25);
    output.SkipToNow();
    EXPECT_NEAR(loudness(output.Listen(0.2)) / full, 0.25, 0.02);
    audio.SetVolume(0);
    output.SkipToNow();
    EXPECT_TRUE(AllSilent(output.Listen(0.2)));
}

}  // namespace
