// Reading "uninst.lst", the list of installed files the installer appends to: one archive entry
// name a line, "\n" after each.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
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

// The lines of a list, each whole, without its "\n" or one "\r" before it; an empty last line is
// not one. Lines are not checked here: every use checks the name (EntryComponents).
std::vector<std::string> InstallListLines(std::string_view content);

// The lines of the folder's "uninst.lst"; none when it is missing. Nothing when it is there (or
// cannot be looked at) and cannot be read whole as a list: it cannot be opened or read, is a link
// or something other than a file, or is too large to be a list (EFBIG); how says which.
std::optional<std::vector<std::string>> ReadInstallList(FolderHandle& folder, Reached* how = nullptr);
