// Puts a finished frame on the screen and gives 8-bit modes their palette. The DrawDib kind shows
// the surface's own memory; the DirectDraw kind copies the device's back surface to the screen.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/video.h"

class DirectDrawDevice;
class PaletteBlock;
class ScreenSurface;

class ScreenPresenter {
  public:
    ScreenPresenter() = default;
    virtual ~ScreenPresenter() = default;
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // Unlocks the surface, then shows it; throws "Unable to show screen" when that fails. Every
    // frame of every screen passes here, so the watch set runs after each frame shown.
    void ShowFrame();
    virtual void InitPalette() = 0;

    // Not owned; null until the display is wired.
    void SetSurface(ScreenSurface* surface) { surface_ = surface; }
    ScreenSurface* Surface() const { return surface_; }
    // What the display that owns the presenter does after each frame shown; none when empty.
    void WatchFramesShown(std::function<void()> watch) { watch_ = std::move(watch); }

  protected:
    // The wired surface; throws "Unable to show screen" when there is none.
    ScreenSurface& WiredSurface() const;
    // ShowFrame's work, of each kind.
    virtual void ShowSurface() = 0;

  private:
    ScreenSurface* surface_ = nullptr;
    std::function<void()> watch_;
};

class DibPresenter : public ScreenPresenter {
  public:
    explicit DibPresenter(Video& video) : video_(video) {}

    // 8-bit modes: the surface's palette goes to the screen.
    void InitPalette() override;

  protected:
    void ShowSurface() override;

  private:
    Video& video_;
};

class DirectDrawPresenter : public ScreenPresenter {
  public:
    explicit DirectDrawPresenter(DirectDrawDevice& device) : device_(device) {}

    // 8-bit modes: throws "Failed initialize palette because it doesn present" without a palette.
    void InitPalette() override;

  protected:
    // Copies the back surface to the screen, restoring lost surfaces and retrying while busy.
    void ShowSurface() override;

  private:
    DirectDrawDevice& device_;
};

// The palette's readable entries as the video takes them, at most 256.
std::vector<PaletteColor> PaletteColours(const PaletteBlock& palette);
