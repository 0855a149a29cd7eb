// The names setup makes beside a file it writes. Every file is written whole under a temporary name
// in its folder first, and only then put at its name; while setup replaces a file that is there
// (an earlier install's, or the user's after a yes), the old file is kept beside it until the
// install is recorded: a setup that does not finish puts it back, and one that finishes deletes it
// (but a "Language.LCFG" of the player's that is not one the tools write, kept as the game keeps a
// damaged settings file: "Language.LCFG.bad").
// The run's journal names each such name before it is made, and only a name a journal gives is
// ever put back or deleted as the tools' own: a file of the same name that the user made is never
// touched. The names are ones every drive the game may go to takes: exFAT, FAT and NTFS refuse
// some characters and names that end with a dot or a blank, and compare names without case.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class Words;

// The most bytes the tools add to a file's name for the names below.
inline constexpr size_t kMostAddedBytes = 16;

// A name beside path for the file it replaces that taken says nothing has: "NAME.setup-kept", else
// "NAME.setup-kept-2", and so on. Empty when none of a hundred is free.
std::string FreeKeptPath(const std::string& path, const std::function<bool(const std::string& kept)>& taken);
// The same for the temporary a file of path is written under: "NAME.setup-new", ...
std::string FreeTemporaryPath(const std::string& path,
                              const std::function<bool(const std::string& temporary)>& taken);

// Whether kept is a name FreeKeptPath gives for path, or one an earlier release gave
// ("NAME:setup-kept", "NAME:setup-kept-2", ...), which its journals name.
bool IsKeptPathOf(const std::string& path, const std::string& kept);
// Whether temporary is a name FreeTemporaryPath gives for path.
bool IsTemporaryPathOf(const std::string& path, const std::string& temporary);

// Whether exFAT, FAT and NTFS all take name as a file name: none of : * ? " < > | \ nor a control
// character, and no dot or blank at its end.
bool EveryDriveTakes(std::string_view name);

// Why making a file or folder of the name failed with error, as the user is told: a drive that
// refuses the name may say "no such file" of it, which is no reason the user can act on.
std::string WhyNotMade(std::string_view name, int error, const Words& words);
