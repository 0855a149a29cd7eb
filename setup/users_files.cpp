#include "setup/users_files.h"

#include <optional>
#include <set>

#include "setup/entry_name.h"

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
                                            const std::vector<std::string>& known) {
    std::set<std::string> listed;
    for (const std::string& line : known) {
        if (auto path = FoundFile(folder, line)) listed.insert(*path);
    }
    std::vector<std::string> users;
    for (const std::string& name : names) {
        auto path = FoundFile(folder, name);
        if (path && listed.count(*path) == 0) users.push_back(path->substr(folder.Folder().size()));
    }
    return users;
}
