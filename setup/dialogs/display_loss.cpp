#include "setup/dialogs/display_loss.h"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>

namespace {

std::atomic<void (*)(const std::string&)> onLost{nullptr};
XIOErrorHandler previousIo = nullptr;
XErrorHandler previousError = nullptr;
// The text of the X error whose handler runs on this thread, while the toolkit's handler decides
// on it.
thread_local const char* errorInHand = nullptr;

[[noreturn]] void Lose(const std::string& reason) {
    if (void (*lost)(const std::string&) = onLost.load()) lost(reason);
    for (;;) pause();
}

int OnIoError(Display*) {
    Lose({});
}

// A window of ours that the display says is not there was destroyed by another client, and the
// toolkit has yet to read that it was: what it asked of the window meanwhile comes to nothing, and
// the dialog that held it ends once the toolkit reads of the destruction.
bool WindowGoneBehindTheToolkit(const XErrorEvent& error) {
    if (error.error_code != BadWindow && error.error_code != BadDrawable) return false;
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && gdk_x11_window_lookup_for_display(display, error.resourceid) != nullptr;
}

int OnError(Display* display, XErrorEvent* error) {
    if (WindowGoneBehindTheToolkit(*error)) return 0;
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
    previousIo = XSetIOErrorHandler(OnIoError);
    previousError = XSetErrorHandler(OnError);
    watching_ = true;
}

DisplayLossWatch::~DisplayLossWatch() {
    if (!watching_) return;
    XSetErrorHandler(previousError);
    XSetIOErrorHandler(previousIo);
    onLost.store(nullptr);
}
