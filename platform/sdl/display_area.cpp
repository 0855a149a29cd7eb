/*
 * Finds the whole and the usable rectangle of the monitor a window is on, and recognises events
 * after which they may have changed. CurrentDisplayArea starts from SDL's bounds for the window's
 * display. On X11 it asks the server for RandR CRTCs and the window manager's _NET_WORKAREA
 * instead, and otherwise falls back to SDL's usable bounds. WatchDisplayChanges must run before
 * MayChangeDisplay can recognise RandR notices: it records the extension's first event number in
 * randrEvents, which MayChangeDisplay then reads.
 */
#include "platform/sdl/display_area.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef VONDREL_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#ifdef VONDREL_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#endif

namespace {

// The number of the first RandR event, once its notices are asked for; -1 before.
int randrEvents = -1;

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

int64_t Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    // The area is computed in int64_t, so large rectangles do not overflow int; rectangles that do
    // not meet give 0.
    return SDL_IntersectRect(&a, &b, &both) == SDL_TRUE ? int64_t{both.w} * both.h : 0;
}

#ifdef VONDREL_HAVE_X11
::Display* X11Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs info.version filled in first.
    SDL_VERSION(&info.version);
    // Null under any window system other than X11, so callers fall back to SDL's own answers.
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

bool HasRandr(::Display* x, int* events) {
#ifdef VONDREL_HAVE_XRANDR
    int errors = 0;
    int major = 0;
    int minor = 0;
    // XRRGetScreenResourcesCurrent needs RandR 1.3 or later.
    return XRRQueryExtension(x, events, &errors) && XRRQueryVersion(x, &major, &minor) &&
           (major > 1 || minor >= 3);
#else
    (void)x;
    (void)events;
    return false;
#endif
}

// The monitors as the X server has them now: the RandR CRTCs that show a mode, else the screen.
std::vector<SDL_Rect> Monitors(::Display* x) {
    const Window root = DefaultRootWindow(x);
    std::vector<SDL_Rect> monitors;
#ifdef VONDREL_HAVE_XRANDR
    int events = 0;
    // The Current variant returns the server's known configuration without probing outputs again.
    XRRScreenResources* resources = HasRandr(x, &events) ? XRRGetScreenResourcesCurrent(x, root) : nullptr;
    for (int i = 0; resources != nullptr && i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[i]);
        if (crtc == nullptr) continue;
        // A CRTC without a mode, or with zero size, shows nothing and is skipped.
        if (crtc->mode != None && crtc->width > 0 && crtc->height > 0)
            monitors.push_back(
                SDL_Rect{crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)});
        XRRFreeCrtcInfo(crtc);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
#endif
    Window top = None;
    int left = 0;
    int upper = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // Without usable CRTCs, the root window's size counts as one monitor at (0, 0).
    if (monitors.empty() && XGetGeometry(x, root, &top, &left, &upper, &width, &height, &border, &depth))
        monitors.push_back(SDL_Rect{0, 0, static_cast<int>(width), static_cast<int>(height)});
    return monitors;
}

