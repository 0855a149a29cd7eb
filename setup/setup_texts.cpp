/*
 * Fetches numbered messages of one message file through the MessageManager and turns game text
 * from the code page into UTF-8. It also has small helpers for texts shown to the user. Get and
 * Raw go through GetMessage. Find looks the file up and loads it when it is not loaded yet, so a
 * missing number gives nothing instead of an error.
 */
#include "setup/setup_texts.h"

#include "script/message_manager.h"

SetupTexts::SetupTexts(MessageManager& messages, const char* fileName)
    : messages_(messages), fileName_(fileName) {}

std::string SetupTexts::Get(uint32_t number) {
    return Utf8(messages_.GetMessage(fileName_, number));
}

String SetupTexts::Raw(uint32_t number) {
    return String(messages_.GetMessage(fileName_, number));
}

std::optional<String> SetupTexts::Find(uint32_t number) {
    MessageTable* table = messages_.FindFile(fileName_);
    if (table == nullptr) table = messages_.LoadFile(fileName_);
    const String* text = table->Get(number);
    if (text == nullptr) return std::nullopt;
    return *text;
}

std::string SetupTexts::Utf8(std::string_view text) {
    return converter_.ToUtf8(text);
}

std::string SetupTexts::Error(std::string_view message) {
    return ErrorText(converter_, message);
}

bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t least = 0;
        // An ASCII byte stands alone. The leads 110xxxxx, 1110xxxx and 11110xxx start 2, 3 and
        // 4-byte forms, and any other byte as a lead is refused.
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, least = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        // 0x7F >> length keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
        uint32_t code = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // "\xC3\xA9" gives (3 << 6) | 0x29 = 0xE9, which is at least 0x80, so it is accepted. The
        // overlong "\xC0\x80" gives 0, which is below 0x80, so it is refused.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::string ErrorText(CodePageConverter& converter, std::string_view message) {
    return IsUtf8(message) ? std::string(message) : converter.ToUtf8(message);
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    // An empty list gives an empty string.
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::string ShownPath(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        // The archive's and the list's backslashes become '/'.
        if (c == '\\') c = '/';
    }
    return shown;
}
