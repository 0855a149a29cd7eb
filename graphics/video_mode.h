// Screen modes of the display: checking the settings' mode, the window origin that the mouse
// subtracts from pointer positions, and the DrawDib kind's own mode handling (a full-screen picture
// switched on and given back, or a window centred on the desktop).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/video.h"

class ScreenSettingsBlock;

// The screen's top-left corner on the desktop. Written by the display, read by the mouse device
// on the game thread.
struct WindowOrigin {
    std::atomic<int32_t> x{0};
    std::atomic<int32_t> y{0};
};
WindowOrigin& ScreenWindowOrigin();

// Throws FatalExep with the text followed by the settings' mode and the file they come from:
// "text (640 x 0 at 16 bits per pixel in "Screen.SCRS")".
[[noreturn]] void ThrowScreenModeError(const char* text, const ScreenSettingsBlock& settings);

// The settings unchanged when their mode can be shown (8 or 16 bits, each side 1 to
// Video::kMaxSide pixels); else FatalExep "Unable to set video mode" with the mode and file.
// Checked before any frame memory is sized by them.
ScreenSettingsBlock* CheckScreenMode(ScreenSettingsBlock* settings);
VideoMode ScreenVideoMode(const ScreenSettingsBlock& settings, VideoKind kind);

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The size a window asked for opens at where the display has room for roomWidth x roomHeight:
// each side raised to the game's base size (ScreenSettingsBlock::kBaseWidth x kBaseHeight), kept
// when that fits; else the largest 4:3 size that fits (its width a multiple of 4), never below the
// base size.
WindowSize FitWindow(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight);

// A window asked for below the game's base size on a side: no game writes such a window.
bool WindowBelowBase(WindowSize asked);
// Reports "Screen.SCRS" damaged for a window below the base size, naming the size the window gets;
// the file is kept when the settings are next written.
void TellWindowDamaged(WindowSize asked, WindowSize fitted);
// Logs that the window asked for was made smaller for the display's room: a fit, not damage; the
// file keeps what it asks for.
void TellWindowFitted(WindowSize asked, const WindowPlacement& room, WindowSize fitted);

// A window of the size centred in the room; each coordinate rounds toward zero, so a window larger
// than the room starts before it.
WindowPlacement CentredPlacement(const WindowPlacement& room, int32_t width, int32_t height);

// Places a window of the size in the display's room as the kind stands it (DrawDib centred,
// DirectDraw at the room's top-left corner) and sets the window origin to it.
WindowPlacement PlaceWindowInRoom(Video& video, VideoKind kind, const WindowPlacement& room, int32_t width,
                                  int32_t height);

// Opens the DrawDib kind's mode for checked settings and sets the window origin. Full screen: the
// origin is (0, 0) and the desktop mode found before the switch is returned. Windowed: the window
// is centred in the display's room. A refused mode throws FatalExep "Unable to set video mode" (with the mode
// and file) with nothing left open.
DesktopMode OpenDrawDibMode(const ScreenSettingsBlock& settings, Video& video);