// Up to count values of a 32-bit CARDINAL property of the screen's root window.
std::vector<long> RootCardinals(::Display* x, const char* name, long count) {
    std::vector<long> values;
    const Atom atom = XInternAtom(x, name, True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // With only_if_exists set to True, None means the atom was never created, so the property
    // cannot be set. count is in 32-bit units.
    if (atom == None || XGetWindowProperty(x, DefaultRootWindow(x), atom, 0, count, False, XA_CARDINAL, &type,
                                           &format, &items, &after, &data) != Success)
        return values;
    // Xlib hands 32-bit items over as longs.
    if (data != nullptr && type == XA_CARDINAL && format == 32) {
        const long* first = reinterpret_cast<const long*>(data);
        values.assign(first, first + items);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// The current desktop's work area (the screen less its panels), as the window manager sets it.
bool WorkArea(::Display* x, SDL_Rect* area) {
    constexpr long kMostDesktops = 1024;
    const std::vector<long> current = RootCardinals(x, "_NET_CURRENT_DESKTOP", 1);
    // A missing value means desktop 0. The clamp keeps 4 * (desktop + 1) small even for a bogus
    // value.
    const long desktop = current.empty() ? 0 : std::clamp(current[0], 0L, kMostDesktops - 1);
    // _NET_WORKAREA holds x, y, width and height for each desktop in turn. For desktop 2 this
    // reads 12 values and the rectangle starts at offset 8.
    const std::vector<long> work = RootCardinals(x, "_NET_WORKAREA", 4 * (desktop + 1));
    // Fewer values means no work area is set for this desktop.
    if (work.size() < static_cast<size_t>(4 * (desktop + 1))) return false;
    const long* rect = work.data() + 4 * desktop;
    *area = SDL_Rect{static_cast<int>(rect[0]), static_cast<int>(rect[1]), static_cast<int>(rect[2]),
                     static_cast<int>(rect[3])};
    return true;
}

// The area of the monitor the window is on, asked of the X server: the one where SDL's display of
// the window stands, else the one that holds most of the window.
bool X11DisplayArea(SDL_Window* window, const SDL_Rect& known, DisplayArea* area) {
    ::Display* x = X11Of(window);
    if (x == nullptr) return false;
    const std::vector<SDL_Rect> monitors = Monitors(x);
    if (monitors.empty()) return false;
    SDL_Rect placed{};
    SDL_GetWindowPosition(window, &placed.x, &placed.y);
    SDL_GetWindowSize(window, &placed.w, &placed.h);
    auto found = std::find_if(monitors.begin(), monitors.end(),
                              [&](const SDL_Rect& m) { return m.x == known.x && m.y == known.y; });
    if (found == monitors.end())
        found = std::max_element(monitors.begin(), monitors.end(), [&](const SDL_Rect& a, const SDL_Rect& b) {
            return Overlap(a, placed) < Overlap(b, placed);
        });
    area->bounds = *found;
    SDL_Rect work;
    // The work area can span several monitors, so it is clipped to this one. A missing or disjoint
    // work area leaves the whole monitor usable.
    if (!WorkArea(x, &work) || SDL_IntersectRect(&area->bounds, &work, &area->usable) != SDL_TRUE)
        area->usable = area->bounds;
    return true;
}
#endif

}  // namespace

bool operator==(const DisplayArea& a, const DisplayArea& b) {
    return SameRect(a.bounds, b.bounds) && SameRect(a.usable, b.usable);
}

bool CurrentDisplayArea(SDL_Window* window, DisplayArea* area) {
    // SDL gives a negative index on failure; display 0 is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_Rect known;
    if (SDL_GetDisplayBounds(display, &known) != 0) return false;
#ifdef VONDREL_HAVE_X11
    if (X11DisplayArea(window, known, area)) return true;
#endif
    area->bounds = known;
    // Where SDL cannot give usable bounds, the whole display counts as usable.
    if (SDL_GetDisplayUsableBounds(display, &area->usable) != 0) area->usable = known;
    return true;
}

void WatchDisplayChanges(SDL_Window* window) {
#if defined(VONDREL_HAVE_X11) && defined(VONDREL_HAVE_XRANDR)
    ::Display* x = X11Of(window);
    int events = 0;
    if (x == nullptr || !HasRandr(x, &events)) return;
    // SDL asks for the outputs' notices itself: the mask keeps them.
    XRRSelectInput(x, DefaultRootWindow(x),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(x);
    // Set only once the notices are asked for; until then it stays -1 and MayChangeDisplay ignores
    // every window-system event.
    randrEvents = events;
    // SDL drops SDL_SYSWMEVENT unless it is enabled, so without this no RandR notice would reach
    // the event queue.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

bool MayChangeDisplay(const SDL_Event& event) {
    switch (event.type) {
        case SDL_DISPLAYEVENT:
            return true;
        case SDL_WINDOWEVENT:
            return event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED;
#if defined(VONDREL_HAVE_X11) && defined(VONDREL_HAVE_XRANDR)
        case SDL_SYSWMEVENT: {
            const SDL_SysWMmsg* message = event.syswm.msg;
            // Before WatchDisplayChanges has succeeded, randrEvents is -1 and nothing here
            // matches.
            if (randrEvents < 0 || message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
            const int type = message->msg.x11.event.type;
            // RandR's events take RRNumberEvents numbers counting up from the first one.
            return type >= randrEvents && type < randrEvents + RRNumberEvents;
        }
#endif
        default:
            return false;
    }
}
