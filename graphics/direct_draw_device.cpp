/*
 * Opens and closes the DirectDraw kind's video mode for checked screen settings, and waits for a
 * lost surface to come back. The constructor refuses a missing video, then Init places the window
 * and opens the mode. Release closes the video at most once per opening, which released_ tracks,
 * and the destructor calls it.
 */
#include "graphics/direct_draw_device.h"

#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "graphics/video_mode.h"
#include "platform/video.h"

namespace {
constexpr uint32_t kRestoreWaitMs = 300;
}

DirectDrawDevice::DirectDrawDevice(ScreenSettingsBlock* settings, const DisplayServices& services)
    : settings_(CheckScreenMode(settings)), services_(services) {
    if (services_.video == nullptr) throw FatalExep(String("DirectDraw Init FAILED"));
    Init(settings_->Width(), settings_->Height(), settings_->BitsPerPixel());
}

DirectDrawDevice::~DirectDrawDevice() {
    Release();
}

void DirectDrawDevice::Init(int32_t width, int32_t height, int32_t bitsPerPixel) {
    Video& video = GetVideo();
    // The window stands at the top-left corner of the display's room; a full-screen picture at the
    // desktop's.
    const bool fullScreen = (settings_->Flags() & ScreenSettingsBlock::kFullScreen) != 0;
    PlaceWindowInRoom(video, VideoKind::DirectDraw, fullScreen ? WindowPlacement{} : video.WindowRoom(),
                      width, height);
    if (!video.Open(ScreenVideoMode(*settings_, VideoKind::DirectDraw))) {
        throw FatalExep(String("DirectDraw Init FAILED"));
    }
    released_ = false;
    // A 16-bit mode records the video's real layout in the settings: 565 when the video reports
    // it, 555 for anything else.
    if (bitsPerPixel == 16) settings_->pixelFormat = video.PixelFormat() == 565 ? 565 : 555;
}

void DirectDrawDevice::Release() {
    if (released_) return;
    GetVideo().Close();
    released_ = true;
}

void DirectDrawDevice::RestoreSurface() {
    // Leaves only when the program is active and Restore succeeds, or through CheckStop. Each
    // failed try waits 300 ms, with no limit on tries.
    for (;;) {
        services_.CheckStop();
        if (services_.Active() && GetVideo().Restore()) return;
        services_.Pause(kRestoreWaitMs);
    }
}
