// Reading a small file of the tools' whole, with a limit no file of theirs reaches, so that a file
// of any size never sizes an allocation.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The bytes of the file at path. Nothing when it cannot be opened or read (errno says why), or
// when it holds more than most bytes (errno is EFBIG).
std::optional<std::string> ReadWholeFile(const std::string& path, size_t most);
