#include "platform/cd_player.h"

#include <algorithm>
#include <limits>

namespace {

float SampleAt(const uint8_t* bytes) {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8)));
}

int16_t AddSaturated(int16_t to, float value) {
    const float sum = static_cast<float>(to) + value;
    return static_cast<int16_t>(std::clamp(sum, static_cast<float>(std::numeric_limits<int16_t>::min()),
                                           static_cast<float>(std::numeric_limits<int16_t>::max())));
}

}  // namespace

CdPlayer::CdPlayer(std::string discName, Opener open)
    : discName_(std::move(discName)), open_(std::move(open)) {}

CdPlayer::~CdPlayer() {
    End();
}

void CdPlayer::SetNoticeSink(NoticeSink sink) {
    std::lock_guard lock(controlMutex_);
    notice_ = std::move(sink);
}

void CdPlayer::PlayTrack(int track, bool loop) {
    Ask({CdRequest::Kind::Track, track, loop});
}

void CdPlayer::PlayToEnd(int track) {
    Ask({CdRequest::Kind::ToEnd, track, false});
}

void CdPlayer::Resume() {
    Ask({CdRequest::Kind::Resume, 0, false});
}

void CdPlayer::Stop() {
    Ask({CdRequest::Kind::Stop, 0, false});
}

void CdPlayer::Ask(CdRequest request) {
    {
        std::lock_guard lock(controlMutex_);
        // The mixer falls silent here, before the reader has even seen the request.
        wanted_.fetch_add(1, std::memory_order_acq_rel);
        pending_ = request;
        // A stop needs no reader: with none there is nothing to stop.
        if (!reader_.joinable() && request.kind != CdRequest::Kind::Stop) {
            // The reader let go of last may still be in a read into the ring: the new one waits
            // for it first, on its own thread, so that only one ever writes the ring.
            reader_ =
                std::jthread([this, previous = std::move(retired_)](const std::stop_token& stop) mutable {
                    if (previous.joinable()) previous.join();
                    ReaderBody(stop);
                });
        }
    }
    wake_.fetch_add(1);
    wake_.notify_all();
}

std::jthread CdPlayer::RetireReaderLocked() {
    wanted_.fetch_add(1, std::memory_order_acq_rel);
    pending_.reset();
    std::jthread reader = std::move(reader_);
    reader.request_stop();
    wake_.fetch_add(1);
    wake_.notify_all();
    return reader;
}

void CdPlayer::LetGo() {
    std::lock_guard lock(controlMutex_);
    std::jthread reader = RetireReaderLocked();
    // With no play since the last let-go, reader is empty and the earlier one stays retired.
    if (reader.joinable()) retired_ = std::move(reader);
}

void CdPlayer::End() {
    std::jthread reader, retired;
    {
        std::lock_guard lock(controlMutex_);
        reader = RetireReaderLocked();
        retired = std::move(retired_);
    }
    // The newest first: it joins any older one it took over.
    if (reader.joinable()) reader.join();
    if (retired.joinable()) retired.join();
}

bool CdPlayer::ReaderRunning() const {
    std::lock_guard lock(controlMutex_);
    return reader_.joinable();
}

int CdPlayer::BufferedSectors() const {
    if (wanted_.load(std::memory_order_acquire) != serving_.load(std::memory_order_acquire)) return 0;
    const uint64_t head = head_.load(std::memory_order_acquire);
    const uint64_t tail = std::max(tail_.load(std::memory_order_acquire), sessionStart_.load());
    return head > tail ? static_cast<int>(head - tail) : 0;
}

void CdPlayer::Tell(const std::string& line) {
    NoticeSink sink;
    {
        std::lock_guard lock(controlMutex_);
        sink = notice_;
    }
    if (sink) sink("CD audio: \"" + discName_ + "\" " + line);
}

void CdPlayer::ReaderBody(const std::stop_token& stop) {
    for (;;) {
        // Read before the checks, so that a request or an end after them wakes the wait below.
        const uint32_t seen = wake_.load();
        if (stop.stop_requested()) return;
        std::optional<CdRequest> request;
        uint32_t session = 0;
        {
            std::lock_guard lock(controlMutex_);
            request.swap(pending_);
            session = wanted_.load();
        }
        if (request)
            Serve(*request, session);
        else
            wake_.wait(seen);
    }
}

void CdPlayer::Serve(const CdRequest& request, uint32_t session) {
    // What the ring holds from here on is this session's; the mixer skips the rest.
    sessionStart_.store(head_.load(std::memory_order_relaxed));
    serving_.store(session, std::memory_order_release);
    if (request.kind == CdRequest::Kind::Stop) return;

    std::string problem;
    const std::unique_ptr<CdDisc> disc = open_(&problem);
    if (!disc) {
        // Said once: a game asks again and again, and the log should not fill with it.
        if (problem != lastOpenProblem_) Tell("cannot be played: " + problem + "; CD requests do nothing");
        lastOpenProblem_ = problem;
        return;
    }
    lastOpenProblem_.clear();
    // A request or a let-go that came while the drive took its time to open has its own reader.
    if (wanted_.load(std::memory_order_acquire) != session) return;
    const CdPlayPlan plan = PlanCdPlay(disc->Tracks(), request, heard_.load(), &problem);
    if (!problem.empty()) Tell(problem + ": it plays nothing");
    if (!plan.ranges.empty()) Stream(*disc, plan, session);
}

