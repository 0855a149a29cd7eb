// Files of the game's names that the user made: an install would replace them and its uninstaller
// delete them, so the installer asks first. Files an earlier install listed are the game's own.
#pragma once

#include <string>
#include <vector>

#include "setup/folder_handle.h"

namespace FD {
class File;
}

// names are archive entry names, known the names an earlier install listed there (its
// "uninst.lst" and the copy the install room keeps), and archive the installer's archive, when
// given: an uninstaller that holds exactly the archive's is one an uninstall that stopped in its last
// steps left alone, and the game's own. The files of those names (matched as the extraction matches
// them) that are in the folder and that are not the game's, each as its path below the folder, in
// the order of names.
std::vector<std::string> UsersFilesInTheWay(FolderHandle& folder, const std::vector<std::string>& names,
                                            const std::vector<std::string>& known,
                                            FD::File* archive = nullptr);

// Whether the regular file at name (an archive entry name) in the folder holds exactly the bytes of
// the archive's entry of that name; false when either cannot be read.
bool HoldsArchivedBytes(FolderHandle& folder, const std::string& name, FD::File& archive);
