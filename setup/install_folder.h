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
#include <utility>
#include <vector>

#include "setup/setup_words.h"

// A folder the tools were asked to install into or remove from.
struct FolderCheck {
    std::string folder;           // absolute, without empty or "." components, ending with '/'
    std::optional<Text> refusal;  // why the tools do not take it; nothing when they do
};

// path: absolute, as typed (after "~" was expanded) or recorded. Refused: a path that is not
// absolute, is not UTF-8 or holds a control character (no menu entry could name it), goes up with
// "..", or is the root folder, the home folder or a folder that holds it (spelled any way, links
// resolved where the folder is there). homeFolder may be empty (unknown).
FolderCheck CheckInstallFolder(std::string_view path, const std::string& homeFolder);

// The components of a '/'-separated path below a folder; nothing when one is empty, "." or "..",
// holds a control character, or the path is absolute.
std::optional<std::vector<std::string>> BelowComponents(std::string_view relative);

// Where a folder the tools made (absolute, as the journal and the room's copy name it) stands to the
// install folder root (ending with '/'): root itself or a folder on the way to it, or below it (its
// components from root); nothing for any other, which no run into root could have made.
struct MadeFolder {
    bool onTheWay = false;
    std::vector<std::string> below;
};
std::optional<MadeFolder> MadeFolderOf(const std::string& root, std::string_view folder);

// What a name meets on disk. The path of a PlacedPath names the file found, where a missing one
// would be, or what stands in the way or could not be made.
enum class PathState {
    Found,         // a regular file (or, for folders, a folder) of that name exists
    Missing,       // nothing of that name
    Refused,       // a link stands on the way, or something other than a file where a file goes
    NotAFolder,    // something other than a folder or a link stands where a folder goes
    CannotCreate,  // a missing folder could not be made
};

struct PlacedPath {
    PathState state;
    std::string path;
};

// Called with a folder's path (as root + components) before it is made; what it throws stops the
// placing.
using BeforeMake = std::function<void(const std::string& path)>;

// Root is an existing folder path ending with '/', or "" for the working folder. Each component is
// taken exactly as given; with createFolders, missing folders are made, outermost first, each
// announced to beforeMake (when given) first and synced into its parent once made. The last
// component must be a regular file when it exists. A folder that cannot be made leaves errno set.
PlacedPath PlaceFile(const std::string& root, const std::vector<std::string>& parts, bool createFolders,
                     const BeforeMake& beforeMake = {});

// Deletes the file that name (an install-list line) stands for. False only when that file is there
// and could not be deleted: a refused name, or a file already gone, is nothing to delete.
bool DeleteListedFile(const std::string& root, const std::string& name);

// Removes each of folders (absolute paths the tools made for the install in root, ending with
// '/'), in the order given, callers listing the deepest first: root and a folder on the way to it
// as named (removing never follows a link), one below root reached from it without links. Only
// an empty folder goes; a folder missing, holding something, not reached, or one no run into root
// could have made stays. The folders that were empty and still could not be removed, with errno's
// reason.
std::vector<std::pair<std::string, int>> RemoveEmptyFolders(const std::string& root,
                                                            const std::vector<std::string>& folders);

// Removes the folders that hold the named files below root, deepest first, each only when it is
// empty; root itself stays. Returns the folders that are empty and still could not be removed, each
// as its path below root ending with '/'.
std::vector<std::string> RemoveListedFolders(const std::string& root, const std::vector<std::string>& names);
