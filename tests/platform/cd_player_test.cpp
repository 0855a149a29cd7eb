// The CD player over a disc made in the test, whose every frame says where it is: left the sector
// number, right the frame's place in its sector. The test is the mixer.
#include "platform/cd_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Track 1 data [0,10), 2 audio [10,30), 3 audio [30,34).
const std::vector<CdTrack> kTracks = {{1, 0, 10, false}, {2, 10, 30, true}, {3, 30, 34, true}};

struct Drive {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;     // reads wait while held
    bool reading = false;  // a read waits now
    int32_t badSector = -1;
    bool present = true;
    int opens = 0;
    std::vector<std::string> notices;
};

class FakeDisc final : public CdDisc {
  public:
    explicit FakeDisc(Drive& drive) : drive_(drive) {}
    const std::vector<CdTrack>& Tracks() const override { return kTracks; }
    bool Read(int32_t first, int count, uint8_t* out) override {
        std::unique_lock lock(drive_.mutex);
        drive_.reading = true;
        drive_.changed.notify_all();
        drive_.changed.wait(lock, [&] { return !drive_.held; });
        drive_.reading = false;
        if (drive_.badSector >= first && drive_.badSector < first + count) return false;
        for (int f = 0; f < count * kCdSectorFrames; ++f) {
            const int sector = first + f / kCdSectorFrames;
            const int place = f % kCdSectorFrames;
            out[4 * f] = static_cast<uint8_t>(sector);
            out[4 * f + 1] = static_cast<uint8_t>(sector >> 8);
            out[4 * f + 2] = static_cast<uint8_t>(place);
            out[4 * f + 3] = static_cast<uint8_t>(place >> 8);
        }
        return true;
    }

  private:
    Drive& drive_;
};

class CdPlayerTest : public ::testing::Test {
  protected:
    CdPlayerTest()
        : player("game.cue", [this](std::string* problem) -> std::unique_ptr<CdDisc> {
              std::lock_guard lock(drive.mutex);
              ++drive.opens;
              drive.changed.notify_all();
              if (drive.present) return std::make_unique<FakeDisc>(drive);
              *problem = "there is no disc in it";
              return nullptr;
          }) {
        player.SetNoticeSink([this](const std::string& line) {
            std::lock_guard lock(drive.mutex);
            drive.notices.push_back(line);
            drive.changed.notify_all();
        });
    }

    // Waits (at most 20 s, as the reader may be slow on a loaded machine) until the condition holds.
    template <class Condition>
    void WaitUntil(Condition condition) {
        std::unique_lock lock(drive.mutex);
        ASSERT_TRUE(drive.changed.wait_for(lock, 20s, condition));
    }
    // The mixer ticks meanwhile without taking anything, as the audio thread does: what an earlier
    // request left in the ring is skipped then.
    void WaitForBuffered(int sectors) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (player.BufferedSectors() < sectors && std::chrono::steady_clock::now() < deadline) {
            player.MixInto(nullptr, 0, 2, kCdRate, 100);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GE(player.BufferedSectors(), sectors);
    }
    // The frames out, as (left, right) pairs.
    std::vector<std::pair<int, int>> Mix(size_t frames, int rate = kCdRate, int channels = 2,
                                         int volume = 100) {
        std::vector<int16_t> out(frames * static_cast<size_t>(channels), 0);
        player.MixInto(out.data(), frames, channels, rate, volume);
        std::vector<std::pair<int, int>> pairs;
        for (size_t f = 0; f < frames; ++f)
            pairs.emplace_back(out[f * channels], channels > 1 ? out[f * channels + 1] : -1);
        return pairs;
    }
    static std::vector<std::pair<int, int>> Sectors(int first, int end) {
        std::vector<std::pair<int, int>> pairs;
        for (int s = first; s < end; ++s)
            for (int f = 0; f < kCdSectorFrames; ++f) pairs.emplace_back(s, f);
        return pairs;
    }

