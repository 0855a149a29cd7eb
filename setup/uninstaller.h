// The uninstaller: finds the install through the user's install room, asks in the language of the
// install's "Language.LCFG" (texts of "uninstall.mes" in its "main.fd", or the built-in ones when
// either cannot be read; with nothing recorded, in the language of the user's locale), then deletes
// the menu entries, every listed file, emptied sub-folders, the game's own files, the list,
// "main.fd" and the uninstaller. When nothing of the player's is left (the stand-in a FUSE drive
// keeps for the running uninstaller is nothing of the player's), "Language.LCFG" and the folders
// setup made for the install go too; the record and the room's copy of the list go last.
// The install folder is the working folder while the uninstaller works in it; the old one is
// restored after.
#pragma once

#include <string>

class Desktop;
class InstallStore;
class SetupUi;

struct UninstallServices {
    SetupUi& ui;
    InstallStore& store;
    Desktop& desktop;
    std::string homeFolder;  // never taken for an install folder
    std::string roomFolder;  // the install room, "<config home>/Dorn/Vondrel"
};

// The exit status: 0 once the game is removed (menu entries that could not be removed are named),
// or once a record whose folder holds no install (or is one setup does not install into) was
// forgotten with its menu entries; 1 when the user did not answer yes, nothing is installed,
// another setup or uninstall runs, the record or the room's copy is there and cannot be read, an
// earlier setup left a run that cannot be settled or a damaged journal, the list of the installed
// files can be read neither from the folder nor from the room's copy, or anything of the install
// that is there could not be deleted or lies behind another drive or folder mounted in the install
// folder (the record then stays, with what is left, for another run, unless nothing is left that
// another run could find: the uninstaller or the record itself).
int RunUninstall(UninstallServices& services);
