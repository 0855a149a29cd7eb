/*
 * Simulates sound output in memory. Every public call takes mutex_, changes a table of loaded
 * objects and appends one log line through Record. Add hands out handles counting up from 1, and a
 * handle of 0 means the load was refused. PlayOnce and PlayLooped share Play, which takes the
 * caller's unique_lock so it can wait on the HoldPlays condition. The CD calls only log. Say
 * copies the notice sink under the lock and calls it after releasing it.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>

#include "platform/module_decoder.h"

namespace {

// Example: Line("Stop", 3, 1) gives "Stop 3 -> 1"; booleans arrive as 0 or 1.
std::string Line(const char* name, long long arg, long long result) {
    return std::string(name) + " " + std::to_string(arg) + " -> " + std::to_string(result);
}

}  // namespace

HeadlessAudio::HeadlessAudio(bool deviceAvailable) : deviceAvailable_(deviceAvailable) {}

bool HeadlessAudio::Init() {
    std::lock_guard lock(mutex_);
    open_ = deviceAvailable_;
    Record(std::string("Init -> ") + (open_ ? "1" : "0"));
    return open_;
}

void HeadlessAudio::Shutdown() {
    std::lock_guard lock(mutex_);
    // Every loaded object is forgotten, so old handles turn unknown and Objects reads 0;
    // lastHandle_ is kept, so new handles go on from where they were.
    entries_.clear();
    open_ = false;
    Record("Shutdown");
}

AudioHandle HeadlessAudio::Add(AudioKind kind, int maxPlaybacks) {
    // The caller holds mutex_. While the output is closed it gives 0, so every load fails before
    // Init and after Shutdown.
    if (!open_) return 0;
    do {
        // After 0x7FFFFFFF the next try is 1; the loop steps past any handle still loaded so a
        // live handle is never given twice.
        lastHandle_ = lastHandle_ >= 0x7FFFFFFF ? 1 : lastHandle_ + 1;
    } while (entries_.contains(lastHandle_));
    entries_.emplace(lastHandle_, Entry{kind, maxPlaybacks});
    return lastHandle_;
}

AudioHandle HeadlessAudio::LoadSample(std::span<const uint8_t> data, int maxPlaybacks) {
    std::lock_guard lock(mutex_);
    AudioHandle h = 0;
    // A maxPlaybacks below 1 becomes 1, so a loaded sample can play at least once.
    if (!refuseSamples_ && IsSampledSound(DetectAudioFormat(data)))
        h = Add(AudioKind::Sample, std::max(maxPlaybacks, 1));
    Record(Line("LoadSample", static_cast<long long>(data.size()), h));
    return h;
}

AudioHandle HeadlessAudio::LoadStream(std::span<const uint8_t> data) {
    std::lock_guard lock(mutex_);
    AudioHandle h = 0;
    if (IsSampledSound(DetectAudioFormat(data))) h = Add(AudioKind::Stream, 1);
    Record(Line("LoadStream", static_cast<long long>(data.size()), h));
    return h;
}

AudioHandle HeadlessAudio::LoadMusic(std::span<const uint8_t> data) {
    std::lock_guard lock(mutex_);
    AudioHandle h = 0;
    if (ModuleDecoder::Open(data)) h = Add(AudioKind::Music, 1);
    Record(Line("LoadMusic", static_cast<long long>(data.size()), h));
    return h;
}

void HeadlessAudio::Free(AudioHandle handle) {
    std::lock_guard lock(mutex_);
    entries_.erase(handle);
    Record("Free " + std::to_string(handle));
}

bool HeadlessAudio::Play(std::unique_lock<std::mutex>& lock, AudioHandle handle) {
    // The wait releases mutex_ while plays are held, so other calls go on; the handle is looked up
    // only afterwards, so a Free during the wait makes this play fail.
    playsReleased_.wait(lock, [this] { return !playsHeld_; });
    auto it = entries_.find(handle);
    if (!open_ || it == entries_.end()) return false;
    Entry& e = it->second;
    if (e.kind != AudioKind::Sample) {
        // One voice each for the stream and the module: a new one ends the one of its kind.
        for (auto& [h, other] : entries_)
            if (other.kind == e.kind) other.playbacks = 0;
        e.playbacks = 1;
        return true;
    }
    // Example: with maxPlaybacks 2, two plays succeed and a third returns false until Stop or
    // StopAll sets the count back to 0, as nothing here ever ends a playback by itself.
    if (e.playbacks >= e.maxPlaybacks) return false;
    ++e.playbacks;
    return true;
}

bool HeadlessAudio::PlayOnce(AudioHandle handle) {
    std::unique_lock lock(mutex_);
    const bool ok = Play(lock, handle);
    Record(Line("PlayOnce", handle, ok));
    return ok;
}

bool HeadlessAudio::PlayLooped(AudioHandle handle) {
    std::unique_lock lock(mutex_);
    const bool ok = Play(lock, handle);
    Record(Line("PlayLooped", handle, ok));
    return ok;
}

bool HeadlessAudio::Stop(AudioHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(handle);
    const bool known = it != entries_.end();
    // A known handle answers true even when it was not playing; an unknown one answers false and
    // changes nothing.
    if (known) it->second.playbacks = 0;
    Record(Line("Stop", handle, known));
    return known;
}

void HeadlessAudio::StopAll() {
    std::lock_guard lock(mutex_);
    for (auto& [h, e] : entries_) e.playbacks = 0;
    Record("StopAll");
}

void HeadlessAudio::SetVolume(int percent) {
    std::lock_guard lock(mutex_);
    // Stored clamped but logged as asked: SetVolume(150) logs "SetVolume 150" while Volume reads
    // 100.
    volume_ = std::clamp(percent, 0, 100);
    Record("SetVolume " + std::to_string(percent));
}

void HeadlessAudio::PlayCD(int track, bool loop) {
    std::lock_guard lock(mutex_);
    Record("PlayCD " + std::to_string(track) + " " + (loop ? "1" : "0"));
}

void HeadlessAudio::PlayCDFrom(int track) {
    std::lock_guard lock(mutex_);
    Record("PlayCDFrom " + std::to_string(track));
}

void HeadlessAudio::ResumeCD() {
    std::lock_guard lock(mutex_);
    Record("ResumeCD");
}

void HeadlessAudio::StopCD() {
    std::lock_guard lock(mutex_);
    Record("StopCD");
}

void HeadlessAudio::SetNoticeSink(NoticeSink sink) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(sink);
}

// The sink is copied under the lock and called outside it, so a sink that calls back into this
// object does not block on mutex_.
void HeadlessAudio::Say(const std::string& line) const {
    NoticeSink sink;
    {
        std::lock_guard lock(mutex_);
        sink = notice_;
    }
    if (sink) sink(line);
}

void HeadlessAudio::RefuseSamples(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseSamples_ = refuse;
}

void HeadlessAudio::HoldPlays(bool hold) {
    {
        std::lock_guard lock(mutex_);
        playsHeld_ = hold;
    }
    // Notified after the lock is released, waking every waiting play to check playsHeld_ again.
    playsReleased_.notify_all();
}

std::vector<std::string> HeadlessAudio::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void HeadlessAudio::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

bool HeadlessAudio::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

int HeadlessAudio::Volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

int HeadlessAudio::Playbacks(AudioHandle handle) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(handle);
    return it == entries_.end() ? 0 : it->second.playbacks;
}

int HeadlessAudio::Objects() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

// The caller must hold mutex_; calls_ has no lock of its own.
void HeadlessAudio::Record(std::string line) {
    calls_.push_back(std::move(line));
}