    Drive drive;
    CdPlayer player;
};

TEST_F(CdPlayerTest, APlayToTheEndPassesTheDataTrackAndResumeGoesOnWhereItStopped) {
    player.PlayTrack(3, false);  // replaced before a frame of it is heard: nothing of it remains
    player.PlayToEnd(2);
    WaitForBuffered(3);
    auto heard = Sectors(10, 13);
    heard.resize(2 * kCdSectorFrames + 100);
    EXPECT_EQ(Mix(heard.size()), heard);
    // Silent at once, though the ring still holds what comes next.
    player.Stop();
    EXPECT_EQ(Mix(10), (std::vector<std::pair<int, int>>(10, {0, 0})));
    // On from the start of the sector half heard, through track 3, then silence.
    player.Resume();
    WaitForBuffered(34 - 12);
    auto rest = Sectors(12, 34);
    rest.resize(rest.size() + 5, {0, 0});
    EXPECT_EQ(Mix(rest.size()), rest);
}

TEST_F(CdPlayerTest, TheOutputsRateAndChannelsApplyAndItsSumSaturates) {
    player.PlayTrack(2, true);
    WaitForBuffered(1);
    const auto half = Mix(4, kCdRate / 2);  // every other frame of the disc
    EXPECT_EQ(half, (std::vector<std::pair<int, int>>{{10, 0}, {10, 2}, {10, 4}, {10, 6}}));
    const auto mono = Mix(2, kCdRate, 1);  // the two channels' mean
    EXPECT_EQ(mono, (std::vector<std::pair<int, int>>{{(10 + 8) / 2, -1}, {(10 + 9) / 2, -1}}));
    std::vector<int16_t> loud = {32760, -32760};
    player.MixInto(loud.data(), 1, 2, kCdRate, 100);
    EXPECT_EQ(loud, (std::vector<int16_t>{32767, -32760 + 10}));
}

// With no disc every request does nothing and says so once, and once more after a disc came and went.
TEST_F(CdPlayerTest, AMissingDiscIsSaidOnce) {
    for (int present : {0, 0, 0, 1, 0, 0}) {
        int opens = 0;
        {
            std::lock_guard lock(drive.mutex);
            drive.present = present != 0;
            opens = drive.opens;
        }
        player.Resume();
        WaitUntil([&] { return drive.opens == opens + 1; });
    }
    const std::string said =
        "CD audio: \"game.cue\" cannot be played: there is no disc in it; CD requests do nothing";
    EXPECT_EQ(drive.notices, (std::vector<std::string>{said, said}));
}

// A drive that takes its time to read, or to give up on a sector, is silence; nothing that asks for the
// CD or mixes it waits for it.
TEST_F(CdPlayerTest, ASlowOrFailingDriveIsSilenceAndStallsNothing) {
    drive.held = true;
    player.PlayTrack(2, false);
    WaitUntil([&] { return drive.reading; });
    std::vector<int16_t> out(2 * 4096, 0);
    player.MixInto(out.data(), 4096, 2, kCdRate, 100);
    EXPECT_EQ(out, std::vector<int16_t>(2 * 4096, 0));
    player.PlayTrack(3, true);
    player.Stop();
    player.PlayToEnd(2);
    {
        std::lock_guard lock(drive.mutex);
        drive.held = false;
        drive.badSector = 12;  // in the first read
        drive.changed.notify_all();
    }
    auto heard = Sectors(10, 10 + CdPlayer::kReadSectors);
    std::fill(heard.begin(), heard.end(), std::pair{0, 0});
    const auto after = Sectors(10 + CdPlayer::kReadSectors, 30);
    heard.insert(heard.end(), after.begin(), after.end());
    WaitForBuffered(20);
    EXPECT_EQ(Mix(heard.size()), heard);
    std::lock_guard lock(drive.mutex);
    EXPECT_EQ(
        drive.notices,
        (std::vector<std::string>{"CD audio: \"game.cue\" sector 10 cannot be read: silence in its place"}));
}

