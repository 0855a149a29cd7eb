// A record whose folder no longer holds an install (deleted by hand), or names a folder setup does
// not install into (an older setup's), stands for nothing an uninstaller could remove: uninstall
// forgets it at once, and setup with the install that replaces it (InstallRoom), each with its menu
// entries (those that start in its folder, which would start nothing), saying which it was and what
// was removed. Entries that start in another folder are another install's. A record of an install
// whose drive is not there is forgotten only when the user asks setup to: plugged in again, that
// drive holds the install.
#pragma once

#include <string>

class Desktop;
class InstallRoom;
class Words;
struct RecordedInstall;
struct RemovedEntries;

struct Forgotten {
    std::string text;  // what was done, naming what could not be removed (UTF-8)
    bool whole;        // the record and every menu entry are gone
};

// recorded is the room's record, Gone, Refused, or Unreachable and the user asked to forget it.
Forgotten ForgetStaleInstall(InstallRoom& room, Desktop& desktop, const Words& words,
                             const RecordedInstall& recorded);

// What the user is told of the record of recorded, forgotten with the menu entries of entries (those
// removed, and those that could not be, in menuLocation).
std::string ForgottenText(const Words& words, const RecordedInstall& recorded, const RemovedEntries& entries,
                          const std::string& menuLocation);
