// The install dialog's "..." button: a folder chooser, and the rule that makes an install folder
// of the folder chosen.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

// The install folder for a folder chosen: the folder itself when its path names "Vondrel"
// (case-sensitive) anywhere, else the folder with "/Vondrel" appended (one trailing '/' dropped
// first, so that the root gives "/Vondrel").
std::string BrowsedFolder(const std::string& chosen);

// The folder a chooser opens on for the text of the folder box: the folder it names ("~" standing
// for home, as setup takes it), or the nearest folder above it that exists; home for a text that
// names no full path.
std::string ChooserStart(const std::string& typed, const std::string& home);

// Opens a modal folder chooser over owner on the folder start, titled title, with buttons cancel
// and choose. chosen gets the folder chosen (in the system's encoding); cancelling calls nothing.
void OpenFolderChooser(GtkWindow* owner, const std::string& start, const std::string& title,
                       const std::string& cancel, const std::string& choose,
                       std::function<void(const std::string& folder)> chosen);
