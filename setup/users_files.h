// Files of the game's names that the user made: an install would replace them and its uninstaller
// delete them, so the installer asks first. Files an earlier install listed are the game's own.
#pragma once

#include <string>
#include <vector>

#include "setup/folder_handle.h"

// names are archive entry names, known the names an earlier install listed
// there (its "uninst.lst" and the copy the install room keeps). The files of those names (matched
// as the extraction matches them) that are in the folder and that no earlier install listed, each
// as its path below the folder, in the order of names.
std::vector<std::string> UsersFilesInTheWay(FolderHandle& folder, const std::vector<std::string>& names,
                                            const std::vector<std::string>& known);
