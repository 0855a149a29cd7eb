/*
 * Builds CD images for tests, with data tracks and audio tracks of steady sine tones, and judges
 * what the audio output sounds like from the file SDL's disk audio driver writes. ReadTone turns
 * one window of interleaved stereo into an RMS level and a zero-crossing frequency of the left
 * channel, and IsTone, IsSilent and the counters classify those readings. DiskOutput keeps a byte
 * offset into the growing file. Next waits until a whole window lies past that offset and reads
 * it, Listen and ListenFrom call Next in turn, and SkipToNow moves the offset forward.
 */
#include "tests/support/cd_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "platform/cd_disc.h"

// at is each track's first sector on the disc, the sum of the sectors of the tracks before it;
// only data tracks are given it, and it advances past audio tracks too.
std::vector<DiscTrack> DiscOf(const std::vector<CdImageTrack>& tracks) {
    std::vector<DiscTrack> disc;
    int32_t at = 0;
    for (const CdImageTrack& t : tracks) {
        if (!t.audio) {
            disc.push_back({false, DataSectors(at, t.sectors)});
        } else {
            // One sample per entry, kCdSectorFrames per sector, with the phase starting at zero on
            // each track; amplitude 8000 stays well inside the int16_t range.
            std::vector<int16_t> tone(static_cast<size_t>(t.sectors) * kCdSectorFrames);
            for (size_t f = 0; f < tone.size(); ++f)
                tone[f] = static_cast<int16_t>(std::lround(
                    8000 * std::sin(2 * std::numbers::pi * t.frequency * static_cast<double>(f) / kCdRate)));
            disc.push_back({true, AudioSectors(tone)});
        }
        at += t.sectors;
    }
    return disc;
}

std::string WriteCdImage(const TempDir& dir, const std::string& name,
                         const std::vector<CdImageTrack>& tracks) {
    for (const FdEntry& file : DiscImageFiles(name, DiscOf(tracks))) dir.Write(file.name, file.data);
    return (dir.Absolute() / (name + ".cue")).string();
}

// Only even indices are read, so the right channel is ignored and count is the number of stereo
// frames. For 441 Hz at 44100 over 1024 frames, the crossings fall about every 50 frames, from
// near 50 to near 1000: 19 intervals give 9.5 cycles over 950 frames, which is 441 Hz.
ToneReading ReadTone(std::span<const int16_t> frames, int rate) {
    const size_t count = frames.size() / 2;
    double sum = 0;
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t f = 0; f < count; ++f) {
        const double v = frames[2 * f];
        sum += v * v;
        // A crossing is a change of sign from the previous left sample, with zero counted as
        // non-negative; the first frame has no previous sample.
        if (f == 0 || (frames[2 * (f - 1)] < 0) == (frames[2 * f] < 0)) continue;
        if (crossings++ == 0) first = f;
        last = f;
    }
    ToneReading reading;
    // An empty span leaves rms at 0, and fewer than two crossings leave frequency at 0, so neither
    // passes IsTone.
    if (count > 0) reading.rms = std::sqrt(sum / static_cast<double>(count));
    // Between the first crossing and the last, so that a window the tone fills in part reads right.
    if (crossings > 1) reading.frequency = (crossings - 1) / 2.0 * rate / static_cast<double>(last - first);
    return reading;
}

bool IsTone(const ToneReading& reading, double frequency) {
    // The frequency must be within 8%: for 441 Hz, between 405.72 and 476.28. Readings with an RMS
    // between 30 and 300 are neither tone nor silent.
    return reading.rms > 300 && std::abs(reading.frequency - frequency) < 0.08 * frequency;
}

bool IsSilent(const ToneReading& reading) {
    return reading.rms < 30;
}

int CountTone(const std::vector<ToneReading>& readings, double frequency) {
    int count = 0;
    for (const ToneReading& r : readings) count += IsTone(r, frequency) ? 1 : 0;
    return count;
}

// The loop runs one past the end so that a run reaching the last reading is still closed and
// counted. For T T T T F T T, the run of four counts 4 and the run of two counts nothing.
int CountTrackTone(const std::vector<ToneReading>& readings, double frequency) {
    int count = 0;
    size_t run = 0;
    for (size_t i = 0; i <= readings.size(); ++i) {
        if (i < readings.size() && IsTone(readings[i], frequency)) {
            ++run;
            continue;
        }
        if (run >= kTrackWindows) count += static_cast<int>(run);
        run = 0;
    }
    return count;
}

// One window is 1024 frames of two 16-bit channels, 4096 bytes. A file_size error, such as a file
// not yet created, just keeps the wait going, and the 30 s deadline runs from this call.
bool DiskOutput::Next(ToneReading* reading) {
    std::vector<int16_t> frames(2 * kWindowFrames);
    const auto bytes = static_cast<std::streamsize>(frames.size() * 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path_, error);
        if (!error && size >= offset_ + static_cast<uint64_t>(bytes)) break;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    in.read(reinterpret_cast<char*>(frames.data()), bytes);
    // The offset moves only after a whole window has been seen in the file, so no window is read
    // twice or cut short.
    offset_ += static_cast<uint64_t>(bytes);
    *reading = ReadTone(frames, 44100);
    return true;
}

std::vector<ToneReading> DiskOutput::Listen(double seconds) {
    std::vector<ToneReading> readings;
    ToneReading reading;
    // The window count is truncated: 1 s gives 43 windows of 1024 frames. The loop stops early
    // when Next gives up.
    for (auto n = static_cast<size_t>(seconds * 44100 / kWindowFrames); n > 0 && Next(&reading); --n)
        readings.push_back(reading);
    return readings;
}

std::vector<ToneReading> DiskOutput::ListenFrom(double frequency, double seconds) {
    ToneReading reading;
    // 10 s is 430 windows; windows before the tone are dropped.
    for (auto n = static_cast<size_t>(10.0 * 44100 / kWindowFrames); n > 0 && Next(&reading); --n) {
        if (!IsTone(reading, frequency)) continue;
        std::vector<ToneReading> readings = {reading};
        // The matching window already counts toward seconds, so the rest is one window (about 23
        // ms) shorter.
        const std::vector<ToneReading> rest = Listen(seconds - static_cast<double>(kWindowFrames) / 44100);
        readings.insert(readings.end(), rest.begin(), rest.end());
        return readings;
    }
    return {};
}

void DiskOutput::SkipToNow() {
    // The mixer fills one buffer of 2048 frames while the driver writes the one before through a
    // stdio buffer of 8 KB.
    constexpr uint64_t kInFlightBytes = 3 * 2048 * 4;
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path_, error);
    // max keeps the offset from moving back, and a missing file counts as size 0. kInFlightBytes
    // is 24576 bytes (6144 frames): a size of 10002 gives 34578, rounded down to 34576.
    offset_ = std::max(offset_, (error ? 0 : size) + kInFlightBytes);
    // Whole frames of both channels.
    offset_ -= offset_ % 4;
}
