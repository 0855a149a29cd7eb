// What tells one file from every other, a copy of the same bytes under the same name included: its
// device and file number, its size and the moment it was last written, as "DEV:INO:SIZE:SEC.NSEC".
// The setup tools record it once a file of theirs is written, so that a later run acts on a name
// only while it holds that very file, never on what came there since.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

std::string FileIdentity(const struct stat& st);
// Whether text is of the form FileIdentity gives.
bool IsFileIdentity(std::string_view text);
