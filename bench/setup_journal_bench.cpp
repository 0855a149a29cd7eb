// Settling the journal an earlier setup left, as the next setup or uninstall does it: a run that had
// not recorded its install undone, one that had finished. The journals hold 300,000 and 2,000,000
// steps of files written (short names, so that 2,000,000 fit the 16 MiB the tools take). Prints the
// steps settled per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless_install_store.h"
#include "platform/install_store.h"
#include "setup/drive_identity.h"
#include "setup/install_room.h"
#include "setup/setup_words.h"

namespace {

namespace fs = std::filesystem;

// A home of its own, removed with the object.
class ScratchHome {
  public:
    ScratchHome() {
        char path[] = "/tmp/setup_journal_bench.XXXXXX";
        if (mkdtemp(path) == nullptr) std::abort();
        home_ = path;
    }
    ~ScratchHome() {
        std::error_code error;
        fs::remove_all(home_, error);
    }
    const std::string& Path() const { return home_; }

  private:
    std::string home_;
};

// The journal of a run into home/Games/Vondrel/ that wrote steps files, recorded or not; the folder
// holds a file of each name the steps give.
void LeaveJournal(const std::string& home, int64_t steps, bool committed) {
    const std::string folder = home + "/Games/Vondrel/";
    fs::create_directories(folder);
    fs::create_directories(home + "/.config/Dorn/Vondrel");
    const std::string names = "abcdefghijklmnopqrstuvwxyz";
    for (char name : names) std::ofstream(folder + name) << name;
    std::string text = "Vondrel setup journal 1\nfolder\t" + folder + "\nlist\tnone\n";
    text.reserve(static_cast<size_t>(steps) * 8 + 200);
    for (int64_t i = 0; i < steps; ++i)
        text += std::string("wrote\t") + names[static_cast<size_t>(i % 26)] + "\n";
    if (committed) text += "record\tnone\ncommitted\n";
    std::ofstream(home + "/.config/Dorn/Vondrel/setup.journal", std::ios::binary) << text;
}

void Settle(benchmark::State& state, bool committed) {
    const int64_t steps = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        ScratchHome scratch;
        const std::string home = scratch.Path();
        LeaveJournal(home, steps, committed);
        IniInstallStore store(home + "/.config");
        state.ResumeTiming();
        {
            HeadlessDesktop desktop;
            const SystemDrives drives;
            InstallRoom::Opening opening =
                InstallRoom::Open(store.Folder(), store, Words(), home, desktop, drives);
            const auto report = opening.room->SettleEarlierRun();
            if (!report || report->failed)
                state.SkipWithError(report ? report->text.c_str() : "nothing settled");
        }
    }
    state.counters["steps/s"] = benchmark::Counter(
        static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_UndoUnrecordedRun(benchmark::State& state) {
    Settle(state, false);
}
void BM_FinishRecordedRun(benchmark::State& state) {
    Settle(state, true);
}

BENCHMARK(BM_UndoUnrecordedRun)
    ->Arg(300000)
    ->Arg(2000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FinishRecordedRun)
    ->Arg(300000)
    ->Arg(2000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
