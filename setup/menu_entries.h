// The desktop menu entries of an install: the game, its documents, the language selector and the
// uninstaller, under fixed file names; their shown names come from the message file.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop.h"

class SetupTexts;
class Words;

// The game's icon, an image the archive installs into the install folder: every entry shows it.
inline constexpr const char* kGameIconFile = "Vondrel.png";

// Every file name the installer may create, for the uninstaller.
const std::vector<std::string>& MenuEntryFileNames();

// Which of the entries the installer may have made.
enum class MenuEntriesOf { All, AllButUninstaller, Uninstaller };

// The file names of the install's entries that were removed, and of those that stay.
struct RemovedEntries {
    std::vector<std::string> removed;
    std::vector<std::string> left;
};

// Removes those entries of the install in folder (absolute; its '/' at the end or not): the ones
// that start in that folder. An entry that starts in another folder is another install's, and
// stays.
RemovedEntries RemoveMenuEntries(Desktop& desktop, const std::string& folder,
                                 MenuEntriesOf which = MenuEntriesOf::All);

// folder: the install folder, ending with '/', every entry's working folder, from which the
// programs are started and the documents opened by names relative to it ("./ReadMe.txt"), so that
// no launcher has to read the folder's name out of a command. A name the messages lack is a
// built-in one, and the descriptions are the words' own, both in the words' language; a document
// the messages do not name, or whose name does not stay inside the folder, gets no entry. Every
// entry names the game's icon in the folder when the install holds it, and as what a menu must
// find runnable to show it (TryExec) its program in the folder; a document's entry, the game's.
// Only the message file's own errors (it cannot be read) pass.
std::vector<DesktopEntry> MenuEntries(const std::string& folder, SetupTexts& texts, const Words& words);
