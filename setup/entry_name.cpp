/*
 * Splits stored names into components, refusing any name that could reach outside the install
 * folder.
 */
#include "setup/entry_name.h"

bool HasControlCharacter(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

std::optional<std::vector<std::string>> EntryComponents(std::string_view name, NameForm form) {
    if (name.empty() || HasControlCharacter(name)) return std::nullopt;
    const bool archive = form == NameForm::Archive;
    // Starting with one empty part means a leading, trailing or doubled separator leaves an empty
    // component, refused below: "/a" gives {"", "a"}, so absolute names fail.
    std::vector<std::string> parts(1);
    for (char c : name) {
        if (archive && c == ':') return std::nullopt;
        if (c == '/' || (archive && c == '\\')) {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..") return std::nullopt;
    }
    return parts;
}
