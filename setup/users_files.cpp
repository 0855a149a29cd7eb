/*
 * Finds which of the archive's entry names already have files in an install folder that no earlier
 * list claims as the game's. Each name, listed or candidate, is resolved with EntryComponents and
 * the folder's Find, so names are compared by the path they reach and not by spelling. The
 * uninstaller's name alone gets a second test: a file whose bytes match the archive's entry by
 * content digest counts as the game's.
 */
#include "setup/users_files.h"

#include <fcntl.h>

#include <optional>
#include <set>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/whole_file.h"
#include "setup/entry_name.h"
#include "setup/file_identity.h"
#include "setup/install_list.h"

namespace {

// The file a name stands for in the folder, when there is one.
std::optional<std::string> FoundFile(FolderHandle& folder, const std::string& name) {
    auto parts = EntryComponents(name);
    if (!parts) return std::nullopt;  // never written: the extraction refuses such a name
    const Reached file = folder.Find(*parts);
    if (file.state != Reach::Found) return std::nullopt;
    return file.path;
}

}  // namespace

std::vector<std::string> UsersFilesInTheWay(FolderHandle& folder, const std::vector<std::string>& names,
                                            const std::vector<std::string>& known, FD::File* archive) {
    // Found paths, not names: two spellings that Find resolves to the same file count as one file
    // here.
    std::set<std::string> listed;
    for (const std::string& line : known) {
        if (auto path = FoundFile(folder, line)) listed.insert(*path);
    }
    // The uninstaller's name is the last of kGamePrograms.
    const char* const uninstaller = kGamePrograms.back();
    std::vector<std::string> users;
    for (const std::string& name : names) {
        auto path = FoundFile(folder, name);
        if (!path || listed.count(*path) != 0) continue;
        if (archive != nullptr && name == uninstaller && HoldsArchivedBytes(folder, name, *archive)) continue;
        // Cuts the length of Folder() from the front of the found path, giving the path below the
        // folder.
        users.push_back(path->substr(folder.Folder().size()));
    }
    return users;
}

bool HoldsArchivedBytes(FolderHandle& folder, const std::string& name, FD::File& archive) {
    const auto parts = EntryComponents(name);
    if (!parts) return false;
    std::optional<std::string> archived;
    try {
        EntryBlockReader entry(&archive);
        entry.Open(name.c_str());
        ContentDigest digest;
        std::vector<char> block(64 << 10);
        // n starts at the block size so the loop runs at least once; a short read, the entry's end
        // or 0 for an empty entry, stops it after its bytes are digested. Example: a 150 KiB entry
        // is read as 64, 64 and 22 KiB.
        for (uint32_t n = block.size(); n == block.size();) {
            n = entry.Read(block.data(), static_cast<uint32_t>(block.size()));
            digest.Update({block.data(), n});
        }
        archived = digest.Identity();
    } catch (const DExep&) {
        return false;
    }
    Reached reached;
    const ClosedFd held{folder.Open(*parts, O_RDONLY, 0, reached)};
    // A missing or unopenable file gives a negative fd and false; otherwise the file's content
    // identity must equal the entry's digest.
    return held.fd >= 0 && ReadContentIdentity(held.fd) == archived;
}
