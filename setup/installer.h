// The installer: language, licence and folder, then the archive "data.fd" of the working folder
// extracted on a worker while a progress bar moves, the language written into the install folder's
// "Language.LCFG", the install recorded and the menu entries made. It works through the user's
// install room (install_room.h): one run at a time, every change journaled, a run an earlier setup
// left unfinished settled first.
#pragma once

#include <optional>
#include <string>

#include "setup/install_folder.h"
#include "setup/install_job.h"
#include "setup/journal.h"
#include "setup/runnable_folder.h"

class Desktop;
class DriveSystem;
class InstallStore;
class Journal;
class SetupUi;

struct SetupServices {
    SetupUi& ui;
    InstallStore& store;
    Desktop& desktop;
    const DriveSystem& drives;
    std::string defaultFolder;  // offered for the install, "<data home>/Vondrel"
    std::string homeFolder;     // what "~" stands for; never taken for an install folder
    std::string roomFolder;     // the install room, "<config home>/Dorn/Vondrel"
    WorkerHook afterEntry{};    // handed to the worker (tests)
    JournalHook afterStep{};    // called once each step of the run's journal is on the disk (tests)
    ProbeHook afterProbe{};     // called as a folder is asked whether programs run there (tests)
};

// The exit status: 0 after a completed install, recorded so that its uninstaller can remove it; 1
// when the game was not installed: a question refused or left without an answer, an unknown
// language asked for, another setup or uninstall running, an install standing in another folder,
// a folder whose drive would not run the game's programs, an install or an unfinished run whose
// drive is not there and that the user keeps (under --yes, always), the user's files of the game's
// names in the folder and no yes to replace them, the install cancelled or interrupted, an earlier
// run that cannot be settled, or an error (the record or "Language.LCFG" that cannot be written
// among them). What it wrote is then undone.
int RunSetup(SetupServices& services);

// The install folder for a typed path, "~" and "~/..." standing for the home folder, as
// CheckInstallFolder takes or refuses it.
FolderCheck InstallFolderFor(const std::string& typed, const std::string& homeFolder);

// Makes every missing folder along folder (ending with '/'), outermost first, each recorded in
// the journal before it is made. A folder that cannot be made, or something else in its place,
// throws FatalExep: cannotCreate directly followed by its path, and the system's reason (in words,
// for a name its drive does not take).
void MakeInstallFolder(const std::string& folder, Journal& journal, const std::string& cannotCreate,
                       const Words& words);
