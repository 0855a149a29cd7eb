// "Language.LCFG": the chosen language as one "LCFG" block (16 bytes: "SE", the 14-byte header
// with the language number in its last four bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/engine_string.h"
#include "setup/folder_handle.h"

// The file's name in the game folder.
inline constexpr const char* kLanguageFileName = "Language.LCFG";

// The file's bytes for a language, as the engine's block writer lays the block out.
std::string LanguageFileBytes(int32_t language);

// Whether bytes are what the tools write: one "LCFG" block and nothing after it (the game's rule
// for its settings files).
bool IsLanguageFile(std::string_view bytes);

// Writes the file at path whole or not at all. Where a link stands there, its target is written, in
// its own folder. What stands there and is not a language file (IsLanguageFile: bytes after its
// block, a block of another kind, no block, one that cannot be read) is the player's: it is kept as
// "<path>.bad" (".bad2" ..., never over an earlier copy, KeepAside) first. False, with errno set,
// when it could not write, or keep what stands there: that then stays as it was.
bool WriteLanguageFile(const std::string& path, int32_t language);

// After an install is recorded: the player's file that the run kept aside, at kept in the install
// folder held, goes where it is a language file, and is otherwise kept as "Language.LCFG.bad"
// (".bad2" ..., never over a name there) beside it. Found once it is gone from kept; Refused, with
// it left as it is, when every copy name is taken; else what Delete or Rename gives.
Reached SettleKeptLanguageFile(FolderHandle& held, const FolderHandle::Name& kept);

// The language stored at path, read as one block whatever its tag; fallback when nothing of that
// name exists. The reader's engine error, naming the file, when it is not a block.
int32_t ReadLanguageFile(const String& path, int32_t fallback);

// The language stored at path (a name in the working folder, as the engine reads names); nothing
// when it is missing or cannot be read as a block.
std::optional<int32_t> StoredLanguage(const std::string& path);
