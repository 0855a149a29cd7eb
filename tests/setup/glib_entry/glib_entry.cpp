/*
 * Loads desktop entry files and image bytes through GLib and GdkPixbuf for the setup tests. Each
 * entry function loads the entry afresh through Load and holds it in an AppInfo, whose deleter
 * drops GLib's reference on every return path. StartThroughGlib reports failure as -1 with a
 * reason in *error. It leaves the launched child unreaped, so the caller can wait for it.
 * LoadPicture copies the decoded pixels out before releasing the loader.
 */
#include "tests/setup/glib_entry/glib_entry.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gdesktopappinfo.h>

#include <memory>

namespace {

struct Unref {
    void operator()(GDesktopAppInfo* info) const { g_object_unref(info); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, Unref>;

// Gives a null AppInfo when GLib cannot load the file; each caller tests it before use.
AppInfo Load(const std::string& entryFile) {
    return AppInfo(g_desktop_app_info_new_from_filename(entryFile.c_str()));
}

// GLib hands this the user data given to the launch call, here the address of StartThroughGlib's
// started.
void KeepPid(GDesktopAppInfo*, GPid pid, gpointer started) {
    *static_cast<pid_t*>(started) = pid;
}

}  // namespace

std::optional<std::string> GlibCommandLine(const std::string& entryFile) {
    const AppInfo info = Load(entryFile);
    if (!info) return std::nullopt;
    const char* line = g_app_info_get_commandline(G_APP_INFO(info.get()));
    // A loaded entry with no command line gives an empty string, not nothing.
    return std::string(line != nullptr ? line : "");
}

std::optional<std::string> GlibIconFile(const std::string& entryFile) {
    const AppInfo info = Load(entryFile);
    GIcon* icon = info ? g_app_info_get_icon(G_APP_INFO(info.get())) : nullptr;
    if (icon == nullptr || !G_IS_FILE_ICON(icon)) return std::nullopt;
    // The returned path is newly allocated, and null for a file with no local path; it is copied,
    // then freed.
    char* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
    if (path == nullptr) return std::nullopt;
    std::string file(path);
    g_free(path);
    return file;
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
    // If the launch reports success but the pid callback never ran, started is still -1, so the
    // error is set and -1 returned.
    if (started < 0) *error = "GLib started no process for " + entryFile;
    return started;
}

std::optional<LoadedPicture> LoadPicture(const std::string& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // A write that fails closes the loader itself.
    const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                              bytes.size(), nullptr) &&
                      gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<LoadedPicture> picture;
    // Only 8-bit samples are read; any other depth gives nothing.
    if (pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        picture.emplace();
        picture->width = gdk_pixbuf_get_width(pixbuf);
        picture->height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                // Rows may be padded, so the stride is used rather than width times channels: with
                // 3 channels and stride 12, pixel (2,1) starts at 12 + 6 = 18.
                const guchar* p = rows + static_cast<ptrdiff_t>(y) * stride + x * channels;
                picture->pixels.push_back(static_cast<uint32_t>(p[0]) << 24 |
                                          static_cast<uint32_t>(p[1]) << 16 |
                                          static_cast<uint32_t>(p[2]) << 8 | (channels == 4 ? p[3] : 0xFFu));
            }
    }
    // The pixbuf belongs to the loader; its pixels were already copied out.
    g_object_unref(loader);
    return picture;
}
