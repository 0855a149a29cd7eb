// CD audio's cost, over a disc image of one minute of music: the mixer's side per callback of 2048
// frames (at the disc's own rate and at 48000 Hz), and the reader with the mixer, as CPU time per
// second of music.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "platform/cd_player.h"
#include "platform/cdio_disc.h"
#include "tests/support/cd_audio.h"

namespace {

constexpr size_t kCallbackFrames = 2048;

const std::string& Image() {
    static const TempDir dir;
    static const std::string cue = WriteCdImage(dir, "bench", {{true, 60 * kCdSectorsPerSecond, 440}});
    return cue;
}

CdPlayer MakePlayer() {
    const std::string cue = Image();
    return CdPlayer(cue, [cue](std::string* problem) { return OpenCdioDisc(cue, problem); });
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Waits (sleeping, at most 50 ms: the end of the music holds less) until the ring holds a callback.
void WaitForCallback(const CdPlayer& player) {
    for (int i = 0; i < 250 && player.BufferedSectors() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void BM_MixerCallback(benchmark::State& state) {
    CdPlayer player(MakePlayer());
    player.PlayTrack(1, true);
    std::vector<int16_t> out(2 * kCallbackFrames);
    for (auto _ : state) {
        state.PauseTiming();
        WaitForCallback(player);
        state.ResumeTiming();
        player.MixInto(out.data(), kCallbackFrames, 2, static_cast<int>(state.range(0)), 80);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCallbackFrames),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerCallback)->Arg(kCdRate)->Arg(48000);

// Reader and mixer together: the whole minute, from its request to its last frame.
void BM_ReaderAndMixerPerSecondOfMusic(benchmark::State& state) {
    std::vector<int16_t> out(2 * kCallbackFrames);
    double cpu = 0;
    for (auto _ : state) {
        CdPlayer player(MakePlayer());
        const double before = ProcessCpuSeconds();
        player.PlayTrack(1, false);
        for (size_t frames = 0; frames < 60u * kCdRate; frames += kCallbackFrames) {
            WaitForCallback(player);
            player.MixInto(out.data(), kCallbackFrames, 2, kCdRate, 80);
        }
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_music_s"] = 1000 * cpu / (60.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ReaderAndMixerPerSecondOfMusic)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
