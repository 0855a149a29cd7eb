// Reading "uninst.lst", the list of installed files: one archive entry name a line, "\n" after
// each, each name once, and a line that names the run of setup that wrote it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "setup/folder_handle.h"

// The list's name in the install folder.
inline constexpr const char* kListName = "uninst.lst";
// A list names a few thousand files at most: a larger file is not read as one.
inline constexpr size_t kMaxListBytes = 16 << 20;

// The game's programs in its folder. The uninstaller is the last, and an uninstall deletes it last
// of all the game's files.
inline constexpr std::array<const char*, 3> kGamePrograms = {"Vondrel", "Tonvik", "uninstall"};

// Whether the folder holds what marks an install of the game: its list, its archive "main.fd", or a
// program of the game other than the uninstaller (which an uninstall deletes last, and may leave
// alone). A name that cannot be looked at may be one of them, and counts.
bool HoldsInstallMarks(FolderHandle& folder);

// A new id for a run of setup: 32 hex digits of random bits, which no other run has.
std::string NewRunId();
bool IsRunId(std::string_view text);
// The line of a list that names the run that wrote it, "\n" after it: no entry name takes its form
// (EntryComponents refuses ':').
std::string RunLine(const std::string& run);

// The lines of a list, each whole, without its "\n" or one "\r" before it; an empty last line is
// not one. Lines are not checked here: every use checks the name (EntryComponents).
std::vector<std::string> InstallListLines(std::string_view content);

// Each of names that stays inside the folder, once, however its separators are written, leaving out
// those of seen (their components); seen gains the names taken.
std::vector<std::string> NamesOnce(const std::vector<std::string>& names,
                                   std::set<std::vector<std::string>>& seen);

struct InstallList {
    std::string run;                 // the id of the run that wrote it; empty for an earlier release's
    std::vector<std::string> names;  // every other line
};
InstallList ParseInstallList(std::string_view content);

// The folder's "uninst.lst"; empty when it is missing. Nothing when it is there (or cannot be looked
// at) and cannot be read whole as a list: it cannot be opened or read, is a link or something other
// than a file, or is too large to be a list (EFBIG); how says which.
std::optional<InstallList> ReadInstallListOf(FolderHandle& folder, Reached* how = nullptr);
// Its names alone.
std::optional<std::vector<std::string>> ReadInstallList(FolderHandle& folder, Reached* how = nullptr);
