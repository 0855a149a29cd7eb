// Files of the game's own found damaged or unreadable when read (the high scores, the settings
// files): the game goes on without what they held and says so in the log, and what stands at the
// name is kept whole as "<name>.bad" before the game first writes over it, so that what it held
// past the damage is not lost with it. It is kept by a rename, which needs no permission to read
// it. A copy kept before is never written over: a later one is "<name>.bad2", and so on. Where a
// link stands at the name, its target is what is kept, beside itself. Only a regular file is kept:
// a folder, a pipe, a socket or a device (at the name, or at the end of a link there) is warned of
// once, left as it is, and never written (the writer refuses it).
#pragma once

#include <string>

#include "foundation/engine_string.h"

// Logs "\"<name>\" is damaged; <instead>, the file is kept as \"<name>.bad\" when <when>: <reason>"
// and marks the file to be kept; a name that is no file on disk (an archive entry), or a when of
// null (a file the game never writes), is only logged, without the part about keeping it. Where
// what stands there is not a regular file, the part says "it is left as it is and not written when
// <when>" instead.
void ReportDamagedFile(const char* name, const std::string& instead, const char* when, const String& reason);
// The same for what stands at name and cannot be read: "\"<name>\" cannot be read; ...".
void ReportUnreadableFile(const char* name, const std::string& instead, const char* when,
                          const String& reason);
// Whether name is marked damaged and is still the file that was found so: it was reported already.
bool ReportedDamaged(const char* name);
// Before name is written over: a file marked damaged, and still the file that was found so, is put
// at the first of "<name>.bad", "<name>.bad2" ... that is not there, the log says which, and it is
// no longer marked. The name is taken by a rename that refuses a name that is there, so that a copy
// made meanwhile (by a second game in the same folder) is passed, never written over; where the
// system has none, a copy of its bytes is written into a name made only where none is. A file that
// cannot be kept is logged and the write goes on; the next write tries again while it is there.
void KeepDamagedFile(const char* name);
// name was read whole, or is to be read anew: it is no longer marked.
void ForgetDamagedFile(const char* name);
// The writer's refusal of name, where reason says what stands there instead of a file: logged as
// "\"<name>\" is not written and is left as it is: <reason>", unless it was warned of already (at its
// read, or at an earlier write) and still stands there.
void WarnNotWritten(const char* name, const std::string& reason);

// Copies of one file kept at most: "<path>.bad", then "<path>.bad2" to "<path>.bad<this>".
inline constexpr int kMostDamagedCopies = 99;
// The name of a file's copy of number 1 to kMostDamagedCopies: "<path>.bad", "<path>.bad2" ...
std::string DamagedCopyName(const std::string& path, int number);
// Puts the regular file at path (not following a link there) at the first copy name that is not
// there, never over one (as KeepDamagedFile does), and sets kept to that name. Empty when it is kept;
// else what went wrong for a log line (" as \"<copy>\": <reason>", that every copy name is there, or
// that path is no regular file), with errno saying why (EEXIST for the second; EISDIR or
// kNotARegularFile for the last, where nothing is renamed).
std::string KeepAside(const std::string& path, std::string& kept);
