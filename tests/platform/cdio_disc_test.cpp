/*
 * Writes cue/bin disc images into a temporary folder and opens them with OpenCdioDisc. A sound
 * image must give its track table and raw sector bytes. Each damaged one must give null, with a
 * problem text naming the cause. Expected bytes are cut from DiscBin of the same DiscOf data that
 * was written, so both sides agree.
 */
#include "platform/cdio_disc.h"

#include <gtest/gtest.h>

#include "tests/support/cd_audio.h"

namespace {

// A data track, then two audio tracks. The expected table shows the second field is a length in
// sectors, so the tracks sit at [0,10), [10,25) and [25,37).
const std::vector<CdImageTrack> kDisc = {{false, 10}, {true, 15, 440}, {true, 12, 1000}};

TEST(CdioDiscTest, AnImageGivesItsTracksAndTheirSectors) {
    TempDir dir;
    std::string problem;
    const std::unique_ptr<CdDisc> disc = OpenCdioDisc(WriteCdImage(dir, "game", kDisc), &problem);
    ASSERT_NE(disc, nullptr) << problem;
    ASSERT_EQ(disc->Tracks().size(), 3u);
    // Each row holds the track number, first sector, end sector, and the audio flag as 0 or 1.
    const int expected[3][4] = {{1, 0, 10, 0}, {2, 10, 25, 1}, {3, 25, 37, 1}};
    for (size_t i = 0; i < 3; ++i) {
        const CdTrack& t = disc->Tracks()[i];
        EXPECT_EQ((std::vector<int>{t.number, t.first, t.end, t.audio}),
                  (std::vector<int>(expected[i], expected[i] + 4)));
    }
    std::string sectors(2 * kCdSectorBytes, '\0');
    // Sectors 24 and 25 are the last of track 2 and the first of track 3, so this one read crosses
    // a track boundary.
    ASSERT_TRUE(disc->Read(24, 2, reinterpret_cast<uint8_t*>(sectors.data())));
    EXPECT_EQ(sectors, DiscBin(DiscOf(kDisc)).substr(24 * kCdSectorBytes, 2 * kCdSectorBytes));
}

// Each plays nothing: the table of contents is checked before a sector is read.
TEST(CdioDiscTest, ADamagedImageOpensAsNothingAndSaysWhy) {
    const std::string bin = DiscBin(DiscOf(kDisc));
    const std::string cue = CueSheet("game.bin", DiscOf(kDisc));
    struct Case {
        const char* what;
        std::string cue;
        std::string bin;  // none written when empty
        const char* problem;
    };
    // For the cut bins: 20 sectors leave track 2, which ends at sector 25, short. Five sectors and
    // 7 bytes fall inside track 1's ten sectors.
    const Case cases[] = {
        {"the bin missing", cue, "", "cannot be opened"},
        {"a cue pointing past its bin", cue, bin.substr(0, 20 * kCdSectorBytes), "damaged: track 2"},
        {"the bin cut inside the first track", cue, bin.substr(0, 5 * kCdSectorBytes + 7),
         "damaged: track 1"},
        {"tracks backwards",
         "FILE \"game.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:20\n TRACK 02 AUDIO\n  INDEX 01 "
         "00:00:10\n",
         bin, "damaged: track 1"},
        {"a track at 99 minutes",
         "FILE \"game.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 "
         "99:59:74\n",
         bin, "damaged: track 1"},
        {"nonsense lines", std::string(40, '\x01') + "\n\xff\xfe TRACK ONE\nINDEX -1\n", bin,
         "cannot be opened"},
        {"a sheet of no tracks", std::string("\x00\xff\xfe garbage \x01\n", 15) + "TRACKS\n", bin,
         "cannot be read"},
        {"an unknown word", "FILE \"game.bin\" BINARY\n garbage line\n TRACK 01 AUDIO\n", bin,
         "cannot be opened"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so no file from an earlier case is left over.
        TempDir dir;
        dir.Write("game.cue", c.cue);
        if (!c.bin.empty()) dir.Write("game.bin", c.bin);
        std::string problem;
        // The problem text is matched as a substring found anywhere in it, not compared whole.
        EXPECT_EQ(OpenCdioDisc((dir.Absolute() / "game.cue").string(), &problem), nullptr) << c.what;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
}

}  // namespace
