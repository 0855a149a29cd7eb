/*
 * Checks and opens the display's screen mode and sizes and places its window from the screen
 * settings. CheckScreenMode vets the settings, and ScreenVideoMode turns them into a VideoMode.
 * FitWindow, the Tell functions and PlaceWindowInRoom then settle a window's size, report why it
 * changed and put it in the display's room. Every placement also writes the shared window origin,
 * which the mouse reads from another thread through its atomics. OpenDrawDibMode chains these
 * steps for the DrawDib kind.
 */
#include "graphics/video_mode.h"

#include <algorithm>
#include <string>

#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/exceptions.h"
#include "foundation/log_writer.h"

namespace {

// Every refused mode goes through here, so each one reports the same kVideoModeError text with the
// mode and file appended.
[[noreturn]] void ModeError(const ScreenSettingsBlock& settings) {
    ThrowScreenModeError(kVideoModeError, settings);
}

// Formats a size as "640 x 480", the form every message in this file uses.
std::string SizeText(WindowSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

}  // namespace

WindowOrigin& ScreenWindowOrigin() {
    // A function-local static, built on first use. The language makes that first construction
    // thread-safe, so the display and the mouse always share one object.
    static WindowOrigin origin;
    return origin;
}

void ThrowScreenModeError(const char* text, const ScreenSettingsBlock& settings) {
    ThrowFatal("%s (%u x %u at %u bits per pixel in \"%s\")", text, unsigned{settings.Width()},
               unsigned{settings.Height()}, unsigned{settings.BitsPerPixel()},
               ScreenSettingsBlock::kFileName);
}

ScreenSettingsBlock* CheckScreenMode(ScreenSettingsBlock* settings) {
    // With no settings there is no mode to quote, so the text is thrown bare rather than through
    // ModeError.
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
    // Only the full-screen flag bit is read here; every other flag is ignored by the mode.
    mode.fullScreen = (settings.Flags() & ScreenSettingsBlock::kFullScreen) != 0;
    return mode;
}

WindowSize FitWindow(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight) {
    constexpr int32_t kBaseWidth = ScreenSettingsBlock::kBaseWidth;
    constexpr int32_t kBaseHeight = ScreenSettingsBlock::kBaseHeight;
    // Each side is raised on its own, so a 100-pixel-wide request keeps its asked height if that
    // is already at or above the base height.
    const WindowSize raised{std::max(width, kBaseWidth), std::max(height, kBaseHeight)};
    if (raised.width <= roomWidth && raised.height <= roomHeight) return raised;
    // The 4:3 fit is taken from both sides, then rounded down to a multiple of 4. For a 1000 x 700
    // room: min(1000, 700*4/3 = 933) = 933, then 932, giving 932 x 699. The int64 keeps height*4
    // from overflowing.
    const int64_t widest = std::min(int64_t{roomWidth}, int64_t{roomHeight} * 4 / 3) / 4 * 4;
    // A room too small for anything above the base width still gets the base size, even though it
    // then overflows the room.
    if (widest <= kBaseWidth) return WindowSize{kBaseWidth, kBaseHeight};
    return WindowSize{static_cast<int32_t>(widest), static_cast<int32_t>(widest * 3 / 4)};
}

bool WindowBelowBase(WindowSize asked) {
    return asked.width < ScreenSettingsBlock::kBaseWidth || asked.height < ScreenSettingsBlock::kBaseHeight;
}

void TellWindowDamaged(WindowSize asked, WindowSize fitted) {
    // Builds the reason as "a W x H window, below the game's BW x BH", with both sizes formatted
    // by SizeText.
    const std::string why = "a " + SizeText(asked) + " window, below the game's " +
                            SizeText({ScreenSettingsBlock::kBaseWidth, ScreenSettingsBlock::kBaseHeight});
    ReportDamagedFile(ScreenSettingsBlock::kFileName, "the window is " + SizeText(fitted),
                      "the settings are next written", String(why.c_str()));
}

void TellWindowFitted(WindowSize asked, const WindowPlacement& room, WindowSize fitted) {
    const std::string line = std::string("\"") + ScreenSettingsBlock::kFileName + "\" asks for a " +
                             SizeText(asked) + " window where the display has room for " +
                             SizeText({room.width, room.height}) + ": the window is " + SizeText(fitted);
    WriteLog(kLogFile, line.c_str());
}

WindowPlacement CentredPlacement(const WindowPlacement& room, int32_t width, int32_t height) {
    WindowPlacement placement;
    // The subtraction is done in 64 bits so a huge width cannot overflow. Integer division rounds
    // toward zero: an 800-wide room at x 0 with a 1000-wide window gives x = -100.
    placement.x = static_cast<int32_t>(room.x + (int64_t{room.width} - width) / 2);
    placement.y = static_cast<int32_t>(room.y + (int64_t{room.height} - height) / 2);
    placement.width = width;
    placement.height = height;
    return placement;
}

WindowPlacement PlaceWindowInRoom(Video& video, VideoKind kind, const WindowPlacement& room, int32_t width,
                                  int32_t height) {
    const WindowPlacement placement = kind == VideoKind::DirectDraw
                                          ? WindowPlacement{room.x, room.y, width, height}
                                          : CentredPlacement(room, width, height);
    // The origin is updated before the window moves, so the mouse never subtracts a stale corner
    // once the move lands.
    WindowOrigin& origin = ScreenWindowOrigin();
    origin.x = placement.x;
    origin.y = placement.y;
    video.PlaceWindow(placement);
    return placement;
}

DesktopMode OpenDrawDibMode(const ScreenSettingsBlock& settings, Video& video) {
    const VideoMode mode = ScreenVideoMode(settings, VideoKind::DrawDib);
    // Full screen skips the room and centring: the window covers the mode from (0, 0) and the
    // origin is set to match.
    if (mode.fullScreen) {
        WindowOrigin& origin = ScreenWindowOrigin();
        origin.x = 0;
        origin.y = 0;
        video.PlaceWindow(WindowPlacement{0, 0, mode.width, mode.height});
        // The desktop mode is read after the window is placed but before Open switches modes, so
        // what is returned is the mode to give back later.
        const DesktopMode saved = video.Desktop();
        if (!video.Open(mode)) ModeError(settings);
        return saved;
    }
    // The desktop and its room are read before Open, so the window is then centred in the room as
    // it was found.
    const DesktopMode desktop = video.Desktop();
    const WindowPlacement room = video.WindowRoom();
    if (!video.Open(mode)) ModeError(settings);
    PlaceWindowInRoom(video, VideoKind::DrawDib, room, mode.width, mode.height);
    return desktop;
}
