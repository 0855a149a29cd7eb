/*
 * Builds and checks the text "DEV:INO:SIZE:SEC.NSEC" from a file's stat data. FileIdentity writes
 * it, and IsFileIdentity accepts the shape it writes, with each unsigned field held to between one
 * and twenty digits by Digits.
 */
#include "platform/file_identity.h"

#include <algorithm>
#include <string>

namespace {

bool Digits(std::string_view text) {
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string FileIdentity(const struct stat& st) {
    std::string nanoseconds = std::to_string(st.st_mtim.tv_nsec);
    // Pads the nanoseconds to nine digits so the fraction reads right: 5000 becomes "000005000",
    // giving ".000005000" rather than ".5000".
    nanoseconds.insert(0, 9 - std::min<size_t>(9, nanoseconds.size()), '0');
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + ":" +
           std::to_string(static_cast<long long>(st.st_size)) + ":" +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." + nanoseconds;
}

bool IsFileIdentity(std::string_view text) {
    // Three numbers, ':' after each; then the seconds (before 1970 below zero), '.', nine digits.
    for (int field = 0; field < 3; ++field) {
        const size_t end = text.find(':');
        if (end == std::string_view::npos || !Digits(text.substr(0, end))) return false;
        text.remove_prefix(end + 1);
    }
    // One leading '-' is allowed on the seconds alone; the three fields before them must be bare
    // digits.
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    const size_t point = text.find('.');
    return point != std::string_view::npos && Digits(text.substr(0, point)) && text.size() - point - 1 == 9 &&
           Digits(text.substr(point + 1));
}
