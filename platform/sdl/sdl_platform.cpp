/*
 * Builds the SDL-backed platform: it starts SDL's video, joystick and event subsystems, opens a
 * hidden 640x480 window with a renderer, and then builds the app, video and input objects over
 * them and attaches the video and input to the app. The destructor undoes these steps in reverse
 * order. HasDisplay tells whether the video driver SDL picked can show anything. CreatePlatform
 * chooses between this and the headless platform.
 */
#include "platform/sdl/sdl_platform.h"

#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/lost_display.h"

namespace {

constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS;

// Gives the window icon; an icon whose pixels do not fill it is none.
void SetIcon(SDL_Window* window, const RgbaImage& icon) {
    // The pixel count must equal width times height, so a 32x32 icon needs exactly 1024 entries;
    // any other count leaves the window with no icon of its own.
    if (icon.width == 0 || icon.height == 0 || icon.width > 1024 || icon.height > 1024 ||
        icon.pixels.size() != size_t{icon.width} * icon.height)
        return;
    // SDL only reads the pixels, and copies them before this returns.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(icon.pixels.data()), static_cast<int>(icon.width),
        static_cast<int>(icon.height), 32, static_cast<int>(icon.width * 4), SDL_PIXELFORMAT_RGBA8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const std::string& title, const RgbaImage& icon,
                                                 std::string* error) {
    // Key is private to SdlPlatform, so only its members can build one, even though the
    // constructor is public for make_unique.
    auto platform = std::make_unique<SdlPlatform>(Key{});
    // Returning early destroys platform, and its destructor undoes only what is already set up.
    // This works because sdlStarted_ is set right after init succeeds.
    auto fail = [&] {
        if (error) *error = SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(kSubsystems) != 0) return fail();
    platform->sdlStarted_ = true;
    EndProcessOnLostDisplay();
    // SDL takes window titles as UTF-8, while title arrives in the program's code page.
    const std::string utf8Title = CodePageConverter().ToUtf8(title);
    platform->window_ = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         640, 480, SDL_WINDOW_HIDDEN);
    if (!platform->window_) return fail();
    SetIcon(platform->window_, icon);
    // A renderer with default flags is tried first; the software renderer is the fallback when
    // none of those can be made.
    platform->renderer_ = SDL_CreateRenderer(platform->window_, -1, 0);
    if (!platform->renderer_)
        platform->renderer_ = SDL_CreateRenderer(platform->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!platform->renderer_) return fail();
    platform->app_ = std::make_unique<SdlApp>(platform->window_);
    platform->video_ = std::make_unique<SdlVideo>(*platform->app_, platform->window_, platform->renderer_);
    platform->input_ = std::make_unique<SdlInput>(*platform->app_, platform->window_, platform->renderer_);
    // Attach needs both objects to exist first, and the destructor detaches them before they are
    // freed.
    platform->app_->Attach(platform->video_.get(), platform->input_.get());
    SDL_StartTextInput();
    return platform;
}

// The game thread is stopped first, so no frame or input call reaches objects that are being torn
// down.
SdlPlatform::~SdlPlatform() {
    if (app_) {
        app_->StopGameThread();
        app_->Attach(nullptr, nullptr);
    }
    // Input and video hold references to app_, so they go first. The video's texture belongs to
    // the renderer, so the renderer must still exist when video_ is freed, and the renderer must
    // go before the window it draws to.
    input_.reset();
    video_.reset();
    app_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(kSubsystems);
}

bool SdlPlatform::HasDisplay() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    // Example: "x11" returns true at once. "dummy" returns true only when SDL_VIDEODRIVER contains
    // "dummy". This is a substring test, so "dummy,x11" also counts as asking for it.
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

std::unique_ptr<Platform> CreatePlatform(PlatformKind kind, const std::string& title, const RgbaImage& icon,
                                         std::string* error) {
    if (kind == PlatformKind::Headless) return std::make_unique<HeadlessPlatform>();
    return SdlPlatform::Create(title, icon, error);
}
