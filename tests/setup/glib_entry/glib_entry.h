// Menu entry files as GLib, which most desktops' launchers use, loads and starts them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// The command line GLib keeps for the entry file (its Exec value); nothing when GLib does not load
// the entry, as a launcher then shows none.
std::optional<std::string> GlibCommandLine(const std::string& entryFile);

// Starts the entry as a launcher does (its Exec line's program, in its Path folder) and gives the
// child's process id, for the caller to wait for; -1, with *error saying why, when GLib does not
// load or start it.
pid_t StartThroughGlib(const std::string& entryFile, std::string* error);
