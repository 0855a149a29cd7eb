/*
 * Implements Video over an SDL window. Calls from the game thread that touch the window or
 * renderer go through app_.RunOnMain. Frames instead pass through a mailbox: ShowFrame converts
 * each frame into pending_ under mailboxMutex_, raises framePending_ and wakes the main thread.
 * UploadPendingFrame then swaps the frame into shown_ and streams it into the texture made by
 * OpenOnMain. A frame whose size or depth no longer matches the texture is dropped. FollowDisplay
 * compares the display area with the last one seen, so that a full-screen picture follows its
 * display and the base's change counter moves on.
 */
#include "platform/sdl/sdl_video.h"

#include <algorithm>
#include <utility>

#include "platform/frame_copy.h"
#include "platform/sdl/sdl_app.h"

SdlVideo::SdlVideo(SdlApp& app, SDL_Window* window, SDL_Renderer* renderer)
    : app_(app), window_(window), renderer_(renderer) {
    // The display the window starts on becomes the baseline, so FollowDisplay reacts only to a
    // later change.
    CurrentDisplayArea(window_, &displaySeen_);
    WatchDisplayChanges(window_);
}

SdlVideo::~SdlVideo() {
    Close();
    if (texture_) SDL_DestroyTexture(texture_);
}

DesktopMode SdlVideo::Desktop() const {
    // Each field starts from desktop_ and is replaced only when the matching SDL query succeeds.
    DesktopMode desktop = desktop_;
    app_.RunOnMain([&] {
        SDL_DisplayMode mode;
        // A negative index means SDL could not tell the window's display; in that case display 0
        // is asked.
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0)
            desktop.bitsPerPixel = static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
        DisplayArea area;
        if (CurrentDisplayArea(window_, &area)) {
            desktop.width = area.bounds.w;
            desktop.height = area.bounds.h;
        }
    });
    return desktop;
}

WindowPlacement SdlVideo::WindowRoom() const {
    // When the display area cannot be read, the lambda returns early and the base's whole-desktop
    // answer stands.
    WindowPlacement room = Video::WindowRoom();
    app_.RunOnMain([&] {
        DisplayArea area;
        if (!CurrentDisplayArea(window_, &area)) return;
        const SDL_Rect& usable = area.usable;
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        // If the frame sizes are unknown, they count as zero and the room is the full usable area.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        // Example: usable {0,0,1920,1040} with top 30 and left, right and bottom 1 each gives
        // {1,30,1918,1009}.
        room = WindowPlacement{usable.x + left, usable.y + top, usable.w - left - right,
                               usable.h - top - bottom};
    });
    return room;
}

void SdlVideo::PlaceWindow(const WindowPlacement& placement) {
    // The placement is recorded even when the window is full screen and is left unmoved.
    Video::PlaceWindow(placement);
    app_.RunOnMain([&] {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
        SDL_SetWindowPosition(window_, placement.x, placement.y);
        // A width or height of zero or less moves the window but keeps its size.
        if (placement.width > 0 && placement.height > 0)
            SDL_SetWindowSize(window_, placement.width, placement.height);
    });
}

bool SdlVideo::OpenOutput(const VideoMode& mode, std::string* error) {
    bool opened = false;
    app_.RunOnMain([&] { opened = OpenOnMain(mode); });
    if (!opened) *error = kVideoModeError;
    return opened;
}

void SdlVideo::CloseOutput() {
    app_.RunOnMain([&] { CloseOnMain(); });
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    // A frame still waiting from the closed mode is discarded. The lock keeps this from landing in
    // the middle of a ShowFrame that is filling pending_.
    framePending_.store(false);
}

bool SdlVideo::OpenOnMain(const VideoMode& mode) {
    // 8-bit frames arrive already expanded to 32-bit pixels by ShowFrame. 16-bit modes use 555 for
    // DrawDib or a native 555 screen and 565 otherwise, which matches what the base's PixelFormat
    // reports.
    uint32_t format = SDL_PIXELFORMAT_RGB888;
    if (mode.bitsPerPixel == 16)
        format = (mode.kind == VideoKind::DrawDib || NativePixelFormat() == 555) ? SDL_PIXELFORMAT_RGB555
                                                                                 : SDL_PIXELFORMAT_RGB565;
    const bool placed = mode.fullScreen ? CoverDisplay() : ShowWindowed(mode.width, mode.height);
    // The picture keeps its 4:3 shape at any window size: scaled to fit, centred, black bars beside,
    // and pointer positions come back in picture pixels.
    if (placed && SDL_RenderSetLogicalSize(renderer_, mode.width, mode.height) == 0)
        texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, mode.width, mode.height);
    // texture_ is null on entry because Video::Open closes any open mode first, so this also
    // catches a failed placement or logical size. In that case full screen is dropped so the
    // desktop is not left covered.
    if (!texture_) {
        SDL_SetWindowFullscreen(window_, 0);
        return false;
    }
    // These are kept so UploadPendingFrame can tell whether a frame belongs to this mode.
    textureWidth_ = mode.width;
    textureHeight_ = mode.height;
    textureBits_ = mode.bitsPerPixel;
    covering_ = mode.fullScreen;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // The window is cleared to black before its first frame, so it shows no stale contents.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

