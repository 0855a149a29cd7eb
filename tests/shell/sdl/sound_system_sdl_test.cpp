#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "foundation/byte_order.h"
#include "foundation/config_blocks.h"
#include "platform/cdio_disc.h"
#include "platform/sdl/sdl_audio.h"
#include "script/class_manager.h"
#include "shell/sound_system.h"
#include "shell/window_procedure.h"
#include "tests/shell/sound_fixtures.h"
#include "tests/support/cd_audio.h"
#include "tests/support/scoped_environment.h"

namespace {

TEST(SoundSystemSdl, PlaysAndStopsAWaveSample) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudio audio;
    SoundSettingsBlock settings;
    StoreU16(settings.Header() + 12, 1);
    TestRunner runner;
    SoundSystem system(&settings, &runner, audio);
    system.Init();
    ASSERT_TRUE(system.Initialised());
    system.SetVolume(5);

    auto record = RecordOf(WaveFile());
    int32_t handle = -1;
    // Looped playbacks do not end by themselves, so what the sound thread started can be seen.
    for (int i = 0; i < Audio::kMaxSamplePlaybacks; ++i) handle = system.PostPlayLooped(record.get());
    ASSERT_GT(handle, 0);
    EXPECT_EQ(record->Type(), AudioKind::Sample);
    system.StopThread();
    EXPECT_FALSE(audio.PlayLooped(static_cast<AudioHandle>(handle)));  // all five are busy

    system.Stop(handle);
    EXPECT_TRUE(audio.PlayLooped(static_cast<AudioHandle>(handle)));
    system.StopAll();
    record.reset();
}

// The script's CD play (method 6) and the window's play request reach the disc through the real
// output, here SDL's disk audio driver, and are heard: a tone of 440 Hz and one of 1000 Hz, 0.3 s
// (13 windows of output) each, after a data track. The data track and tracks past the disc are
// silence, the game's volume setting applies, and a stop, or a stop of all sound, is silence.
// (What a play sounds, frame by frame, is the CD player's test.)
TEST(SoundSystemSdl, TheScriptsAndTheWindowsCdRequestsPlayTheDisc) {
    TempDir dir;
    const std::string out = (dir.Absolute() / "out.raw").string();
    const std::string cue = WriteCdImage(dir, "game", {{false, 10}, {true, 23, 440}, {true, 23, 1000}});
    ScopedEnvironment environment({{"SDL_AUDIODRIVER", "disk"},
                                   {"SDL_DISKAUDIOFILE", out},
                                   {"SDL_DISKAUDIODELAY", "10"},
                                   {kCdVariable, cue}});
    DiskOutput output(out);
    SdlAudio audio;
    SoundSettingsBlock settings;
    StoreU16(settings.Header() + 12, 1);
    TestRunner runner;
    ClassManager manager(&runner, 26, nullptr);
    auto* system = new SoundSystem(&settings, &runner, audio);
    manager.Register(system, false);
    system->Init();
    ASSERT_TRUE(system->Initialised());

    const auto silent = [](const std::vector<ToneReading>& readings) {
        return !readings.empty() && std::all_of(readings.begin(), readings.end(), IsSilent);
    };
    runner.stack.Push(3);  // the track below the loop flag
    runner.stack.Push(1);
    CallNative(*system, 6);
    EXPECT_GE(CountTone(output.ListenFrom(1000, 0.6), 1000), 20);  // on past the track's end
    CallNative(*system, 7);
    output.SkipToNow();
    EXPECT_TRUE(silent(output.Listen(0.2)));

    MainWndProc(audio, kPlayCdTrack, 0, 2);
    const std::vector<ToneReading> heard = output.ListenFrom(440, 0.8);
    EXPECT_GE(CountTone(heard, 440), 11);
    EXPECT_GE(CountTone(heard, 1000), 11);
    MainWndProc(audio, kStopCd, 0, 0);

    // What the sound system's sink would log.
    std::mutex mutex;
    std::vector<std::string> notices;
    audio.SetNoticeSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        notices.push_back(line);
    });
    audio.PlayCD(1, true);
    audio.PlayCD(4, true);
    audio.PlayCDFrom(9);
    output.SkipToNow();
    EXPECT_TRUE(silent(output.Listen(0.4)));
    {
        // Requests replace one another before the reader gets to them: the last one is said at least.
        std::lock_guard lock(mutex);
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.back(),
                  "CD audio: \"" + cue + "\" track 9 is not on the disc (tracks 1 to 3): it plays nothing");
    }

    const auto loudness = [](const std::vector<ToneReading>& readings) {
        double sum = 0;
        int count = 0;
        for (const ToneReading& r : readings) {
            if (!IsTone(r, 1000)) continue;
            sum += r.rms;
            ++count;
        }
        return count > 0 ? sum / count : 0.0;
    };
    audio.PlayCD(3, true);
    const double full = loudness(output.ListenFrom(1000, 0.2));
    EXPECT_NEAR(full, 8000 / std::sqrt(2.0), 200);
    // The game's volume setting, as the sound system hands it on.
    system->SetVolume(3);
    output.SkipToNow();
    EXPECT_NEAR(loudness(output.Listen(0.2)) / full, 0.3, 0.02);
    system->SetVolume(0);
    output.SkipToNow();
    EXPECT_TRUE(silent(output.Listen(0.2)));

    // A scene's stop of all sound silences the CD too.
    system->SetVolume(10);
    EXPECT_GE(CountTone(output.ListenFrom(1000, 0.2), 1000), 1);
    system->StopAll();
    output.SkipToNow();
    EXPECT_TRUE(silent(output.Listen(0.2)));
}

}  // namespace
