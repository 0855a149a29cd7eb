// Listens to what the game sounds through SDL's disk audio driver, from now on, and says which of the
// demo CD's tracks it hears, for the plays that check the game's CD music:
//     listen_demo_cd OUTPUT_FILE SECONDS
// prints "windows N silent S system A other B single C": of the N windows of 23 ms, S are silent, A
// hold the tone of the track the star systems play and B the tone of another track of the disc, each
// in a run of windows as a track sounds (the flights' music holds such a tone in a window now and
// then); C windows hold one of those tones outside such a run. Fewer windows when the driver stops
// writing for 30 s.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/cd_audio.h"
#include "tools/content/demo_sound.h"

int main(int argc, char** argv) {
    const double seconds = argc == 3 ? std::atof(argv[2]) : 0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE SECONDS\n", argv[0]);
        return 2;
    }
    DiskOutput output(argv[1]);
    output.SkipToNow();
    const std::vector<ToneReading> heard = output.Listen(seconds);
    int silent = 0, system = 0, other = 0, single = 0;
    for (const ToneReading& reading : heard) silent += IsSilent(reading) ? 1 : 0;
    for (size_t i = 0; i < std::size(kDemoCdTones); ++i) {
        const int track = CountTrackTone(heard, kDemoCdTones[i]);
        single += CountTone(heard, kDemoCdTones[i]) - track;
        // The first tone is the second track's: the data track comes first.
        (static_cast<int>(i) + 2 == kDemoSystemCdTrack ? system : other) += track;
    }
    std::printf("windows %zu silent %d system %d other %d single %d\n", heard.size(), silent, system, other,
                single);
    return 0;
}
