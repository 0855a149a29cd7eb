// The language selector (Tonvik): run in the game folder, it lists "Language.lng" and writes the
// choice into "Language.LCFG".
#pragma once

#include <cstdint>

class SetupUi;

// Asks in the language "Language.LCFG" holds (language 1 when it is missing or damaged) and offers
// that language, or the first in sorted order when the list lacks it. The exit status: 0 when a
// language was written, said in that language; 1 when the user cancelled or left the question
// without an answer, asked for a language the list does not have, the list could not be read or
// lists nothing, or the file could not be written (an older "Language.LCFG" stays as it was in
// every such case, and the last line says so). One that is not a language file is kept as
// "Language.LCFG.bad" before it is written over (WriteLanguageFile).
int RunLanguageSelector(SetupUi& ui);
