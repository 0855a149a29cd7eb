#include "platform/cdio_disc.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The last warning or error libcdio gave on this thread: opens run on the CD reader thread.
thread_local std::string lastCdioMessage;

void KeepCdioMessage(cdio_log_level_t level, const char* message) {
    if (level < CDIO_LOG_WARN || message == nullptr) return;
    // A damaged cue sheet is quoted back in the message, at any length.
    constexpr size_t kMostChars = 200;
    lastCdioMessage.assign(message, strnlen(message, kMostChars));
}

void RouteCdioMessages() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(&KeepCdioMessage); });
}

std::string WithCdioMessage(std::string problem) {
    if (!lastCdioMessage.empty()) problem += " (" + lastCdioMessage + ")";
    return problem;
}

struct CdioCloser {
    void operator()(CdIo_t* cd) const { cdio_destroy(cd); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioCloser>;

class CdioDisc final : public CdDisc {
  public:
    CdioDisc(CdioHandle cd, std::vector<CdTrack> tracks) : cd_(std::move(cd)), tracks_(std::move(tracks)) {}
    const std::vector<CdTrack>& Tracks() const override { return tracks_; }
    bool Read(int32_t first, int count, uint8_t* out) override {
        // An image that shrank since it was opened is read short without an error: no stale bytes then.
        std::memset(out, 0, static_cast<size_t>(count) * kCdSectorBytes);
        return count > 0 && cdio_read_audio_sectors(cd_.get(), out, first, static_cast<uint32_t>(count)) ==
                                DRIVER_OP_SUCCESS;
    }

  private:
    CdioHandle cd_;
    std::vector<CdTrack> tracks_;
};

}  // namespace

std::unique_ptr<CdDisc> OpenCdioDisc(const std::string& source, std::string* problem) {
    RouteCdioMessages();
    lastCdioMessage.clear();
    // Any driver for a named source: libcdio tells an image by its name and a device by what it is.
    CdioHandle cd(source.empty() ? cdio_open(nullptr, DRIVER_DEVICE)
                                 : cdio_open(source.c_str(), DRIVER_UNKNOWN));
    if (!cd) {
        *problem = WithCdioMessage(source.empty() ? "there is no CD drive" : "it cannot be opened");
        return nullptr;
    }
    const track_t first = cdio_get_first_track_num(cd.get());
    const track_t last = cdio_get_last_track_num(cd.get());
    if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || first < 1 || last > kCdMostTracks ||
        last < first) {
        *problem = WithCdioMessage("there is no disc in it, or its table of contents cannot be read");
        return nullptr;
    }
    std::vector<CdTrack> tracks;
    for (int number = first; number <= last; ++number) {
        const auto track = static_cast<track_t>(number);
        tracks.push_back({number, cdio_get_track_lsn(cd.get(), track), 0,
                          cdio_get_track_format(cd.get(), track) == TRACK_FORMAT_AUDIO});
    }
    const lsn_t discEnd = cdio_get_track_lsn(cd.get(), CDIO_CDROM_LEADOUT_TRACK);
    for (size_t i = 0; i < tracks.size(); ++i)
        tracks[i].end = i + 1 < tracks.size() ? tracks[i + 1].first : discEnd;
    const std::string fault = CheckCdTracks(tracks, discEnd);
    if (!fault.empty()) {
        *problem = "its table of contents is damaged: " + fault;
        return nullptr;
    }
    return std::make_unique<CdioDisc>(std::move(cd), std::move(tracks));
}

std::string CdDiscName(const std::string& source) {
    return source.empty() ? "the default CD drive" : source;
}

std::unique_ptr<CdPlayer> MakeCdPlayerFromEnvironment() {
    const char* named = std::getenv(kCdVariable);
    const std::string source = named != nullptr ? named : "";
    return std::make_unique<CdPlayer>(
        CdDiscName(source), [source](std::string* problem) { return OpenCdioDisc(source, problem); });
}
