// What the setup tools may touch, decided here for every caller (the folder question, extraction,
// settling a journal, uninstall, the record check): the install folders they take, which are the
// ones uninstall can remove, and below such a folder the files and folders of exactly the names
// given, reached without following links. A link planted in the folder (or a file where a folder
// should be) makes a name refused, never a way out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/folder_handle.h"
#include "setup/setup_words.h"

// A folder the tools were asked to install into or remove from.
struct FolderCheck {
    std::string folder;           // taken: absolute, in real form, ending with '/'; refused: as given
    std::optional<Text> refusal;  // why the tools do not take it; nothing when they do
};

// path: absolute, as typed (after "~" was expanded) or recorded. Taken in real form, once: every
// link and "/proc" name on the way resolved (the nearest folder of it that is there, with the
// missing ones after it), so that what is installed into, recorded and named in the menu entries
// is where the files are, whatever the working folder. Refused: a path that is not absolute, is not
// UTF-8 or holds a control character (no menu entry could name it), goes up with "..", or is the
// root folder, the home folder or a folder that holds it (spelled any way, links resolved).
// homeFolder may be empty (unknown).
FolderCheck CheckInstallFolder(std::string_view path, const std::string& homeFolder);

// The components of an absolute path, without empty and "." ones; nothing when one is "..".
std::optional<std::vector<std::string>> AbsoluteComponents(std::string_view path);

// Where a folder the tools made (absolute, as the journal and the room's copy name it) stands to the
// install folder root (ending with '/'): root itself or a folder on the way to it, or below it (its
// components from root); nothing for any other, which no run into root could have made.
struct MadeFolder {
    bool onTheWay = false;
    std::vector<std::string> below;
};
std::optional<MadeFolder> MadeFolderOf(const std::string& root, std::string_view folder);

// Removes folder, one the tools made for the install in the handle's folder (absolute, as
// MadeFolderOf takes it), when it is empty: one below it through the handle, the folder itself and
// those on the way to it walked from the root folder without links (and synced at once). Missing:
// not there, or no run into that folder could have made it; Refused: no folder stands there.
Reached RemoveMadeFolder(FolderHandle& install, const std::string& folder);

// Deletes the file that name (an install-list line) stands for. A name that leaves the folder is
// Refused.
Reached DeleteListedFile(FolderHandle& install, const std::string& name);

// Removes the folders that hold the named files, deepest first, each only when it is empty; the
// folder itself stays. What could not be removed or looked at, each with its reason: a folder that
// still holds something stays, as it should, and is not among them.
std::vector<Reached> RemoveListedFolders(FolderHandle& install, const std::vector<std::string>& names);
