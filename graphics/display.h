// The game's screen: the surface all drawing goes into, the presenter that shows a finished frame
// and the screen buffer that draws into the surface. Two kinds, chosen from the screen settings:
// DirectDraw (a device's lockable back surface) and DrawDib (own memory shown as a bitmap).
//
// A frame: LockSurface, draw through the buffer, Presenter()->ShowFrame() (which unlocks). After
// each frame shown, a window whose display changed since it was last fitted is fitted to it again
// and placed in its room, whichever screen shows the frame and however it locked its surface.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/display_services.h"
#include "graphics/video_mode.h"

class ColourTable;
class DirectDrawDevice;
class PaletteBlock;
class ScreenBuffer;
class ScreenPresenter;
class ScreenSettingsBlock;
class ScreenSurface;

class Display {
  public:
    explicit Display(const DisplayServices& services);
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Takes the three parts (after clearing the old ones) and wires them: the presenter shows the
    // surface and the buffer draws into all of it.
    void Wire(std::unique_ptr<ScreenSurface> surface, std::unique_ptr<ScreenPresenter> presenter,
              std::unique_ptr<ScreenBuffer> buffer);
    // Unlocks the surface and lets go of surface, presenter and buffer: they go when no frame can
    // still draw through them (object_lifetime.h).
    void Clear();

    ScreenSurface* Surface() const { return surface_.get(); }
    ScreenPresenter* Presenter() const { return presenter_.get(); }
    ScreenBuffer* Buffer() const { return buffer_.get(); }
    const DisplayServices& Services() const { return services_; }

    // Locks the surface for drawing, trying again after a brief pause while the screen is busy;
    // throws StopRequested when the program is being stopped meanwhile.
    void LockSurface();

    // BuildDisplay's first step, before anything is sized by the settings: a window is fitted to the
    // display it opens on (FitWindow, Video::WindowRoom) and the settings take the fitted size;
    // full screen keeps the size asked for. Settings that still hold what the last fit set in them
    // ask for what they asked for then. A window made smaller for the display is logged, not
    // damage; one asked for below the base size is damage (TellWindowDamaged).
    void FitSettings(ScreenSettingsBlock& settings);
    // The window the settings asked for before it was fitted: what they hold again when written.
    // 0 x 0 before the first build.
    WindowSize AskedWindow() const { return asked_; }
    // The picture is of another size than its window: the display changed under the window since
    // the display was built. The picture is scaled to the window until it is built again.
    bool BehindWindow() const;

    // Fits a window whose display changed since it was last fitted, and places it in its room: after
    // each frame shown, and in waits that show none (a paused flight). Only a look at the display's
    // change count, unless it moved on.
    void FollowDisplay();

  private:
    WindowSize FitAsked(const WindowPlacement& room, bool fresh);

    DisplayServices services_;
    std::unique_ptr<ScreenSurface> surface_;
    std::unique_ptr<ScreenPresenter> presenter_;
    std::unique_ptr<ScreenBuffer> buffer_;
    uint64_t birth_ = 0;  // when the parts were made, against the objects (object_lifetime.h)
    WindowSize asked_;
    WindowSize set_;     // what the last fit set in the settings
    WindowSize window_;  // the window's size now
    WindowSize told_;    // the fitted size last logged
    uint64_t displayChangesSeen_ = 0;
};

// Builds the display the settings ask for into display, as start-up and the screen options do. A
// window is first fitted to the display it opens on (Display::FitSettings).
// With the DirectDraw flag set the DirectDraw kind is tried first, its device kept in device; when
// any step of it throws, the device is released and dropped, the display cleared, the flag cleared
// in the settings and the DrawDib kind built instead. A failure of the DrawDib kind is passed on.
// In 8-bit modes the palette is given to the screen.
void BuildDisplay(Display& display, std::unique_ptr<DirectDrawDevice>& device, ScreenSettingsBlock& settings,
                  PaletteBlock* palette, const ColourTable* colours);
