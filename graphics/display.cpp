/*
 * Builds and rebuilds the game's screen from its settings, and keeps a window fitted to its
 * display. BuildDisplay fits the settings and clears the old parts and device. It then tries the
 * DirectDraw kind and falls back to DrawDib. Both builders hand surface, presenter and buffer to
 * Wire, which links them and hooks FollowDisplay to each frame shown. Clear defers destroying old
 * parts through ReleaseLater, keyed by the birth Wire recorded. FitSettings and FollowDisplay
 * share asked_, set_, window_ and told_, so a refit starts from the size first asked for and each
 * new fitted size is logged once.
 */
#include "graphics/display.h"

#include <memory>

#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "graphics/dib_surface.h"
#include "graphics/direct_draw_device.h"
#include "graphics/direct_draw_surface.h"
#include "graphics/screen_buffer.h"
#include "graphics/screen_presenter.h"
#include "graphics/screen_surface.h"
#include "graphics/video_mode.h"
#include "script/object_lifetime.h"

namespace {

constexpr int32_t kRowAlignment = 4;
constexpr uint32_t kLockPauseMs = 1;

void BuildDirectDraw(Display& display, std::unique_ptr<DirectDrawDevice>& device,
                     ScreenSettingsBlock& settings, PaletteBlock* palette, const ColourTable* colours) {
    // The device is stored through the caller's reference before any later step can throw, so
    // BuildDisplay's catch can still release it.
    device = std::make_unique<DirectDrawDevice>(&settings, display.Services());
    auto buffer = std::make_unique<ScreenBuffer>(colours);
    auto presenter = std::make_unique<DirectDrawPresenter>(*device);
    auto surface = std::make_unique<DirectDrawSurface>(*device, &settings, palette, kRowAlignment);
    display.Wire(std::move(surface), std::move(presenter), std::move(buffer));
    // The palette is set only after Wire, because InitPalette reads the surface the presenter was
    // just given and throws without one.
    display.Presenter()->InitPalette();
}

void BuildDrawDib(Display& display, ScreenSettingsBlock& settings, PaletteBlock* palette,
                  const ColourTable* colours) {
    Video& video = *display.Services().video;
    auto buffer = std::make_unique<ScreenBuffer>(colours);
    auto presenter = std::make_unique<DibPresenter>(video);
    auto surface = std::make_unique<DibSurface>(video, &settings, palette, kRowAlignment);
    display.Wire(std::move(surface), std::move(presenter), std::move(buffer));
    display.Presenter()->InitPalette();
}

}  // namespace

Display::Display(const DisplayServices& services) : services_(services) {}

Display::~Display() {
    Clear();
}

void Display::Wire(std::unique_ptr<ScreenSurface> surface, std::unique_ptr<ScreenPresenter> presenter,
                   std::unique_ptr<ScreenBuffer> buffer) {
    Clear();
    // The Clear above hands the old birth to ReleaseLater for the old parts; the new parts get a
    // birth of their own.
    birth_ = NextObjectBirth();
    surface_ = std::move(surface);
    presenter_ = std::move(presenter);
    buffer_ = std::move(buffer);
    if (presenter_) {
        presenter_->SetSurface(surface_.get());
        // The callback captures this, which is why Clear empties it before the parts may outlive
        // the display in a deferred release.
        presenter_->WatchFramesShown([this] { FollowDisplay(); });
    }
    if (buffer_) buffer_->SetSurface(surface_.get());
}

void Display::Clear() {
    if (!surface_ && !presenter_ && !buffer_) return;
    if (surface_) surface_->Unlock();
    // Frames the old parts may still show are not this display's to follow.
    if (presenter_) presenter_->WatchFramesShown({});
    // A frame below may still draw through the old parts: a script it called rebuilt the display.
    // Unlocked, they draw nothing, and they go when no frame can hold them any more.
    struct Parts {
        std::unique_ptr<ScreenSurface> surface;
        std::unique_ptr<ScreenPresenter> presenter;
        std::unique_ptr<ScreenBuffer> buffer;
    };
    // A shared_ptr makes the lambda copyable while it owns the parts; resetting it destroys all
    // three together.
    auto parts =
        std::make_shared<Parts>(Parts{std::move(surface_), std::move(presenter_), std::move(buffer_)});
    ReleaseLater(birth_, [parts]() mutable { parts.reset(); });
}

