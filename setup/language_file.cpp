/*
 * Writes, checks and reads the one-block language file. WriteLanguageFile follows a link to its
 * target, keeps aside whatever non-language file stands there, then replaces the file whole. After
 * the install is recorded, SettleKeptLanguageFile deletes a kept file that is a language file, or
 * renames it to the first free damaged-copy name. ReadLanguageFile and StoredLanguage read the
 * number back; StoredLanguage turns a missing file or an engine error into nothing.
 */
#include "setup/language_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/disk_path.h"
#include "foundation/exceptions.h"
#include "foundation/players_file.h"
#include "platform/whole_file.h"

namespace {

// No language file comes near this: a larger file is none.
constexpr size_t kMostBytes = 64 * 1024;

bool LanguageFileAt(const std::string& path) {
    const std::optional<std::string> bytes = ReadWholeFile(path, kMostBytes);
    // A file that cannot be read, or is larger than the limit, counts as no language file.
    return bytes && IsLanguageFile(*bytes);
}

}  // namespace

std::string LanguageFileBytes(int32_t language) {
    LanguageBlock block;
    block.SetLanguage(static_cast<uint32_t>(language));
    // "SE" and the header: the block has no payload.
    const auto* header = reinterpret_cast<const char*>(block.Header());
    return "SE" + std::string(header, header + block.HeaderSize());
}

bool IsLanguageFile(std::string_view bytes) {
    const PlayersFile file{PlayersFile::State::kRead, std::string(bytes), String()};
    LanguageBlock block;
    return ReadOnlyBlock(file, kLanguageFileName, block, "LCFG").Empty();
}

bool WriteLanguageFile(const std::string& path, int32_t language) {
    const std::string target = LinkTarget(path);
    if (target.empty()) return false;
    struct stat st;
    // A missing target is no failure, since the file is then simply made; any other lstat failure
    // ends the write with lstat's errno.
    if (lstat(target.c_str(), &st) != 0) {
        if (!NotThere(errno)) return false;
    } else if (!S_ISDIR(st.st_mode) && !LanguageFileAt(target)) {
        // A folder is not kept: the write fails, telling why.
        std::string kept;
        // A non-empty result from KeepAside ends the write, so the player's file stays as it was.
        if (!KeepAside(target, kept).empty()) return false;
    }
    return ReplaceFile(target, LanguageFileBytes(language), 0644);
}

Reached SettleKeptLanguageFile(FolderHandle& held, const FolderHandle::Name& kept) {
    Reached opened;
    const int fd = held.Open(kept, O_RDONLY, 0, opened);
    // A failure other than CouldNot is returned as it is; with CouldNot the file is treated as
    // damaged and falls through to the renaming below.
    if (fd < 0 && opened.state != Reach::CouldNot) return opened;
    std::optional<std::string> bytes;
    if (fd >= 0) {
        bytes = ReadWhole(fd, kMostBytes);
        close(fd);
    }
    if (bytes && IsLanguageFile(*bytes)) return held.Delete(kept);
    // Tries each copy name in turn; only a rename refused because the name exists moves on to the
    // next number, and any other result ends the loop.
    for (int number = 1; number <= kMostDamagedCopies; ++number) {
        const Reached moved = held.Rename(kept, DamagedCopyName(kLanguageFileName, number));
        if (moved.state != Reach::CouldNot || moved.error != EEXIST) return moved;
    }
    // Every copy name was taken, so the kept file stays where it is.
    return {Reach::Refused, EEXIST, held.PathOf(kept)};
}

int32_t ReadLanguageFile(const String& path, int32_t fallback) {
    struct stat st;
    // A missing name gives fallback without the reader opening anything.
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
