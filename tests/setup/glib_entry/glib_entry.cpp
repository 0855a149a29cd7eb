#include "tests/setup/glib_entry/glib_entry.h"

#include <gio/gdesktopappinfo.h>

#include <memory>

namespace {

struct Unref {
    void operator()(GDesktopAppInfo* info) const { g_object_unref(info); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, Unref>;

AppInfo Load(const std::string& entryFile) {
    return AppInfo(g_desktop_app_info_new_from_filename(entryFile.c_str()));
}

void KeepPid(GDesktopAppInfo*, GPid pid, gpointer started) {
    *static_cast<pid_t*>(started) = pid;
}

}  // namespace

std::optional<std::string> GlibCommandLine(const std::string& entryFile) {
    const AppInfo info = Load(entryFile);
    if (!info) return std::nullopt;
    const char* line = g_app_info_get_commandline(G_APP_INFO(info.get()));
    return std::string(line != nullptr ? line : "");
}

pid_t StartThroughGlib(const std::string& entryFile, std::string* error) {
    const AppInfo info = Load(entryFile);
    if (!info) {
        *error = "GLib does not load " + entryFile;
        return -1;
    }
    pid_t started = -1;
    GError* failure = nullptr;
    // The child is left for the caller to reap, so that it can tell how the program ended.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_desktop_app_info_launch_uris_as_manager(info.get(), nullptr, nullptr, flags, nullptr, nullptr,
                                                   KeepPid, &started, &failure)) {
        *error = "GLib does not start " + entryFile + ": " + (failure != nullptr ? failure->message : "");
        if (failure != nullptr) g_error_free(failure);
        return -1;
    }
    if (started < 0) *error = "GLib started no process for " + entryFile;
    return started;
}
