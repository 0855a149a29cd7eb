// Menu entry files as GLib, which most desktops' launchers use, loads and starts them, and the
// pictures they show.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line GLib keeps for the entry file (its Exec value); nothing when GLib does not load
// the entry, as a launcher then shows none.
std::optional<std::string> GlibCommandLine(const std::string& entryFile);

// The image file GLib shows as the entry's icon, as GLib reads it back from the entry: nothing when
// GLib does not load the entry or its icon is no file.
std::optional<std::string> GlibIconFile(const std::string& entryFile);

// Starts the entry as a launcher does (its Exec line's program, in its Path folder) and gives the
// child's process id, for the caller to wait for; -1, with *error saying why, when GLib does not
// load or start it.
pid_t StartThroughGlib(const std::string& entryFile, std::string* error);

// A picture as the desktop's image loader (GdkPixbuf) reads it from a file's bytes: its pixels top
// row first, each 0xRRGGBBAA; nothing when it cannot read them.
struct LoadedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
std::optional<LoadedPicture> LoadPicture(const std::string& bytes);
