/*
 * Keeps one shared set of request hooks, behind functions that answer false or null, or do
 * nothing, when a hook is empty. A WindowRequestScope replaces the hooks with ones that serve its
 * own dialog value and pass every other value to the hooks they replaced. On destruction it
 * restores those hooks, so scopes must end in the reverse order of their creation.
 */
#include "ui/window_requests.h"

#include "foundation/engine_string.h"
#include "ui/dialog_window.h"

WindowRequests& WindowRequestHooks() {
    // A function-local static, built on first use.
    static WindowRequests hooks;
    return hooks;
}

bool WindowPrimaryHeld(uint32_t dialog) {
    const auto& held = WindowRequestHooks().primaryHeld;
    return held ? held(dialog) : false;
}

void WindowSetHint(uint32_t dialog, std::string_view text) {
    const auto& setHint = WindowRequestHooks().setHint;
    if (setHint) setHint(dialog, text);
}

void WindowPostMessage(uint32_t dialog, int32_t code, int32_t p1, int32_t p2) {
    const auto& post = WindowRequestHooks().postMessage;
    if (post) post(dialog, code, p1, p2);
}

DialogWindow* RunningWindow(uint32_t dialog) {
    const auto& window = WindowRequestHooks().window;
    return window ? window(dialog) : nullptr;
}

// previous_ copies the hooks in place before any are replaced.
WindowRequestScope::WindowRequestScope(DialogWindow& window) : previous_(WindowRequestHooks()) {
    // Requests can come after a script deleted the window and before its loop notices: they are
    // dropped then.
    const uint32_t own = window.DialogValue();
    WindowRequests routed;
    // Each hook captures the window's life token rather than the window, and reads it again on
    // every call.
    routed.primaryHeld = [life = window.LifeToken(), own, previous = previous_.primaryHeld](uint32_t dialog) {
        if (dialog != own) return previous ? previous(dialog) : false;
        return *life != nullptr && (*life)->PrimaryHeld();
    };
    routed.setHint = [life = window.LifeToken(), own, previous = previous_.setHint](uint32_t dialog,
                                                                                    std::string_view text) {
        if (dialog != own) {
            if (previous) previous(dialog, text);
            return;
        }
        if (*life != nullptr) (*life)->SetHint(String::FromBytes(text.data(), text.size()));
    };
    routed.postMessage = [life = window.LifeToken(), own, previous = previous_.postMessage](
                             uint32_t dialog, int32_t code, int32_t p1, int32_t p2) {
        if (dialog != own) {
            if (previous) previous(dialog, code, p1, p2);
            return;
        }
        if (*life != nullptr) (*life)->PostMessage(code, p1, p2);
    };
    routed.window = [life = window.LifeToken(), own,
                     previous = previous_.window](uint32_t dialog) -> DialogWindow* {
        if (dialog != own) return previous ? previous(dialog) : nullptr;
        return *life;
    };
    // Each routed hook holds its own copy of the previous one, so the chain does not depend on
    // previous_.
    WindowRequestHooks() = std::move(routed);
}

WindowRequestScope::~WindowRequestScope() {
    WindowRequestHooks() = std::move(previous_);
}
