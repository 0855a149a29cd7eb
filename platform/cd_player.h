// CD audio for a mixer. A reader thread of the player's own opens the disc for each play and reads
// its sectors ahead into a ring of kRingSectors; the mixer's side only copies out of the ring and
// never waits, neither for the reader nor for the drive: what is not read yet is silence. Requests
// never wait either: a drive that is slow to open or to read is heard as silence, and the next
// request replaces what it was asked.
//
// The ring is single-producer (the reader), single-consumer (the mixer). Each request starts a new
// session number; the mixer plays only the data of the session that was asked last, and skips what
// the ring still holds of earlier ones.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/cd_disc.h"
#include "platform/cd_play_plan.h"

class CdPlayer {
  public:
    // Opens the disc, or gives null and says why in problem. Called on the reader thread only.
    using Opener = std::function<std::unique_ptr<CdDisc>(std::string* problem)>;
    // Takes one line for the log; called on the reader thread.
    using NoticeSink = std::function<void(const std::string& line)>;

    // Two seconds: what a drive may take to spin up or to retry a sector before the mixer runs dry.
    static constexpr int kRingSectors = 2 * kCdSectorsPerSecond;
    // Sectors per read (0.1 s): a new request is served, and End returns, after at most one read.
    static constexpr int kReadSectors = 8;

    // discName: how log lines name the disc (an image's path, or the drive).
    CdPlayer(std::string discName, Opener open);
    ~CdPlayer();
    CdPlayer(const CdPlayer&) = delete;
    CdPlayer& operator=(const CdPlayer&) = delete;

    void SetNoticeSink(NoticeSink sink);

    // Each replaces what plays or was asked before, and returns at once.
    void PlayTrack(int track, bool loop);
    void PlayToEnd(int track);
    void Resume();
    // Silent at once; the reader lets go of the disc after its read in flight.
    void Stop();
    // Stops and ends the reader without waiting for it: a read in flight (a drive spinning up, a
    // scratch retried) finishes on the reader's own time and the reader then ends. The next play
    // starts a new reader, which waits for the old one on its own thread before it reads.
    void LetGo();
    // Stops and joins every reader, waiting for a read in flight.
    void End();

    // The mixer's side, on one thread: adds what the ring holds to out (frames of 16-bit samples,
    // channels interleaved) at rate, scaled by volume (0 to 100), saturating. Adds nothing when the
    // ring is dry.
    void MixInto(int16_t* out, size_t frames, int channels, int rate, int volume);

    // Sectors read ahead of the mixer for the current request.
    int BufferedSectors() const;
    // Whether the reader thread exists.
    bool ReaderRunning() const;

  private:
    void Ask(CdRequest request);
    void ReaderBody(const std::stop_token& stop);
    void Serve(const CdRequest& request, uint32_t session);
    void Stream(CdDisc& disc, const CdPlayPlan& plan, uint32_t session);
    // Waits until the ring has room or the session is no longer wanted; gives the room (0 then).
    int WaitForRoom(uint32_t session);
    void Tell(const std::string& line);
    // Takes the ring's next frame into frame; false when the ring is dry.
    bool TakeFrame(uint64_t& tail, uint64_t head, float* frame);
    // Brings previous_ to the frame at the output's place, and next_ to the one after it when the
    // place lies between two; false when the ring is dry.
    bool Advance(uint64_t& tail, uint64_t head);

    const std::string discName_;
    const Opener open_;

    // Takes reader_ out, asking it to stop; under controlMutex_.
    std::jthread RetireReaderLocked();

    // Requests: the controlling threads and the reader.
    mutable std::mutex controlMutex_;
    std::optional<CdRequest> pending_;
    std::jthread reader_;
    std::jthread retired_;  // let go of and maybe still in a read; joined by the next reader or End
    NoticeSink notice_;
    std::string lastOpenProblem_;  // said once until a disc opens (reader only)

    // The ring. head_ is the reader's, tail_ the mixer's; both count sectors since the start.
    std::vector<uint8_t> ring_ = std::vector<uint8_t>(static_cast<size_t>(kRingSectors) * kCdSectorBytes);
    std::array<int32_t, kRingSectors> ringSector_{};  // the disc sector each slot holds
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};
    // The session asked last, and the one the reader serves: the mixer plays when they agree.
    std::atomic<uint32_t> wanted_{0};
    std::atomic<uint32_t> serving_{0};
    // Where the serving session's data starts in the ring; set before serving_.
    std::atomic<uint64_t> sessionStart_{0};
    // Counts every request and every sector the mixer frees: the reader sleeps on it.
    std::atomic<uint32_t> wake_{0};
    // The sector where the listener is: the next one not yet heard to its end.
    std::atomic<int32_t> heard_{-1};

    // The mixer's own.
    uint32_t mixSession_ = 0;
    int frameInSector_ = 0;
    double phase_ = 0;  // the output's place from previous_ towards next_
    float previous_[2] = {0, 0};
    float next_[2] = {0, 0};
    bool haveNext_ = false;
};
