/*
 * Reads one of the player's files whole and checks the single block it must hold. ReadPlayersFile
 * returns kMissing when nothing stands at the path, otherwise opens it as a regular file and reads
 * at most kMostBytes; any failure returns kUnreadable with a reason text. ReadOnlyBlock then
 * parses those bytes as one block of the wanted tag with nothing after it, returning the damage
 * reason or an empty String.
 */
#include "foundation/players_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "foundation/block_reader.h"
#include "foundation/data_block.h"
#include "foundation/disk_path.h"
#include "foundation/exceptions.h"
#include "platform/whole_file.h"

namespace {

// No file of the player's comes near this; a larger one is not read.
constexpr size_t kMostBytes = 16 * 1024 * 1024;

String Text(const std::string& text) {
    return String::FromBytes(text.data(), text.size());
}

// What stands at path in place of a file; the open's error when that changed meanwhile.
String InPlaceOfAFile(const std::string& path, int error) {
    const std::string what = NotAFile(path);
    return Text(what.empty() ? std::strerror(error) : what);
}

}  // namespace

PlayersFile ReadPlayersFile(const char* name) {
    PlayersFile file;
    const std::string path = DiskPathForCreate(name);
    struct stat st;
    // lstat does not follow links, so a link to nothing passes here and is caught by the open's
    // ENOENT below.
    if (path.empty() || (lstat(path.c_str(), &st) != 0 && NotThere(errno))) return file;
    const int fd = OpenRegularFile(path);
    // A link to nothing: the write that comes makes its target.
    if (fd < 0 && errno == ENOENT) return file;
    // Set before the branches so that every return below is unreadable until the read succeeds.
    file.state = PlayersFile::State::kUnreadable;
    if (fd < 0) {
        file.reason = errno == EISDIR || errno == kNotARegularFile ? InPlaceOfAFile(path, errno)
                                                                   : Text(std::strerror(errno));
        return file;
    }
    std::optional<std::string> bytes = ReadWhole(fd, kMostBytes);
    // Kept before close, which may change errno.
    const int error = errno;
    close(fd);
    if (!bytes) {
        file.reason = Text(std::strerror(error));
        return file;
    }
    file.state = PlayersFile::State::kRead;
    file.bytes = std::move(*bytes);
    return file;
}

String ReadOnlyBlock(const PlayersFile& file, const char* name, DataBlock& block, const char* tag) {
    try {
        BytesBlockReader reader(file.bytes);
        reader.Open(String(name));
        reader >> block;
        if (!block.HasTag(tag)) return WrongKind(block, tag);
        if (!reader.AtEnd())
            return Text(std::to_string(reader.Size() - reader.Tell()) + " bytes after its block");
    } catch (const DExep& error) {
        return DamageReason(error);
    }
    return String();
}

String WrongKind(const DataBlock& block, const char* wanted) {
    std::string tag;
    // At most the first four header bytes, stopping at a zero; bytes at or below a space, or 127
    // and up (negative as char), show as '?', so "IN\x01D" reads "IN?D".
    for (uint32_t i = 0; i < 4 && i < block.HeaderSize(); ++i) {
        const auto c = static_cast<char>(block.Header()[i]);
        if (c == '\0') break;
        tag += c > ' ' && c < 127 ? c : '?';
    }
    return Text("a block \"" + tag + "\", not \"" + wanted + "\"");
}
