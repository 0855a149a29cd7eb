/*
 * Reads the install list "uninst.lst" through a FolderHandle and splits it into the id of the run
 * that wrote it and the entry names. ReadInstallListOf opens and reads the file, and
 * ParseInstallList sorts its lines. The other functions make and check run ids, write the run
 * line, and drop names already seen.
 */
#include "setup/install_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/random_digits.h"
#include "platform/whole_file.h"
#include "setup/entry_name.h"

namespace {

const char* const kRunPrefix = ":run:";
// 16 random bytes, written as 32 hex digits, which is the length IsRunId checks.
constexpr size_t kRunBytes = 16;

}  // namespace

std::string NewRunId() {
    return RandomHexDigits(kRunBytes);
}

bool IsRunId(std::string_view text) {
    return IsHexDigits(text, 2 * kRunBytes);
}

std::vector<std::string> NamesOnce(const std::vector<std::string>& names,
                                   std::set<std::vector<std::string>>& seen) {
    std::vector<std::string> once;
    for (const std::string& name : names) {
        const std::optional<std::vector<std::string>> parts = EntryComponents(name);
        // A name EntryComponents refuses is dropped, as is one whose components are already in
        // seen, so the first spelling wins.
        if (parts && seen.insert(*parts).second) once.push_back(name);
    }
    return once;
}

std::string RunLine(const std::string& run) {
    return kRunPrefix + run + "\n";
}

std::vector<std::string> InstallListLines(std::string_view content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // For "a\nb\n", the last start lands past the end, so there is no empty third line.
        start = end + 1;
    }
    return lines;
}

InstallList ParseInstallList(std::string_view content) {
    InstallList list;
    const std::string_view prefix = kRunPrefix;
    for (std::string& line : InstallListLines(content)) {
        if (line.compare(0, prefix.size(), prefix) != 0) {
            list.names.push_back(std::move(line));
        } else if (list.run.empty() && IsRunId(std::string_view(line).substr(prefix.size()))) {
            list.run = line.substr(prefix.size());
        }
    }
    return list;
}

std::optional<InstallList> ReadInstallListOf(FolderHandle& folder, Reached* how) {
    Reached reached;
    const int fd = folder.Open({kListName}, O_RDONLY, 0, reached);
    std::optional<std::string> content;
    if (fd >= 0) {
        content = ReadWhole(fd, kMaxListBytes);
        // A failed read becomes CouldNot with errno, keeping the path the open reached.
        if (!content) reached = {Reach::CouldNot, errno, reached.path};
        close(fd);
    }
    if (how != nullptr) *how = reached;
    // A missing list reads as an empty one; every other failure yields nothing.
    if (reached.state == Reach::Missing) return InstallList{};
    if (!content) return std::nullopt;
    return ParseInstallList(*content);
}

std::optional<std::vector<std::string>> ReadInstallList(FolderHandle& folder, Reached* how) {
    std::optional<InstallList> list = ReadInstallListOf(folder, how);
    if (!list) return std::nullopt;
    return std::move(list->names);
}

bool HoldsInstallMarks(FolderHandle& folder) {
    const auto found = [&](const char* name) {
        const Reach state = folder.Find({name}).state;
        return state == Reach::Found || state == Reach::CouldNot;
    };
    // end() - 1 leaves out the uninstaller, the last of kGamePrograms.
    return found(kListName) || found("main.fd") ||
           std::any_of(kGamePrograms.begin(), kGamePrograms.end() - 1, found);
}