void CdPlayer::Stream(CdDisc& disc, const CdPlayPlan& plan, uint32_t session) {
    heard_.store(plan.ranges.front().first);
    uint64_t head = head_.load(std::memory_order_relaxed);
    bool toldFailure = false;
    do {
        for (const CdSectorRange& range : plan.ranges) {
            for (int32_t sector = range.first; sector < range.end;) {
                const int room = WaitForRoom(session);
                if (room == 0) return;
                const auto slot = static_cast<int>(head % kRingSectors);
                const int count = std::min({room, kReadSectors, range.end - sector, kRingSectors - slot});
                uint8_t* into = ring_.data() + static_cast<size_t>(slot) * kCdSectorBytes;
                const bool read = disc.Read(sector, count, into);
                // A request made while the drive took its time has its own reads.
                if (wanted_.load(std::memory_order_acquire) != session) return;
                if (!read) {
                    // A scratch or a drive that gives up: the music goes on after it.
                    std::fill(into, into + static_cast<size_t>(count) * kCdSectorBytes, uint8_t{0});
                    if (!toldFailure)
                        Tell("sector " + std::to_string(sector) + " cannot be read: silence in its place");
                    toldFailure = true;
                }
                for (int i = 0; i < count; ++i) ringSector_[static_cast<size_t>(slot + i)] = sector + i;
                head += static_cast<uint64_t>(count);
                head_.store(head, std::memory_order_release);
                sector += count;
            }
        }
    } while (plan.loop);
}

int CdPlayer::WaitForRoom(uint32_t session) {
    for (;;) {
        const uint32_t seen = wake_.load();
        if (wanted_.load(std::memory_order_acquire) != session) return 0;
        const uint64_t used = head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire);
        if (used < static_cast<uint64_t>(kRingSectors)) return kRingSectors - static_cast<int>(used);
        wake_.wait(seen);
    }
}

bool CdPlayer::TakeFrame(uint64_t& tail, uint64_t head, float* frame) {
    if (tail == head) return false;
    const auto slot = static_cast<size_t>(tail % kRingSectors);
    const uint8_t* bytes = ring_.data() + slot * kCdSectorBytes + static_cast<size_t>(frameInSector_) * 4;
    frame[0] = SampleAt(bytes);
    frame[1] = SampleAt(bytes + 2);
    if (++frameInSector_ == kCdSectorFrames) {
        frameInSector_ = 0;
        heard_.store(ringSector_[slot] + 1, std::memory_order_relaxed);
        ++tail;
    }
    return true;
}

bool CdPlayer::Advance(uint64_t& tail, uint64_t head) {
    while (phase_ >= 1.0) {
        if (haveNext_) {
            previous_[0] = next_[0];
            previous_[1] = next_[1];
            haveNext_ = false;
        } else if (!TakeFrame(tail, head, previous_)) {
            return false;
        }
        phase_ -= 1.0;
    }
    // The frame after is needed only between two: at the disc's own rate never.
    if (phase_ > 0 && !haveNext_) {
        if (!TakeFrame(tail, head, next_)) return false;
        haveNext_ = true;
    }
    return true;
}

void CdPlayer::MixInto(int16_t* out, size_t frames, int channels, int rate, int volume) {
    const uint32_t serving = serving_.load(std::memory_order_acquire);
    if (wanted_.load(std::memory_order_acquire) != serving || channels <= 0 || rate <= 0) return;
    const uint64_t before = tail_.load(std::memory_order_relaxed);
    uint64_t tail = before;
    if (mixSession_ != serving) {
        mixSession_ = serving;
        tail = std::max(tail, sessionStart_.load());
        frameInSector_ = 0;
        phase_ = 1.0;  // the first frame is taken before the first one out
        haveNext_ = false;
    }
    const uint64_t head = head_.load(std::memory_order_acquire);
    // Linear steps between the disc's frames when the output runs at another rate.
    const double step = static_cast<double>(kCdRate) / rate;
    const float gain = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
    const auto width = static_cast<size_t>(channels);
    for (size_t f = 0; f < frames && Advance(tail, head); ++f) {
        const auto at = static_cast<float>(phase_);
        const float left = (previous_[0] + (next_[0] - previous_[0]) * at) * gain;
        const float right = (previous_[1] + (next_[1] - previous_[1]) * at) * gain;
        int16_t* frame = out + f * width;
        if (width == 1) {
            frame[0] = AddSaturated(frame[0], (left + right) / 2);
        } else {
            // Front left and right; further channels keep what the mixer put there.
            frame[0] = AddSaturated(frame[0], left);
            frame[1] = AddSaturated(frame[1], right);
        }
        phase_ += step;
    }
    tail_.store(tail, std::memory_order_release);
    if (tail != before) {
        wake_.fetch_add(1);
        wake_.notify_one();
    }
}
