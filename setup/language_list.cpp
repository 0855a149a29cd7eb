/*
 * Parses the language list text into lines in file order and a copy stable-sorted for display, and
 * answers lookups by name and by number. ReadNumber mimics "%i": it collects the characters a
 * number may hold and lets strtoll with base 0 decide how many it uses. ReadFile reads at most a
 * megabyte and turns a failure into a fatal error in the words' language.
 */
#include "setup/language_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/whole_file.h"
#include "setup/setup_words.h"

namespace {

constexpr size_t kMaxNameBytes = 99;
// Real lists hold a handful of lines; a larger file is not a language list.
constexpr size_t kMaxListBytes = 1 << 20;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Collects more than strtoll may use; strtoll then stops at the first byte it cannot take: "12abc"
// uses "12" and leaves "abc" for the name, while "0x1F" gives 31.
bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' ||
           c == 'X' || c == '+' || c == '-';
}

// "%i" at pos: the value, with pos moved past what it used; nothing (pos after the white space)
// when no number stands there.
std::optional<int32_t> ReadNumber(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && IsNumberCharacter(text[end])) ++end;
    const std::string candidate(text.substr(pos, end - pos));
    char* stop = nullptr;
    const long long value = std::strtoll(candidate.c_str(), &stop, 0);
    // With no digits, pos stays just after the white space, so the text there becomes the name.
    if (stop == candidate.c_str()) return std::nullopt;
    pos += static_cast<size_t>(stop - candidate.c_str());
    // Clamped to the int32 range, so "99999999999" gives INT32_MAX.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

LanguageList LanguageList::Parse(std::string_view text) {
    LanguageList list;
    int32_t number = 1;
    size_t pos = 0;
    while (pos < text.size()) {
        // ReadNumber skips line ends too, so blank lines vanish here; a line without a number
        // keeps the previous one: "2 A\nB" gives A and B both the number 2.
        if (auto read = ReadNumber(text, pos)) number = *read;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view name = text.substr(pos, end - pos);
        pos = end + 1;
        if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
        // Cut after the "\r" is removed, so up to 99 bytes of the name remain; the blank after the
        // number stays part of the name.
        name = name.substr(0, kMaxNameBytes);
        if (name.empty()) continue;
        list.lines_.push_back({std::string(name), number});
    }
    list.shown_ = list.lines_;
    // A stable sort keeps file order among names FD::CompareNames ranks equal, so the first of any
    // duplicates is shown first.
    std::stable_sort(list.shown_.begin(), list.shown_.end(), [](const auto& a, const auto& b) {
        return FD::CompareNames(a.name.c_str(), b.name.c_str()) < 0;
    });
    return list;
}

LanguageList LanguageList::ReadFile(const std::string& path, const Words& words) {
    const std::optional<std::string> content = ReadWholeFile(path, kMaxListBytes);
    if (!content)
        ThrowFatal(
            "%s", words.Say(errno == EFBIG ? Text::LanguageListTooLarge : Text::LanguageListMissing).c_str());
    return Parse(*content);
}

std::optional<int32_t> LanguageList::Find(std::string_view name) const {
    for (const LanguageChoice& line : lines_) {
        if (line.name == name) return line.number;
    }
    return std::nullopt;
}

std::optional<size_t> LanguageList::IndexOfNumber(int32_t number) const {
    for (size_t i = 0; i < shown_.size(); ++i) {
        if (shown_[i].number == number) return i;
    }
    return std::nullopt;
}