bool SdlVideo::CoverDisplay() {
    DisplayArea area;
    if (!CurrentDisplayArea(window_, &area)) return false;
    const SDL_Rect& bounds = area.bounds;
    // Without a window manager a full-screen request changes nothing: the window is made to cover
    // the display itself first, and then asked to be full screen for the managers that honour it.
    // A full-screen window is neither moved nor sized: it leaves full screen for that.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    // The desktop variant of full screen keeps the display's real mode, and the renderer scales
    // the picture into it.
    return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool SdlVideo::ShowWindowed(int32_t width, int32_t height) {
    // A window that covered the display is framed again and centred.
    const bool covered = (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) != 0;
    // If the window cannot leave full screen, the windowed mode fails before anything else is
    // changed.
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, width, height);
    if (covered) {
        const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    return true;
}

void SdlVideo::FollowDisplay() {
    DisplayArea area;
    // When the area is unreadable or equals the last one seen, nothing happens, so repeated events
    // cost nothing.
    if (!CurrentDisplayArea(window_, &area) || area == displaySeen_) return;
    displaySeen_ = area;
    if (covering_) CoverDisplay();
    NoteDisplayChange();
}

void SdlVideo::CloseOnMain() {
    covering_ = false;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    // Zeroing the texture's size and depth makes any frame queued before the close mismatch and be
    // dropped.
    textureWidth_ = textureHeight_ = textureBits_ = 0;
    // The desktop gets its own mode back; the window stays for the next mode.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
}

void SdlVideo::ShowFrame(const FrameView& frame) {
    // Runs on the game thread. pending_ is overwritten even if the last frame was never uploaded,
    // so only the newest frame waits, and FramesUploaded can fall behind FramesShown.
    const VideoMode& mode = Mode();
    {
        std::lock_guard<std::mutex> lock(mailboxMutex_);
        pending_.width = mode.width;
        pending_.height = mode.height;
        pending_.bitsPerPixel = mode.bitsPerPixel;
        const size_t pixels = static_cast<size_t>(mode.width) * static_cast<size_t>(mode.height);
        if (mode.bitsPerPixel == 8) {
            // Example: in 640x480 8-bit mode there is one 32-bit pixel per screen pixel, giving
            // 307200 entries with rows 2560 bytes apart.
            pending_.pitch = mode.width * 4;
            pending_.pixels.resize(pixels);
            ExpandPalettedFrame(frame, mode.width, mode.height, CurrentPalette(), pending_.pixels.data());
        } else {
            pending_.pitch = RowBytes(mode.width, mode.bitsPerPixel);
            // 16-bit pixels are packed two to an entry, rounded up, so 640x480 takes 153600
            // entries.
            pending_.pixels.resize((pixels * 2 + 3) / 4);
            CopyFrameTopDown(frame, mode.width, mode.height, mode.bitsPerPixel,
                             reinterpret_cast<uint8_t*>(pending_.pixels.data()),
                             static_cast<size_t>(pending_.pitch));
        }
        // The flag is raised inside the lock, so the main thread never swaps a half-filled buffer.
        framePending_.store(true);
    }
    app_.WakeMain();
}

void SdlVideo::UploadPendingFrame() {
    // A cheap check without the lock skips the common empty case. It is checked again under the
    // lock because CloseOutput may clear it in between.
    if (!framePending_.load()) return;
    {
        std::lock_guard<std::mutex> lock(mailboxMutex_);
        if (!framePending_.load()) return;
        // Swapping keeps both buffers' memory, so the next ShowFrame can reuse shown_'s capacity
        // instead of allocating. The upload below runs outside the lock, so the game thread can
        // fill pending_ meanwhile.
        std::swap(shown_, pending_);
        framePending_.store(false);
    }
    // A frame made for a mode that has gone since is dropped.
    if (!texture_ || shown_.width != textureWidth_ || shown_.height != textureHeight_ ||
        shown_.bitsPerPixel != textureBits_)
        return;
    SDL_UpdateTexture(texture_, nullptr, shown_.pixels.data(), shown_.pitch);
    Redraw();
    uploaded_.fetch_add(1);
}

void SdlVideo::Redraw() {
    if (!texture_) return;
    // Clearing to black first keeps the bars beside the scaled picture black. The null rectangles
    // copy the whole texture onto the whole logical area.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
