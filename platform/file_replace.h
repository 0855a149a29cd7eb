// Small text files the platform layer writes for the setup tools (install record, menu entries):
// replaced whole or not at all.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Creates the folders of path's parent as needed, writes bytes to a fresh file beside path
// ("<path>.tmp<process id>"), syncs it, gives it mode and renames it over path (a link at path is
// replaced, not followed). The temporary files of writers of path that were killed are removed
// first. False on any failure, with path unchanged and errno saying why.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);

// Writes all of bytes to fd, going on after a short write or an interrupted call. False with errno
// set when it could not (ENOSPC when the system wrote nothing and gave no reason).
bool WriteAll(int fd, std::string_view bytes);

// Removes the temporary files that writers of path left when they were killed; those of writers
// that still run stay.
void RemoveLeftoverTemporaries(const std::string& path);
