/*
 * Loads the language list, converts each shown name to UTF-8 and lets the user pick one through
 * the UI. The pick comes back with the number its name's first line gives.
 */
#include "setup/language_choice.h"

#include "foundation/exceptions.h"
#include "platform/code_page.h"
#include "setup/language_list.h"
#include "setup/setup_words.h"

std::optional<size_t> LanguageNumbered(const std::vector<ShownLanguage>& shown, int32_t number) {
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].number == number) return i;
    }
    return std::nullopt;
}

std::optional<ShownLanguage> AskLanguage(SetupUi& ui, CodePageConverter& converter, const Words& words,
                                         std::optional<int32_t> offered) {
    const LanguageList list = LanguageList::ReadFile("Language.lng", words);
    if (list.Shown().empty()) ThrowFatal("%s", words.Say(Text::LanguageListEmpty).c_str());
    std::vector<ShownLanguage> shown;
    // Each name is shown with the number choosing it gives, so that a name listed twice shows the
    // number of its first line.
    for (const LanguageChoice& choice : list.Shown())
        shown.push_back({converter.ToUtf8(choice.name), *list.Find(choice.name)});
    // With no offered number, or one the list lacks, the cursor starts at index 0: the first name
    // in sorted order.
    const size_t offeredIndex = offered ? LanguageNumbered(shown, *offered).value_or(0) : 0;
    auto index = ui.ChooseLanguage(words.Say(Text::LanguageCaption), words.Say(Text::LanguagePrompt), shown,
                                   offeredIndex);
    // A cancel, or an index outside the list, gives nothing rather than reading past shown.
    if (!index || *index >= shown.size()) return std::nullopt;
    return shown[*index];
}
