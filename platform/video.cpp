/*
 * Base of every video backend. It checks and records the mode, keeps the DirectDraw back surface,
 * the palette and the placement, and counts openings and frames. Present and Blit both check their
 * state and then pass a frame to ShowFrame. OpenOutput, CloseOutput and ShowFrame are the hooks a
 * backend overrides, and the base versions do nothing.
 */
#include "platform/video.h"

#include <algorithm>

#include "platform/frame_copy.h"

const char* const kVideoModeError = "Unable to set video mode";

bool Video::Open(const VideoMode& mode, std::string* error) {
    // Closing first means that on failure, as the header promises, nothing stays open.
    Close();
    // Example: 8192x8192 at 8 or 16 bits passes, while 8193 wide, or 24 bits deep, is refused
    // before the backend is asked.
    if (mode.width <= 0 || mode.height <= 0 || mode.width > kMaxSide || mode.height > kMaxSide ||
        (mode.bitsPerPixel != 8 && mode.bitsPerPixel != 16)) {
        if (error) *error = kVideoModeError;
        return false;
    }
    std::string reason;
    if (!OpenOutput(mode, &reason)) {
        // A backend that gives no reason still yields the standard message.
        if (error) *error = reason.empty() ? kVideoModeError : reason;
        return false;
    }
    mode_ = mode;
    if (mode.kind == VideoKind::DirectDraw) {
        backPitch_ = AlignedPitch(mode.width, mode.bitsPerPixel);
        // Only the DirectDraw kind gets a back surface, zero-filled so its first Blit shows black.
        backSurface_.assign(static_cast<size_t>(backPitch_) * static_cast<size_t>(mode.height), 0);
    }
    open_ = true;
    ++openings_;
    return true;
}

void Video::Close() {
    if (!open_) return;
    CloseOutput();
    open_ = false;
    locked_ = false;
    backSurface_.clear();
    // The surface's memory is released, not only emptied, because a mode may be large.
    backSurface_.shrink_to_fit();
    backPitch_ = 0;
}

int32_t Video::PixelFormat() const {
    if (!open_ || mode_.bitsPerPixel != 16) return 0;
    return mode_.kind == VideoKind::DrawDib ? 555 : NativePixelFormat();
}

void Video::SetPalette(std::span<const PaletteColor> colors) {
    // Entries beyond the colours given are black; more than 256 colours are cut to the first 256.
    palette_.fill(PaletteColor{});
    std::copy_n(colors.begin(), std::min(colors.size(), palette_.size()), palette_.begin());
}

bool Video::Present(const FrameView& frame) {
    // The pitch must hold at least one row of the open mode, or the frame is refused and not
    // counted.
    if (!open_ || !frame.pixels || frame.pitch < RowBytes(mode_.width, mode_.bitsPerPixel)) return false;
    ShowFrame(frame);
    ++framesShown_;
    return true;
}

SurfaceResult Video::Lock(LockedSurface* surface) {
    if (!open_ || mode_.kind != VideoKind::DirectDraw) return SurfaceResult::Error;
    locked_ = true;
    surface->pixels = backSurface_.data();
    surface->pitch = backPitch_;
    return SurfaceResult::Ok;
}

void Video::Unlock() {
    locked_ = false;
}

SurfaceResult Video::Blit() {
    if (!open_ || mode_.kind != VideoKind::DirectDraw || locked_) return SurfaceResult::Error;
    // The back surface is always top-down, so bottomUp is false.
    ShowFrame(FrameView{backSurface_.data(), backPitch_, false});
    ++framesShown_;
    return SurfaceResult::Ok;
}

bool Video::Restore() {
    // Base surfaces are plain memory and are never lost, so restoring always succeeds.
    return true;
}

WindowPlacement Video::WindowRoom() const {
    const DesktopMode desktop = Desktop();
    return WindowPlacement{0, 0, desktop.width, desktop.height};
}

void Video::PlaceWindow(const WindowPlacement& placement) {
    placement_ = placement;
}

bool Video::OpenOutput(const VideoMode&, std::string*) {
    return true;
}

void Video::CloseOutput() {}

void Video::ShowFrame(const FrameView&) {}
