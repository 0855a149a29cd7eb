// The uninstaller: removes the install it belongs to, the one in the folder it runs from (when that
// folder's "uninst.lst" names the uninstaller), else the one the user's install room records. It
// asks in the language of the install's "Language.LCFG" (texts of "uninstall.mes" in its "main.fd",
// or the built-in ones when either cannot be read; with no install known, in the language of the
// user's locale), naming the folder, then deletes every listed file, emptied sub-folders, the
// game's own files, "main.fd", the list, the install's menu entries (those that start in its
// folder) and the uninstaller. When nothing of the player's is left (the stand-in a FUSE drive keeps
// for the running uninstaller is nothing of the player's), "Language.LCFG" and the folders setup
// made for the install go too; the record and the room's copy of the list go last. The menu entries
// go only once the files they start are gone, the uninstaller's last: an uninstall that stops
// before that leaves every entry, and a kill at any moment leaves the uninstaller's menu entry with
// an uninstaller that finishes the job, or no entry.
// Which folder is the uninstaller's own is told by what the folder holds. Where it holds nothing
// else that marks an install (no "uninst.lst", no "main.fd", none of the game's other programs:
// HoldsInstallMarks), the uninstaller is one an uninstall that stopped in its last steps left
// alone: it has no install of its own and never removes another's. Where the record names that
// folder, it finishes that uninstall; otherwise it removes itself, the menu entries that start in
// its folder and, when nothing else is left there, "Language.LCFG" and the folders setup made for
// it that the room's copy of that folder names. Beside the game's other programs with neither file
// (the build folder, where they are made) it belongs to no folder, and removes the recorded install.
// The install folder is the working folder while the uninstaller works in it; the old one is
// restored after.
#pragma once

#include <string>

class Desktop;
class DriveSystem;
class InstallStore;
class SetupUi;

struct UninstallServices {
    SetupUi& ui;
    InstallStore& store;
    Desktop& desktop;
    const DriveSystem& drives;
    std::string homeFolder;  // never taken for an install folder
    std::string roomFolder;  // the install room, "<config home>/Dorn/Vondrel"
    // The folder of the uninstaller's own file (absolute, links resolved, ending with '/'); empty
    // when not known. It holds the uninstaller's own install when its "uninst.lst" names it.
    std::string ownFolder;
};

// Where the record names another folder, the uninstaller's own install goes and the recorded one
// stays whole, with its record and entries; a record of a folder that holds no install (or one
// setup does not install into) is forgotten with its entries first. A record of an install whose
// drive is not there is never forgotten: it is left with its entries, and only the uninstaller's
// own install, when it has one, is removed. An own install whose list names the run the record
// names is the recorded install, wherever its drive is mounted now: it goes with its record and the
// entries that start where it was recorded. A setup run that waits for its drive keeps everything
// as it is: nothing is removed.
// The exit status: 0 once the game is removed (menu entries that could not be removed are named),
// once a record whose folder holds no install (or is one setup does not install into) was
// forgotten with its menu entries, or once an uninstaller left alone has removed itself; 1 when the
// user did not answer yes, nothing is installed, the recorded install cannot be reached and the
// uninstaller has none of its own, a setup run waits for its drive, another setup or uninstall
// runs, the record or the room's copy is there and cannot be read, an
// earlier setup left a run that cannot be settled or a damaged journal, the list of the installed
// files can be read neither from the folder nor from the room's copy, or anything of the install
// that is there could not be deleted or lies behind another drive or folder mounted in the install
// folder (the record, or the list, then stays with what is left for another run), or the record
// could not be deleted once the rest was.
int RunUninstall(UninstallServices& services);
