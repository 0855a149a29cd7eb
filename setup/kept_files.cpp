/*
 * Builds and recognises the names put beside a file setup writes: the path plus a suffix, then
 * nothing or "-2" up to "-100". FreePath tries those names in order against the caller's taken
 * test and gives the first free one. IsNumbered checks a name against the same pattern, so a name
 * a journal gives can be matched back to its file. EveryDriveTakes and WhyNotMade turn a failed
 * make into a reason the user can act on.
 */
#include "setup/kept_files.h"

#include <cerrno>
#include <cstring>

#include "setup/setup_words.h"

namespace {

const char* const kKeptSuffix = ".setup-kept";
const char* const kTemporarySuffix = ".setup-new";
// The kept names of the earlier release, which FAT, exFAT and NTFS refuse.
const char* const kEarlierKeptSuffix = ":setup-kept";
// The most names tried for each suffix, and also the highest number IsNumbered accepts, so the
// names given and the names recognised agree.
constexpr int kNames = 100;

std::string Numbered(const std::string& path, const char* suffix, int n) {
    // Number 1 adds no "-1": path "a" with ".setup-kept" gives "a.setup-kept" for 1 and
    // "a.setup-kept-3" for 3.
    return path + suffix + (n == 1 ? std::string() : "-" + std::to_string(n));
}

std::string FreePath(const std::string& path, const char* suffix,
                     const std::function<bool(const std::string&)>& taken) {
    for (int n = 1; n <= kNames; ++n) {
        std::string name = Numbered(path, suffix, n);
        if (!taken(name)) return name;
    }
    // Empty tells the caller that all hundred names are taken.
    return {};
}

// Whether name is a name FreePath gives for path and suffix: then nothing, or "-2" to "-100".
bool IsNumbered(const std::string& path, const char* suffix, const std::string& name) {
    const std::string first = Numbered(path, suffix, 1);
    if (name.compare(0, first.size(), first) != 0) return false;
    const std::string rest = name.substr(first.size());
    if (rest.empty()) return true;
    // The rest must be "-" and one to three digits with no leading zero, so "-02" and "-1000" fail
    // here; "-1" passes this test but fails the range check below.
    if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-' || rest[1] == '0') return false;
    int n = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9') return false;
        n = n * 10 + (rest[i] - '0');
    }
    return n >= 2 && n <= kNames;
}

}  // namespace

std::string FreeKeptPath(const std::string& path, const std::function<bool(const std::string& kept)>& taken) {
    return FreePath(path, kKeptSuffix, taken);
}

std::string FreeTemporaryPath(const std::string& path,
                              const std::function<bool(const std::string& temporary)>& taken) {
    return FreePath(path, kTemporarySuffix, taken);
}

bool IsKeptPathOf(const std::string& path, const std::string& kept) {
    // Names with the colon suffix still match, so journals that name them can be settled.
    return IsNumbered(path, kKeptSuffix, kept) || IsNumbered(path, kEarlierKeptSuffix, kept);
}

bool IsTemporaryPathOf(const std::string& path, const std::string& temporary) {
    return IsNumbered(path, kTemporarySuffix, temporary);
}

bool EveryDriveTakes(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    for (char c : name) {
        // Only ASCII control bytes and the listed characters are refused; bytes of 0x80 and up
        // pass.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::strchr(":*?\"<>|\\", c) != nullptr)
            return false;
    }
    return true;
}

std::string WhyNotMade(std::string_view name, int error, const Words& words) {
    // ENOENT or EINVAL becomes the name-not-taken text only for a name some drive refuses; any
    // other error, or any error on an acceptable name, gives the system's message.
    if ((error == ENOENT || error == EINVAL) && !EveryDriveTakes(name)) return words.Say(Text::NameNotTaken);
    return std::strerror(error);
}
