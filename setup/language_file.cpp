#include "setup/language_file.h"

#include <sys/stat.h>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "platform/whole_file.h"

std::string LanguageFileBytes(int32_t language) {
    LanguageBlock block;
    block.SetLanguage(static_cast<uint32_t>(language));
    // "SE" and the header: the block has no payload.
    const auto* header = reinterpret_cast<const char*>(block.Header());
    return "SE" + std::string(header, header + block.HeaderSize());
}

bool WriteLanguageFile(const std::string& path, int32_t language) {
    return ReplaceFile(path, LanguageFileBytes(language), 0644);
}

int32_t ReadLanguageFile(const String& path, int32_t fallback) {
    struct stat st;
    if (lstat(path.Text(), &st) != 0) return fallback;
    LanguageBlock block;
    block.SetLanguage(static_cast<uint32_t>(fallback));
    FileBlockReader reader;
    reader.Open(path);
    reader >> block;
    return static_cast<int32_t>(block.Language());
}

std::optional<int32_t> StoredLanguage(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    try {
        return ReadLanguageFile(String(path.c_str()), 0);
    } catch (const DExep&) {
        return std::nullopt;
    }
}
