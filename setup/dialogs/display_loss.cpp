#include "setup/dialogs/display_loss.h"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<void (*)()> onLost{nullptr};
XIOErrorHandler previous = nullptr;

int OnIoError(Display*) {
    if (void (*lost)() = onLost.load()) lost();
    for (;;) pause();
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(void (*lost)()) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    onLost.store(lost);
    previous = XSetIOErrorHandler(OnIoError);
    watching_ = true;
}

DisplayLossWatch::~DisplayLossWatch() {
    if (!watching_) return;
    XSetIOErrorHandler(previous);
    onLost.store(nullptr);
}
