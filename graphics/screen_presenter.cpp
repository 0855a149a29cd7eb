/*
 * Shows a finished frame through the video and loads 8-bit palettes, for both screen kinds.
 * ShowFrame runs the kind's ShowSurface, then the callback the display set. Each ShowSurface first
 * unlocks the wired surface and throws "Unable to show screen" when it cannot show. DibPresenter
 * presents the surface memory as a frame view; DirectDrawPresenter blits and retries while the
 * surface is busy or lost.
 */
#include "graphics/screen_presenter.h"

#include <algorithm>

#include "foundation/exceptions.h"
#include "foundation/palette_block.h"
#include "graphics/direct_draw_device.h"
#include "graphics/screen_surface.h"

namespace {

constexpr uint32_t kRetryPauseMs = 1;

[[noreturn]] void ShowError() {
    throw FatalExep(String("Unable to show screen"));
}

}  // namespace

std::vector<PaletteColor> PaletteColours(const PaletteBlock& palette) {
    // Holds at most 256 entries: a larger count is cut, and an empty palette gives an empty list.
    std::vector<PaletteColor> colours(std::min<uint32_t>(palette.Count(), 256));
    for (uint32_t i = 0; i < colours.size(); ++i)
        colours[i] = PaletteColor{palette.Red(i), palette.Green(i), palette.Blue(i)};
    return colours;
}

ScreenSurface& ScreenPresenter::WiredSurface() const {
    if (surface_ == nullptr) ShowError();
    return *surface_;
}

void ScreenPresenter::ShowFrame() {
    ShowSurface();
    if (watch_) watch_();
}

void DibPresenter::ShowSurface() {
    ScreenSurface& surface = WiredSurface();
    surface.Unlock();
    if (surface.Pixels() == nullptr || surface.Height() <= 0) ShowError();
    // The frame starts at the lowest row in memory, whichever way the rows run.
    const int32_t step = surface.RowStep();
    const bool bottomUp = step < 0;
    // Bottom-up example: with height 480 and pitch 1280, RowStep is -1280. The frame starts at
    // RowAddress(479), the lowest address, with stride 1280 and the bottom-up flag set.
    const FrameView frame{surface.RowAddress(bottomUp ? surface.Height() - 1 : 0), bottomUp ? -step : step,
                          bottomUp};
    if (!video_.Present(frame)) ShowError();
}

void DibPresenter::InitPalette() {
    const ScreenSurface& surface = WiredSurface();
    if (surface.BitsPerPixel() > 8 || surface.Palette() == nullptr) return;
    video_.SetPalette(PaletteColours(*surface.Palette()));
}

void DirectDrawPresenter::ShowSurface() {
    ScreenSurface& surface = WiredSurface();
    surface.Unlock();
    const DisplayServices& services = device_.Services();
    for (;;) {
        switch (device_.GetVideo().Blit()) {
            case SurfaceResult::Ok:
                return;
            case SurfaceResult::Lost:
                // A lost surface is restored, waiting as long as that takes, and the blit is tried
                // again. Busy only waits, and neither case has a retry limit.
                device_.RestoreSurface();
                services.Pause(kRetryPauseMs);
                break;
            case SurfaceResult::Busy:
                services.Pause(kRetryPauseMs);
                break;
            case SurfaceResult::Error:
            default:
                ShowError();
        }
    }
}

void DirectDrawPresenter::InitPalette() {
    const ScreenSurface& surface = WiredSurface();
    if (surface.BitsPerPixel() > 8) return;
    // Unlike DibPresenter, which skips a missing palette, an 8-bit mode without one is fatal here.
    if (surface.Palette() == nullptr) {
        throw FatalExep(String("Failed initialize palette because it doesn present"));
    }
    device_.GetVideo().SetPalette(PaletteColours(*surface.Palette()));
}
