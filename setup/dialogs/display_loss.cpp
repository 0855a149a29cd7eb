#include "setup/dialogs/display_loss.h"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace {

std::atomic<void (*)(const std::string&)> onLost{nullptr};
XIOErrorHandler previousIo = nullptr;
XErrorHandler previousError = nullptr;
// The text of the X error whose handler runs on this thread, while the toolkit's handler decides
// on it.
thread_local const char* errorInHand = nullptr;
// The rest is read and written on the thread that runs the toolkit, as the display's events and
// errors come. Every window whose destruction the display has reported:
std::vector<XID> destroyed;
// The error code of the rendering extension's "no such picture", when the display has the extension.
int badPicture = -1;
// Requests sent before this one may have met a window of ours that another client destroyed, or what
// the toolkit was making to draw in it.
unsigned long gonePast = 0;

[[noreturn]] void Lose(const std::string& reason) {
    if (void (*lost)(const std::string&) = onLost.load()) lost(reason);
    for (;;) pause();
}

int OnIoError(Display*) {
    Lose({});
}

GdkFilterReturn NoteDestroyed(GdkXEvent* event, GdkEvent*, gpointer) {
    const auto* x = static_cast<const XEvent*>(event);
    if (x->type == DestroyNotify) destroyed.push_back(x->xdestroywindow.window);
    return GDK_FILTER_CONTINUE;
}

// A window the toolkit has, or had until the display reported its destruction.
bool IsOurs(XID window) {
    GdkDisplay* display = gdk_display_get_default();
    return (display != nullptr && gdk_x11_window_lookup_for_display(display, window) != nullptr) ||
           std::find(destroyed.begin(), destroyed.end(), window) != destroyed.end();
}

// An error that says a window of ours is not there: another client destroyed it, and what the
// toolkit asked of it, or of what it made to draw in it, before reading of the destruction comes to
// nothing. The dialog that held the window ends as a cancel once the toolkit reads of it.
bool OfAWindowGone(Display* display, const XErrorEvent& error) {
    const int code = error.error_code;
    if ((code == BadWindow || code == BadDrawable) && IsOurs(error.resourceid)) {
        gonePast = std::max(gonePast, NextRequest(display));
        return true;
    }
    const bool noSuchThing =
        code == BadWindow || code == BadDrawable || code == BadPixmap || code == BadGC || code == badPicture;
    return noSuchThing && error.serial < gonePast;
}

int OnError(Display* display, XErrorEvent* error) {
    if (OfAWindowGone(display, *error)) return 0;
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
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "RENDER", &opcode, &event, &error))
        badPicture = error + 1;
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
    destroyed.clear();
    gonePast = 0;
    onLost.store(nullptr);
}
