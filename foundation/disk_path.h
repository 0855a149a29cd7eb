// Names of files on disk. Content names use backslashes and ignore letter case; on disk each
// component is matched without case, relative to the game folder (the working folder). A name with
// a ".." component (from a script, a file or the player) could reach files outside the game: it
// is never found and cannot be created.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The path of an existing regular file for name, or nothing. '\' and '/' both separate components;
// each component matches its exact spelling first, else the first entry (by sorted name) that
// equals it without regard to ASCII case.
std::optional<std::string> FindDiskFile(std::string_view name);

// True when name resolves as above to an existing folder (so it is there, but no file).
bool IsDiskFolder(std::string_view name);

// The path to create name at: existing folders are matched as above, an existing file of the same
// name without case is replaced, otherwise the last component is kept as given. Empty for a name
// that would leave the game folder.
std::string DiskPathForCreate(std::string_view name);

// The name of folder's entry called component: itself when it exists (a link is not followed),
// else the first entry (by sorted name) that equals it without regard to ASCII case; empty when
// none. An empty folder means the working folder.
std::string MatchInFolder(const std::string& folder, const std::string& component);

// Whether a new file cannot be made at name (as DiskPathForCreate resolves it): anything there (a
// file, a folder, a link, in any letter case), or a name that would leave the game folder. A name
// that cannot be looked at (a file where a folder should be, a folder that cannot be searched) is
// not taken: nothing is known to be there, and a write to it fails, telling why.
bool NameTaken(std::string_view name);

// The file a write at path replaces: path itself, or, where a symbolic link stands there, the file
// it names (through every link in a row, a relative one read from its link's folder), so that a
// link of the player's (into a folder of dotfiles, say) stays a link and its target is written.
// Empty, with errno ELOOP, for links that never end.
std::string LinkTarget(const std::string& path);

// What stands where a write at path would put a file, when that is not a regular file: "it is a
// folder", "it is a pipe", "it is a socket" or "it is a device", or, where a link (or a row of them)
// stands at path, "it is a link to a folder (\"<what it names>\")" and so on. Empty when a regular
// file or nothing stands there: a write may replace or make it. The game renames, keeps aside and
// replaces only regular files.
std::string NotAFile(const std::string& path);
