/*
 * Repairs text with g_utf8_make_valid; empty text returns empty without calling GLib.
 */
#include "setup/dialogs/valid_text.h"

#include <glib.h>

std::string ValidUtf8(std::string_view text) {
    if (text.empty()) return {};
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}
