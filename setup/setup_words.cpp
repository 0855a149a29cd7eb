/*
 * Looks up the built-in setup texts in a table expanded from the same word list as the Text enum,
 * so a Text value is its row and a language's position in CarriedLanguages() is its column. Words
 * fixes one carried language when it is made. It fills "{n}" fields through Say, and it matches
 * typed answers against blank-separated word lists that are themselves texts in the table.
 * LocaleLanguage picks a language by comparing a locale name's leading code with each language's
 * LocaleCode text.
 */
#include "setup/setup_words.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/whole_file.h"
#include "setup/language_choice.h"

namespace {

struct Entry {
    Text id;
    std::array<const char*, 2> texts;  // in the order of CarriedLanguages()
};

// The rows come from the same list as the Text enum and in the same order, so
// kTable[static_cast<size_t>(t)] is the row of t.
const Entry kTable[] = {
#define VONDREL_SETUP_WORD_ENTRY(id, english, deutsch) {Text::id, {english, deutsch}},
    VONDREL_SETUP_WORDS(VONDREL_SETUP_WORD_ENTRY)
#undef VONDREL_SETUP_WORD_ENTRY
};

// Returns the language's position in CarriedLanguages(), or the list's size when the language is
// not carried. RawText uses the result directly as a column, so its callers must pass a carried
// language.
size_t IndexOf(int32_t language) {
    const std::vector<int32_t>& carried = CarriedLanguages();
    return static_cast<size_t>(std::find(carried.begin(), carried.end(), language) - carried.begin());
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether answer is one of the blank-separated words of list.
bool OneOf(std::string_view list, std::string_view answer) {
    while (!list.empty()) {
        const size_t blank = list.find(' ');
        const std::string_view word = list.substr(0, blank);
        // Only the answer's ASCII letters are folded, so every list word must be lowercase: "YES"
        // matches "yes", but a list word "Yes" would match nothing. The answer is compared as
        // given, without trimming.
        if (word.size() == answer.size() && std::equal(word.begin(), word.end(), answer.begin(),
                                                       [](char a, char b) { return a == Lower(b); }))
            return true;
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

const std::vector<int32_t>& CarriedLanguages() {
    // This order is the column order of every kTable row: index 0 holds the English text and index
    // 1 the Deutsch text, matching the order of the macro's arguments.
    static const std::vector<int32_t> carried = {kEnglish, kDeutsch};
    return carried;
}

const std::vector<Text>& AllTexts() {
    // The list is built once, on the first call, and C++ runs a function-local static's
    // initialization a single time even when first calls come concurrently.
    static const std::vector<Text> all = [] {
        std::vector<Text> ids;
        for (const Entry& entry : kTable) ids.push_back(entry.id);
        return ids;
    }();
    return all;
}

const char* RawText(Text text, int32_t language) {
    // Neither index is range-checked here, so text must be an id of this enum and language must be
    // carried.
    return kTable[static_cast<size_t>(text)].texts[IndexOf(language)];
}

std::optional<Text> UninstallMessage(uint32_t number) {
    // The list is searched in order, and only the eight numbers listed get a text. For example, 22
    // gives UninstallMes22, and 23 gives nullopt.
    static const std::pair<uint32_t, Text> kShown[] = {
        {1, Text::UninstallMes1},   {5, Text::UninstallMes5},   {10, Text::UninstallMes10},
        {22, Text::UninstallMes22}, {28, Text::UninstallMes28}, {29, Text::UninstallMes29},
        {30, Text::UninstallMes30}, {31, Text::UninstallMes31},
    };
    for (const auto& [shown, text] : kShown) {
        if (shown == number) return text;
    }
    return std::nullopt;
}

std::optional<int32_t> LocaleLanguage() {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = std::getenv(name);
        // An empty variable counts as unset, so the search goes on to the next name. If only empty
        // ones are set, an empty LANG leaves an empty name, and its empty code matches no
        // LocaleCode.
        if (locale != nullptr && *locale != '\0') break;
    }
    if (locale == nullptr) return std::nullopt;
    // language[_territory][.codeset][@modifier]
    const std::string_view named(locale);
    // The code is cut at the first "_", "." or "@": "de_DE.UTF-8" gives "de", and "C.UTF-8" gives
    // "C", which matches no language.
    const std::string_view code = named.substr(0, named.find_first_of("_.@"));
    for (int32_t language : CarriedLanguages()) {
        if (code == RawText(Text::LocaleCode, language)) return language;
    }
    return std::nullopt;
}

// Any number outside CarriedLanguages() becomes kEnglish, so language_ is always a valid column
// for RawText.
Words::Words(int32_t language)
    : language_(IndexOf(language) < CarriedLanguages().size() ? language : kEnglish) {}

std::string Words::Say(Text text, std::initializer_list<std::string_view> values) const {
    const std::string_view raw = RawText(text, language_);
    std::string said;
    for (size_t i = 0; i < raw.size(); ++i) {
        // A field is a "{", one digit from 1 to 9 and a "}" inside the text, so "{10}" and "{0}"
        // are copied as they stand. For example, with "Extracting {1}" and {"data.fd"}, the "{" is
        // at i = 11, n is 0, and the result is "Extracting data.fd".
        const bool field = raw[i] == '{' && i + 2 < raw.size() && raw[i + 1] >= '1' && raw[i + 1] <= '9' &&
                           raw[i + 2] == '}';
        const size_t n = field ? static_cast<size_t>(raw[i + 1] - '1') : 0;
        // A field that has no value, such as "{2}" said with one value, stays in the text as
        // written. Inserted values are not scanned again, so a value that holds "{1}" is kept as
        // it is.
        if (field && n < values.size()) {
            said += *(values.begin() + n);
            i += 2;
        } else {
            said.push_back(raw[i]);
        }
    }
    return said;
}

std::string Words::Reason(int error) const {
    // Only these two errors get texts in the Words language; every other error takes the C
    // library's strerror text, which is copied into the returned string.
    if (error == kNotARegularFile) return Say(Text::NotARegularFile);
    if (error == EXDEV) return Say(Text::MountedThere);
    return std::strerror(error);
}

bool Words::IsYes(std::string_view answer) const {
    return OneOf(RawText(Text::YesWords, language_), answer);
}

bool Words::IsNo(std::string_view answer) const {
    return OneOf(RawText(Text::NoWords, language_), answer);
}

bool Words::IsCancel(std::string_view answer) const {
    return OneOf(RawText(Text::CancelWords, language_), answer);
}
