#include "setup/kept_files.h"

namespace {

const char* const kKeptSuffix = ":setup-kept";
constexpr int kKeptNames = 100;

std::string KeptPath(const std::string& path, int n) {
    return path + kKeptSuffix + (n == 1 ? std::string() : "-" + std::to_string(n));
}

}  // namespace

std::string FreeKeptPath(const std::string& path, const std::function<bool(const std::string& kept)>& taken) {
    for (int n = 1; n <= kKeptNames; ++n) {
        std::string kept = KeptPath(path, n);
        if (!taken(kept)) return kept;
    }
    return {};
}

bool IsKeptPathOf(const std::string& path, const std::string& kept) {
    const std::string first = KeptPath(path, 1);
    if (kept.compare(0, first.size(), first) != 0) return false;
    // Then nothing, or "-2" to "-100" as FreeKeptPath spells them.
    const std::string rest = kept.substr(first.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-' || rest[1] == '0') return false;
    int n = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9') return false;
        n = n * 10 + (rest[i] - '0');
    }
    return n >= 2 && n <= kKeptNames;
}
