#include <gtest/gtest.h>

#include <cstdlib>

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
// (13 windows of output) each, after a data track.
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

    runner.stack.Push(3);  // the track below the loop flag
    runner.stack.Push(1);
    CallNative(*system, 6);
    EXPECT_GE(CountTone(output.ListenFrom(1000, 0.6), 1000), 20);  // on past the track's end
    CallNative(*system, 7);
    output.SkipToNow();
    EXPECT_EQ(CountTone(output.Listen(0.2), 1000), 0);

    MainWndProc(audio, kPlayCdTrack, 0, 2);
    const std::vector<ToneReading> heard = output.ListenFrom(440, 0.8);
    EXPECT_GE(CountTone(heard, 440), 11);
    EXPECT_GE(CountTone(heard, 1000), 11);
    MainWndProc(audio, kStopCd, 0, 0);
}

}  // namespace
