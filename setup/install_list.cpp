#include "setup/install_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/whole_file.h"

std::vector<std::string> InstallListLines(std::string_view content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<std::vector<std::string>> ReadInstallList(FolderHandle& folder, Reached* how) {
    Reached reached;
    const int fd = folder.Open({kListName}, O_RDONLY, 0, reached);
    std::optional<std::string> content;
    if (fd >= 0) {
        content = ReadWhole(fd, kMaxListBytes);
        if (!content) reached = {Reach::CouldNot, errno, reached.path};
        close(fd);
    }
    if (how != nullptr) *how = reached;
    if (reached.state == Reach::Missing) return std::vector<std::string>{};
    if (!content) return std::nullopt;
    return InstallListLines(*content);
}
