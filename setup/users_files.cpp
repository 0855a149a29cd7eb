#include "setup/users_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "setup/entry_name.h"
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

// Reads up to size bytes from fd, fewer only at its end; false when a read fails.
bool ReadUpTo(int fd, char* bytes, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<std::string> UsersFilesInTheWay(FolderHandle& folder, const std::vector<std::string>& names,
                                            const std::vector<std::string>& known, FD::File* archive) {
    std::set<std::string> listed;
    for (const std::string& line : known) {
        if (auto path = FoundFile(folder, line)) listed.insert(*path);
    }
    const char* const uninstaller = kGamePrograms.back();
    std::vector<std::string> users;
    for (const std::string& name : names) {
        auto path = FoundFile(folder, name);
        if (!path || listed.count(*path) != 0) continue;
        if (archive != nullptr && name == uninstaller && HoldsArchivedBytes(folder, name, *archive)) continue;
        users.push_back(path->substr(folder.Folder().size()));
    }
    return users;
}

bool HoldsArchivedBytes(FolderHandle& folder, const std::string& name, FD::File& archive) {
    const auto parts = EntryComponents(name);
    if (!parts) return false;
    Reached reached;
    const int fd = folder.Open(*parts, O_RDONLY, 0, reached);
    if (fd < 0) return false;
    bool same = true;
    try {
        EntryBlockReader entry(&archive);
        entry.Open(name.c_str());
        constexpr size_t kBlock = 64 << 10;
        std::vector<char> archived(kBlock), held(kBlock);
        for (;;) {
            const uint32_t n = entry.Read(archived.data(), kBlock);
            size_t got = 0;
            // One byte more than the entry's last block: a longer file is not the same.
            const size_t wanted = n == kBlock ? kBlock : n + 1;
            if (!ReadUpTo(fd, held.data(), wanted, got) || got != n ||
                !std::equal(archived.begin(), archived.begin() + n, held.begin())) {
                same = false;
                break;
            }
            if (n < kBlock) break;
        }
    } catch (const DExep&) {
        same = false;
    }
    close(fd);
    return same;
}