// A track played once sounds to its end, not into the next, then silence.
TEST_F(CdPlayerTest, EndLeavesNoReaderAndAPlayStartsOneAgain) {
    player.PlayTrack(2, true);
    WaitForBuffered(CdPlayer::kRingSectors);  // the reader waits for room
    EXPECT_TRUE(player.ReaderRunning());
    player.End();
    EXPECT_FALSE(player.ReaderRunning());
    EXPECT_EQ(player.BufferedSectors(), 0);
    player.PlayTrack(2, false);
    WaitForBuffered(20);
    auto heard = Sectors(10, 30);
    heard.resize(heard.size() + 5, {0, 0});
    EXPECT_EQ(Mix(heard.size()), heard);
}

// A scene's end lets go of a reader stuck in a slow read without waiting for it; the next play's
// reader waits for it on its own thread, so the ring has one writer and the play sounds as asked.
TEST_F(CdPlayerTest, LetGoWaitsForNoReadAndTheNextPlayFollowsTheOldReader) {
    drive.held = true;
    player.PlayTrack(2, true);
    WaitUntil([&] { return drive.reading; });
    player.LetGo();  // returns with the read still held
    EXPECT_FALSE(player.ReaderRunning());
    player.PlayTrack(3, false);
    EXPECT_EQ(player.BufferedSectors(), 0);
    {
        std::lock_guard lock(drive.mutex);
        drive.held = false;
        drive.changed.notify_all();
    }
    WaitForBuffered(4);
    EXPECT_EQ(Mix(kCdSectorFrames), Sectors(30, 31));
}

// What each request plays of kTracks, and what it says when it plays nothing.
TEST(CdPlayPlanTest, EachRequestPlaysItsSectorsOrSaysWhyNot) {
    using Kind = CdRequest::Kind;
    struct Case {
        CdRequest request;
        int32_t position;
        std::vector<std::pair<int32_t, int32_t>> ranges;
        bool loop;
        std::string problem;
    };
    const Case cases[] = {
        {{Kind::Track, 2, true}, -1, {{10, 30}}, true, ""},
        {{Kind::Track, 3, false}, 12, {{30, 34}}, false, ""},
        {{Kind::ToEnd, 2, false}, -1, {{10, 30}, {30, 34}}, false, ""},
        {{Kind::ToEnd, 3, true}, -1, {{30, 34}}, false, ""},  // to the end never loops
        {{Kind::Resume, 0, false}, -1, {{10, 30}, {30, 34}}, false, ""},
        {{Kind::Resume, 0, false}, 5, {{10, 30}, {30, 34}}, false, ""},  // a data track is passed over
        {{Kind::Resume, 0, false}, 31, {{31, 34}}, false, ""},
        {{Kind::Resume, 0, false}, 34, {}, false, ""},
        {{Kind::Stop, 2, true}, 12, {}, false, ""},
        {{Kind::Track, 1, true}, -1, {}, false, "track 1 is a data track"},
        {{Kind::ToEnd, 1, false}, -1, {}, false, "track 1 is a data track"},
        {{Kind::Track, 4, false}, -1, {}, false, "track 4 is not on the disc (tracks 1 to 3)"},
        {{Kind::ToEnd, 0, false}, -1, {}, false, "track 0 is not on the disc (tracks 1 to 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.request.kind) << " " << c.request.track << " at " << c.position);
        std::string problem;
        const CdPlayPlan plan = PlanCdPlay(kTracks, c.request, c.position, &problem);
        std::vector<std::pair<int32_t, int32_t>> ranges;
        for (const CdSectorRange& r : plan.ranges) ranges.emplace_back(r.first, r.end);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(plan.loop, c.loop);
        EXPECT_EQ(problem, c.problem);
    }
    std::string problem;
    EXPECT_TRUE(PlanCdPlay({}, {Kind::Track, 1, false}, -1, &problem).ranges.empty());
}

}  // namespace
