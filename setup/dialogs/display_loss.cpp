#include "setup/dialogs/display_loss.h"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace {

using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

std::atomic<void (*)(const std::string&)> onLost{nullptr};
XIOErrorHandler previousIo = nullptr;
XErrorHandler previousError = nullptr;
// The text of the X error whose handler runs on this thread, while the toolkit's handler decides
// on it.
thread_local const char* errorInHand = nullptr;
// The rest is read and written on the thread that runs the toolkit, as the display's events and
// errors are read and as its requests are made.
GdkDisplay* watched = nullptr;
// The codes of the errors that say a thing is not there, and what the watch stands in front of: the
// display's converters of those errors (by code) and of DestroyNotify, and its allocator of the ids
// that requests make things under.
std::vector<int> noSuchThing;
std::array<WireToError, 256> previousWireError{};
WireToEvent previousWireDestroy = nullptr;
XID (*previousAllocate)(Display*) = nullptr;
// Every window of the toolkit's whose destruction the display has reported.
std::vector<XID> destroyed;
// A window of ours that another client destroyed, and the requests that may have met it, or what
// the toolkit made to draw in it: those the server ran after the destruction (serial above after),
// until the toolkit has let the window go (serial below until; 0 while it has not).
struct Going {
    XID window;
    unsigned long after;
    unsigned long until;
};
std::vector<Going> going;
guint lettingGo = 0;  // the idle that closes the goings the toolkit has let go
// The ids handed out lately, each with the serial of the request that makes its thing: more than
// the toolkit makes between two readings of the display's errors.
struct Made {
    unsigned long serial;
    XID thing;
};
std::array<Made, 1024> made{};
size_t madeCount = 0;
// What requests refused for a window gone would have made.
std::vector<XID> unmade;

[[noreturn]] void Lose(const std::string& reason) {
    if (void (*lost)(const std::string&) = onLost.load()) lost(reason);
    for (;;) pause();
}

int OnIoError(Display*) {
    Lose({});
}

bool Holds(const std::vector<XID>& ids, XID id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A window the toolkit has, or had until the display reported its destruction.
bool IsOurs(XID window) {
    return gdk_x11_window_lookup_for_display(watched, window) != nullptr || Holds(destroyed, window);
}

// An error that says a window of ours is not there (another client destroyed it, and the toolkit
// asked something of it before reading so), or something the toolkit made to draw in it. What the
// request refused would have made is not there either: the toolkit may keep it and use it long
// after (cairo keeps its GCs).
bool OfAWindowGone(const XErrorEvent& error) {
    const XID thing = error.resourceid;
    const bool windowGone =
        (error.error_code == BadWindow || error.error_code == BadDrawable) && IsOurs(thing);
    const bool whileGoing = std::any_of(going.begin(), going.end(), [&](const Going& gone) {
        return error.serial > gone.after && (gone.until == 0 || error.serial < gone.until);
    });
    if (!windowGone && !whileGoing && !Holds(unmade, thing)) return false;
    for (const Made& request : made)
        if (request.serial == error.serial && request.thing != 0) unmade.push_back(request.thing);
    return true;
}

// Errors are decided here, as they are read and before any handler sees them: while one of the
// toolkit's error traps is open its own handler stands in for ours, and would end the process for
// an error that came before the trap. An error of a window gone never reaches a handler; the
// dialog that held the window ends as a cancel once the toolkit reads of its destruction.
Bool ConvertError(Display* display, XErrorEvent* error, xError* wire) {
    const WireToError previous = previousWireError[error->error_code];
    if (previous != nullptr && !previous(display, error, wire)) return False;
    return OfAWindowGone(*error) ? False : True;
}

// The display reports a destruction before any error it causes: noted as it is read, so that the
// errors read after it are known for what they are even before the toolkit reads the event.
Bool ConvertDestroyNotify(Display* display, XEvent* event, xEvent* wire) {
    if (!previousWireDestroy(display, event, wire)) return False;
    const XDestroyWindowEvent& destroy = event->xdestroywindow;
    GdkWindow* window = gdk_x11_window_lookup_for_display(watched, destroy.window);
    if (destroy.send_event || window == nullptr) return True;
    destroyed.push_back(destroy.window);
    // The toolkit marks a window it destroys itself at once.
    if (!gdk_window_is_destroyed(window)) going.push_back({destroy.window, destroy.serial, 0});
    return True;
}

// A request that makes a thing takes its id once the request is begun: the display's count of
// requests is then that request's serial.
XID Allocate(Display* display) {
    const XID id = previousAllocate(display);
    made[madeCount++ % made.size()] = {NextRequest(display) - 1, id};
    return id;
}

gboolean LetGo(gpointer) {
    lettingGo = 0;
    for (Going& gone : going)
        if (gone.until == 0 && gdk_x11_window_lookup_for_display(watched, gone.window) == nullptr)
            gone.until = NextRequest(GDK_DISPLAY_XDISPLAY(watched));
    return G_SOURCE_REMOVE;
}

// The toolkit takes a destruction in as it reads the event: once that is over, it asks nothing more
// of the window.
GdkFilterReturn NoteDestroyed(GdkXEvent* event, GdkEvent*, gpointer) {
    if (static_cast<const XEvent*>(event)->type == DestroyNotify && lettingGo == 0)
        lettingGo = g_idle_add(LetGo, nullptr);
    return GDK_FILTER_CONTINUE;
}

int OnError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    errorInHand = text;
    const int result = previousError != nullptr ? previousError(display, error) : 0;
    errorInHand = nullptr;
    return result;
}