void Display::LockSurface() {
    if (!surface_) return;
    while (!surface_->Lock()) services_.Pause(kLockPauseMs);
}

void Display::FitSettings(ScreenSettingsBlock& settings) {
    const Video& video = *services_.video;
    const WindowSize held{settings.Width(), settings.Height()};
    // The fit starts over on first use, or when the settings hold a size the last fit did not set.
    // Example: the last fit set 800x600 from an asked 1024x768, so settings still holding 800x600
    // ask for 1024x768 again.
    const bool fresh = held != set_ || asked_ == WindowSize{};
    if (fresh) {
        asked_ = held;
        told_ = WindowSize{};
    }
    // Taking the count here makes FollowDisplay skip display changes this fit already covers.
    displayChangesSeen_ = video.DisplayChanges();
    WindowSize size = asked_;
    // A mode no display shows is CheckScreenMode's to refuse, as it is.
    if ((settings.Flags() & ScreenSettingsBlock::kFullScreen) == 0 &&
        ScreenSettingsBlock::ModeShown(settings.BitsPerPixel(), asked_.width, asked_.height))
        size = FitAsked(video.WindowRoom(), fresh);
    settings.SetMode(settings.BitsPerPixel(), static_cast<uint16_t>(size.width),
                     static_cast<uint16_t>(size.height));
    // set_ recognises unchanged settings next time; window_ can later move on through
    // FollowDisplay.
    set_ = size;
    window_ = size;
}

bool Display::BehindWindow() const {
    return surface_ && (surface_->Width() != window_.width || surface_->Height() != window_.height);
}

WindowSize Display::FitAsked(const WindowPlacement& room, bool fresh) {
    const WindowSize fitted = FitWindow(asked_.width, asked_.height, room.width, room.height);
    // A below-base ask is reported as damage only on a fresh fit, so refits stay silent. An ask
    // that fits unchanged clears told_, so a later shrink is logged again. Any other fitted size
    // is logged once until it changes.
    if (WindowBelowBase(asked_)) {
        if (fresh) TellWindowDamaged(asked_, fitted);
    } else if (fitted == asked_) {
        told_ = WindowSize{};
    } else if (fitted != told_) {
        TellWindowFitted(asked_, room, fitted);
        told_ = fitted;
    }
    return fitted;
}

void Display::FollowDisplay() {
    Video* video = services_.video;
    if (video == nullptr) return;
    const uint64_t changes = video->DisplayChanges();
    if (changes == displayChangesSeen_) return;
    displayChangesSeen_ = changes;
    const VideoMode& mode = video->Mode();
    // A closed video, full screen, or a mode not of the last fit's size is left alone. The change
    // count still counts as seen.
    if (!video->IsOpen() || mode.fullScreen || set_ != WindowSize{mode.width, mode.height}) return;
    const WindowPlacement room = video->WindowRoom();
    // Refits the original ask rather than the current window, so a display that grows back
    // restores the asked size. The picture keeps its built size, which BehindWindow then reports.
    window_ = FitAsked(room, false);
    PlaceWindowInRoom(*video, mode.kind, room, window_.width, window_.height);
}

void BuildDisplay(Display& display, std::unique_ptr<DirectDrawDevice>& device, ScreenSettingsBlock& settings,
                  PaletteBlock* palette, const ColourTable* colours) {
    // Without a video neither kind can be built, so this fails before the settings are touched.
    if (display.Services().video == nullptr) throw FatalExep(String(kVideoModeError));
    display.FitSettings(settings);
    display.Clear();
    if (device) {
        // The old device closes its video before either kind opens one again.
        device->Release();
        device.reset();
    }
    if ((settings.Flags() & ScreenSettingsBlock::kDirectDraw) != 0) {
        try {
            BuildDirectDraw(display, device, settings, palette, colours);
            return;
        } catch (...) {
            display.Clear();
            if (device) device->Release();
            device.reset();
            settings.SetFlags(static_cast<uint16_t>(settings.Flags() & ~ScreenSettingsBlock::kDirectDraw));
        }
    }
    // A DrawDib failure is not caught and goes to the caller.
    BuildDrawDib(display, settings, palette, colours);
}
