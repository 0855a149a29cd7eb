/*
 * Parses the text of /proc/self/mountinfo into MountLine records, and reads the mount id of an
 * open descriptor from /proc/self/fdinfo. ParseMountInfo cuts the text into lines and hands each
 * one to LineOf. LineOf splits the line with Fields, checks its numbers with Number and unescapes
 * the mount point and source with Unescaped. A line that fails any check is dropped, and the parse
 * goes on with the next one. MountIdOf works on its own and does not use the parsed list.
 */
#include "setup/mount_point.h"

#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/whole_file.h"

namespace {

// Each backslash followed by three octal digits becomes the byte they give: "\040" is 0*64 + 4*8 +
// 0 = 32, a blank. A backslash without three octal digits after it is kept as it is.
std::string Unescaped(std::string_view field) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string plain;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            plain.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                              (field[i + 3] - '0')));
            i += 3;
        } else {
            plain.push_back(field[i]);
        }
    }
    return plain;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const size_t blank = line.find(' ');
        // A blank at the front, or two blanks in a row, would give an empty piece, so empty fields
        // are skipped and no field is ever empty.
        if (blank != 0) fields.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos) break;
        line.remove_prefix(blank + 1);
    }
    return fields;
}

// A count the line gives in decimal, whole; nothing for another field.
std::optional<unsigned long long> Number(std::string_view field) {
    const std::string digits(field);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, 10);
    // An empty field, trailing non-digits and overflow (errno set) are refused. A leading '-' is
    // refused too, because strtoull would otherwise turn "-1" into the largest value.
    if (digits.empty() || *end != '\0' || errno != 0 || digits[0] == '-') return std::nullopt;
    return value;
}

// "36 35 98:0 /root /mount/point options [optional fields...] - type source super-options".
std::optional<MountLine> LineOf(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    // The optional fields start at index 6 and end at a lone "-". For "36 35 98:0 /root /mnt rw -
    // ext3 /dev/root rw", dash is 6, the type is at 7 and the source is at 8. When there is no
    // "-", dash ends at fields.size() and the line is refused.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash + 2 >= fields.size()) return std::nullopt;
    const std::optional<unsigned long long> id = Number(fields[0]);
    const size_t colon = fields[2].find(':');
    const std::optional<unsigned long long> major =
        colon == std::string_view::npos ? std::nullopt : Number(fields[2].substr(0, colon));
    const std::optional<unsigned long long> minor =
        colon == std::string_view::npos ? std::nullopt : Number(fields[2].substr(colon + 1));
    // Majors and minors above 0xfffff (20 bits) are refused, so the casts to unsigned below cannot
    // cut them.
    if (!id || !major || !minor || *major > 0xfffff || *minor > 0xfffff) return std::nullopt;
    return MountLine{*id, makedev(static_cast<unsigned>(*major), static_cast<unsigned>(*minor)),
                     Unescaped(fields[4]), Unescaped(fields[dash + 2])};
}

}  // namespace

std::vector<MountLine> ParseMountInfo(std::string_view text) {
    std::vector<MountLine> mounts;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // An empty line, or one of another form, gives nothing and is skipped. A last line without
        // '\n' is parsed too.
        if (std::optional<MountLine> mount = LineOf(text.substr(0, end))) mounts.push_back(std::move(*mount));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return mounts;
}

std::optional<uint64_t> MountIdOf(int fd) {
    const std::optional<std::string> info = ReadWholeFile("/proc/self/fdinfo/" + std::to_string(fd), 4096);
    // The key has a newline in front, so it only matches where a line begins, not inside another
    // field's text.
    const size_t field = info ? info->find("\nmnt_id:") : std::string::npos;
    if (field == std::string::npos) return std::nullopt;
    // The 8 skips the characters of "\nmnt_id:". strtoull then passes over the whitespace before
    // the digits.
    const char* digits = info->c_str() + field + 8;
    char* end = nullptr;
    errno = 0;
    const unsigned long long id = std::strtoull(digits, &end, 10);
    if (end == digits || errno != 0) return std::nullopt;
    return id;
}
