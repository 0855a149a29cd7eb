// Asking for a language from "Language.lng" in the working folder: the installer's first question
// and the language selector's only one. A language is named by its number in the list everywhere:
// in the list shown, on the command line, in "Language.LCFG" and in the message files' sections.
#pragma once

#include <cstdint>
#include <optional>

#include "setup/setup_ui.h"

class CodePageConverter;
class Words;

// The numbers of the languages the game's own texts come in; messages missing in a language fall
// back to language 1.
constexpr int32_t kEnglish = 1;
constexpr int32_t kDeutsch = 2;

// The chosen language, its number (the first line with the chosen name decides) and its name as
// shown; nothing when the user cancels. The language numbered offered is offered when the list has
// it, else the first name in shown (sorted) order. The question is asked in the words' language. A
// FatalExep in that language when "Language.lng" cannot be read or lists no language.
std::optional<ShownLanguage> AskLanguage(SetupUi& ui, CodePageConverter& converter, const Words& words,
                                         std::optional<int32_t> offered = std::nullopt);

// The index of the language numbered number in the list shown; nothing when it lists none.
std::optional<size_t> LanguageNumbered(const std::vector<ShownLanguage>& shown, int32_t number);
