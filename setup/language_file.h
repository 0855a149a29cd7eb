// "Language.LCFG": the chosen language as one "LCFG" block (16 bytes: "SE", the 14-byte header
// with the language number in its last four bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/engine_string.h"

// The file's name in the game folder.
inline constexpr const char* kLanguageFileName = "Language.LCFG";

// The file's bytes for a language, as the engine's block writer lays the block out.
std::string LanguageFileBytes(int32_t language);

// Writes the file at path whole or not at all. False, with errno set, when it could not.
bool WriteLanguageFile(const std::string& path, int32_t language);

// The language stored at path, read as one block whatever its tag; fallback when nothing of that
// name exists. The reader's engine error, naming the file, when it is not a block.
int32_t ReadLanguageFile(const String& path, int32_t fallback);

// The language stored at path (a name in the working folder, as the engine reads names); nothing
// when it is missing or cannot be read as a block.
std::optional<int32_t> StoredLanguage(const std::string& path);
