/*
 * Test video built on Video. The overridden Lock, Blit, Restore and OpenOutput count their calls
 * and answer with failures the test asked for, using up a failure count on each one. ShowFrame
 * keeps the last frame as top-down rows.
 */
#include "platform/headless/headless_video.h"

#include "platform/frame_copy.h"

void HeadlessVideo::FailOpen(VideoKind kind, bool fail) {
    (kind == VideoKind::DirectDraw ? failDirectDraw_ : failDrawDib_) = fail;
}

void HeadlessVideo::ChangeDisplay(const DesktopMode& desktop) {
    desktop_ = desktop;
    NoteDisplayChange();
}

WindowPlacement HeadlessVideo::Window() const {
    return fullScreen_ ? WindowPlacement{0, 0, desktop_.width, desktop_.height} : Placement();
}

void HeadlessVideo::FailLocks(SurfaceResult result, int times) {
    lockFailure_ = result;
    lockFailures_ = times;
}

void HeadlessVideo::FailBlits(SurfaceResult result, int times) {
    blitFailure_ = result;
    blitFailures_ = times;
}

SurfaceResult HeadlessVideo::Lock(LockedSurface* surface) {
    ++lockCalls_;
    // Every call is counted, but a failure is used up only while the output is open; a lock on
    // closed output goes to Video::Lock and the failure waits.
    if (lockFailures_ > 0 && IsOpen()) {
        --lockFailures_;
        return lockFailure_;
    }
    return Video::Lock(surface);
}

SurfaceResult HeadlessVideo::Blit() {
    ++blitCalls_;
    if (blitFailures_ > 0 && IsOpen()) {
        --blitFailures_;
        return blitFailure_;
    }
    return Video::Blit();
}

bool HeadlessVideo::Restore() {
    ++restoreCalls_;
    if (restoreFailures_ > 0) {
        --restoreFailures_;
        return false;
    }
    return true;
}

bool HeadlessVideo::OpenOutput(const VideoMode& mode, std::string* error) {
    // Both refusals leave fullScreen_ as it was: the failing kind gives a generic message, and a
    // full-screen open with the mode switch failing gives kVideoModeError.
    if (mode.kind == VideoKind::DirectDraw ? failDirectDraw_ : failDrawDib_) {
        *error = "Unable to open the screen";
        return false;
    }
    if (mode.fullScreen && failModeSwitch_) {
        *error = kVideoModeError;
        return false;
    }
    fullScreen_ = mode.fullScreen;
    return true;
}

void HeadlessVideo::CloseOutput() {
    fullScreen_ = false;
}

void HeadlessVideo::ShowFrame(const FrameView& frame) {
    ++framesShown_;
    const VideoMode& mode = Mode();
    // The buffer is sized from the current mode on every frame, so it follows a mode change.
    const size_t rowBytes = static_cast<size_t>(RowBytes(mode.width, mode.bitsPerPixel));
    lastFrame_.resize(rowBytes * static_cast<size_t>(mode.height));
    CopyFrameTopDown(frame, mode.width, mode.height, mode.bitsPerPixel, lastFrame_.data(), rowBytes);
}
