#include "setup/install_list.h"

#include "platform/whole_file.h"
#include "setup/install_folder.h"

namespace {

// A list names a few thousand files at most.
constexpr size_t kMaxListBytes = 16 << 20;

}  // namespace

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

std::optional<std::vector<std::string>> ReadInstallList(const std::string& folder) {
    PlacedPath list = PlaceFile(folder, {kListName}, false);
    if (list.state == PathState::Missing) return std::vector<std::string>{};
    if (list.state != PathState::Found) return std::nullopt;
    const std::optional<std::string> content = ReadWholeFile(list.path, kMaxListBytes);
    if (!content) return std::nullopt;
    return InstallListLines(*content);
}
