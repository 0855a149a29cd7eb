/*
 * Runs the language selector. It reads the stored language to choose the question's words and the
 * entry offered, asks, writes the choice, and reports in the new language. Each failure shows an
 * error and ends through unchanged, which says the language stays and gives exit status 1; a
 * written language gives 0.
 */
#include "setup/language_selector.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/exceptions.h"
#include "platform/code_page.h"
#include "setup/language_choice.h"
#include "setup/language_file.h"
#include "setup/setup_texts.h"
#include "setup/setup_ui.h"
#include "setup/setup_words.h"

namespace {

// A name as the list holds it, without the blank that followed its number.
std::string Trimmed(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : name.substr(first);
}

}  // namespace

int RunLanguageSelector(SetupUi& ui) {
    CodePageConverter converter;
    const std::optional<int32_t> current = StoredLanguage(kLanguageFileName);
    // A missing or unreadable file gives language 1 for the question's words.
    const Words words(current.value_or(1));
    ui.SetLanguage(words.Language());
    // Every end without a language written says so on its last line.
    const auto unchanged = [&] {
        ui.Tell(words.Say(Text::LanguageCaption), words.Say(Text::LanguageUnchanged));
        return 1;
    };
    std::optional<ShownLanguage> chosen;
    try {
        chosen = AskLanguage(ui, converter, words, current);
    } catch (const DExep& e) {
        ui.ShowError(words.Say(Text::ErrorCaption), ErrorText(converter, e.message.View()));
        return unchanged();
    }
    if (!chosen) return unchanged();
    if (!WriteLanguageFile(kLanguageFileName, chosen->number)) {
        // errno is read right after the failed write, before later calls can change it.
        const std::string reason = words.Reason(errno);
        std::error_code error;
        // The error_code form of absolute does not throw: a failure leaves path empty.
        const std::string path = std::filesystem::absolute(kLanguageFileName, error).string();
        ui.ShowError(words.Say(Text::ErrorCaption),
                     words.Say(Text::FileAndReason, {words.Say(Text::LanguageNotWritten), path, reason}));
        return unchanged();
    }
    // Said in the language now set.
    const Words now(chosen->number);
    ui.SetLanguage(now.Language());
    ui.Tell(now.Say(Text::LanguageCaption),
            now.Say(chosen->number == current ? Text::LanguageStays : Text::LanguageNow,
                    {Trimmed(chosen->name)}));
    return 0;
}
