#include "graphics/video_mode.h"

#include <algorithm>
#include <string>

#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/exceptions.h"

namespace {

[[noreturn]] void ModeError(const ScreenSettingsBlock& settings) {
    ThrowScreenModeError(kVideoModeError, settings);
}

}  // namespace

WindowOrigin& ScreenWindowOrigin() {
    static WindowOrigin origin;
    return origin;
}

void ThrowScreenModeError(const char* text, const ScreenSettingsBlock& settings) {
    ThrowFatal("%s (%u x %u at %u bits per pixel in \"%s\")", text, unsigned{settings.Width()},
               unsigned{settings.Height()}, unsigned{settings.BitsPerPixel()},
               ScreenSettingsBlock::kFileName);
}

ScreenSettingsBlock* CheckScreenMode(ScreenSettingsBlock* settings) {
    if (settings == nullptr) throw FatalExep(String(kVideoModeError));
    if (!ScreenSettingsBlock::ModeShown(settings->BitsPerPixel(), settings->Width(), settings->Height()))
        ModeError(*settings);
    return settings;
}

VideoMode ScreenVideoMode(const ScreenSettingsBlock& settings, VideoKind kind) {
    VideoMode mode;
    mode.kind = kind;
    mode.width = settings.Width();
    mode.height = settings.Height();
    mode.bitsPerPixel = settings.BitsPerPixel();
    mode.fullScreen = (settings.Flags() & ScreenSettingsBlock::kFullScreen) != 0;
    return mode;
}

WindowSize FitWindow(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight) {
    constexpr int32_t kBaseWidth = ScreenSettingsBlock::kBaseWidth;
    constexpr int32_t kBaseHeight = ScreenSettingsBlock::kBaseHeight;
    const WindowSize raised{std::max(width, kBaseWidth), std::max(height, kBaseHeight)};
    if (raised.width <= roomWidth && raised.height <= roomHeight) return raised;
    const int64_t widest = std::min(int64_t{roomWidth}, int64_t{roomHeight} * 4 / 3) / 4 * 4;
    if (widest <= kBaseWidth) return WindowSize{kBaseWidth, kBaseHeight};
    return WindowSize{static_cast<int32_t>(widest), static_cast<int32_t>(widest * 3 / 4)};
}

void FitWindowToDisplay(ScreenSettingsBlock& settings, const Video& video) {
    // A mode no display shows is CheckScreenMode's to refuse, as it is.
    if ((settings.Flags() & ScreenSettingsBlock::kFullScreen) != 0 ||
        !ScreenSettingsBlock::ModeShown(settings.BitsPerPixel(), settings.Width(), settings.Height()))
        return;
    const WindowPlacement room = video.WindowRoom();
    const WindowSize fitted = FitWindow(settings.Width(), settings.Height(), room.width, room.height);
    if (fitted == WindowSize{settings.Width(), settings.Height()}) return;
    const std::string asked = std::to_string(settings.Width()) + " x " + std::to_string(settings.Height());
    // Raised to the base size alone, or made smaller for the display.
    const bool small = fitted.width >= settings.Width() && fitted.height >= settings.Height();
    const std::string why = small ? "a " + asked + " window, smaller than the game's " +
                                        std::to_string(ScreenSettingsBlock::kBaseWidth) + " x " +
                                        std::to_string(ScreenSettingsBlock::kBaseHeight)
                                  : "a " + asked + " window where the display has room for " +
                                        std::to_string(room.width) + " x " + std::to_string(room.height);
    ReportDamagedFile(ScreenSettingsBlock::kFileName,
                      "the window is " + std::to_string(fitted.width) + " x " + std::to_string(fitted.height),
                      "the settings are next written", String(why.c_str()));
    settings.SetMode(settings.BitsPerPixel(), static_cast<uint16_t>(fitted.width),
                     static_cast<uint16_t>(fitted.height));
}

WindowPlacement CentredPlacement(const WindowPlacement& room, int32_t width, int32_t height) {
    WindowPlacement placement;
    placement.x = static_cast<int32_t>(room.x + (int64_t{room.width} - width) / 2);
    placement.y = static_cast<int32_t>(room.y + (int64_t{room.height} - height) / 2);
    placement.width = width;
    placement.height = height;
    return placement;
}

DesktopMode OpenDrawDibMode(const ScreenSettingsBlock& settings, Video& video) {
    const VideoMode mode = ScreenVideoMode(settings, VideoKind::DrawDib);
    WindowOrigin& origin = ScreenWindowOrigin();
    if (mode.fullScreen) {
        origin.x = 0;
        origin.y = 0;
        video.PlaceWindow(WindowPlacement{0, 0, mode.width, mode.height});
        const DesktopMode saved = video.Desktop();
        if (!video.Open(mode)) ModeError(settings);
        return saved;
    }
    const DesktopMode desktop = video.Desktop();
    const WindowPlacement placement = CentredPlacement(video.WindowRoom(), mode.width, mode.height);
    origin.x = placement.x;
    origin.y = placement.y;
    if (!video.Open(mode)) ModeError(settings);
    video.PlaceWindow(placement);
    return desktop;
}
