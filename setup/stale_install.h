// A record whose folder no longer holds an install (deleted by hand), or names a folder setup does
// not install into (an older setup's), stands for nothing an uninstaller could remove: setup and
// uninstall both forget it, and its menu entries (those that start in its folder, which would start
// nothing), saying which it was. Entries that start in another folder are another install's.
#pragma once

#include <string>

class Desktop;
class InstallRoom;
class Words;
struct RecordedInstall;

struct Forgotten {
    std::string text;  // what was done, naming what could not be removed (UTF-8)
    bool whole;        // the record and every menu entry are gone
};

// recorded is the room's record, Gone or Refused.
Forgotten ForgetStaleInstall(InstallRoom& room, Desktop& desktop, const Words& words,
                             const RecordedInstall& recorded);