// What the toolkit says just before it ends the process for an X error it did not trap: the error
// in hand, or, when the toolkit's own handler took the error (while one of its traps was open), the
// error named in its report.
std::optional<std::string> FatalXError(const GLogField* fields, gsize count) {
    if (errorInHand != nullptr) return std::string(errorInHand);
    std::string_view domain, message;
    for (gsize i = 0; i < count; ++i) {
        const std::string_view key = fields[i].key;
        const auto* value = static_cast<const char*>(fields[i].value);
        if (value == nullptr || fields[i].length >= 0) continue;  // text fields end with a NUL
        if (key == "GLIB_DOMAIN") domain = value;
        if (key == "MESSAGE") message = value;
    }
    if (domain != "Gdk" || message.find("received an X Window System error") == std::string_view::npos)
        return std::nullopt;
    const std::string_view opening = "The error was '";
    const size_t from = message.find(opening);
    if (from == std::string_view::npos) return std::string("X protocol error");
    const std::string_view rest = message.substr(from + opening.size());
    return std::string(rest.substr(0, rest.find('\'')));
}

GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    constexpr int kReports = G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING;
    if ((level & kReports) != 0 && onLost.load() != nullptr) {
        if (const std::optional<std::string> error = FatalXError(fields, count)) Lose(*error);
    }
    return g_log_writer_default(level, fields, count, data);
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(void (*lost)(const std::string& reason)) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    // A process has one log writer; this one passes everything on while no watch is there.
    static std::once_flag writer;
    std::call_once(writer, [] { g_log_set_writer_func(WriteLog, nullptr, nullptr); });
    onLost.store(lost);
    watched = display;
    Display* own = GDK_DISPLAY_XDISPLAY(display);
    // A window, a drawable, a pixmap, a GC, and the rendering extension's picture when the display
    // has the extension.
    noSuchThing = {BadWindow, BadDrawable, BadPixmap, BadGC};
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(own, "RENDER", &opcode, &event, &error)) noSuchThing.push_back(error + 1);
    for (int code : noSuchThing) previousWireError[code] = XESetWireToError(own, code, ConvertError);
    previousWireDestroy = XESetWireToEvent(own, DestroyNotify, ConvertDestroyNotify);
    previousAllocate = std::exchange(own->resource_alloc, Allocate);
    gdk_window_add_filter(nullptr, NoteDestroyed, nullptr);
    previousIo = XSetIOErrorHandler(OnIoError);
    previousError = XSetErrorHandler(OnError);
    watching_ = true;
}

DisplayLossWatch::~DisplayLossWatch() {
    if (!watching_) return;
    XSetErrorHandler(previousError);
    XSetIOErrorHandler(previousIo);
    gdk_window_remove_filter(nullptr, NoteDestroyed, nullptr);
    if (lettingGo != 0) g_source_remove(lettingGo);
    lettingGo = 0;
    Display* own = GDK_DISPLAY_XDISPLAY(watched);
    XESetWireToEvent(own, DestroyNotify, previousWireDestroy);
    own->resource_alloc = previousAllocate;
    made.fill({});
    madeCount = 0;
    for (int code : noSuchThing) XESetWireToError(own, code, previousWireError[code]);
    previousWireError.fill(nullptr);
    destroyed.clear();
    going.clear();
    unmade.clear();
    watched = nullptr;
    onLost.store(nullptr);
}
