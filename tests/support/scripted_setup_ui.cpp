/*
 * A SetupUi for tests: each method appends what it was shown to public fields and returns an
 * answer set beforehand.
 */
#include "tests/support/scripted_setup_ui.h"

#include <thread>

std::optional<size_t> ScriptedSetupUi::ChooseLanguage(const std::string&, const std::string&,
                                                      const std::vector<ShownLanguage>& languages,
                                                      size_t offered) {
    // Names are appended, so a second call adds to those of the first.
    for (const ShownLanguage& shown : languages)
        languageNames.push_back(std::to_string(shown.number) + ")" + shown.name);
    offeredLanguage = offered;
    // choice is returned as set, whatever the length of languages.
    return choice;
}

bool ScriptedSetupUi::ShowLicense(const std::string&, const std::string& text, const std::string&,
                                  const std::string&) {
    licenseText = text;
    return agree;
}

std::optional<std::string> ScriptedSetupUi::AskFolder(const FolderQuestion&,
                                                      const std::string& defaultFolder) {
    offeredFolder = defaultFolder;
    // The first call answers from folder; later calls take moreFolders from the front and cancel
    // once it is empty. With moreFolders {"a"}, the second call gives "a" and the third cancels.
    if (foldersAsked++ != 0) {
        if (moreFolders.empty()) return std::nullopt;
        std::string next = moreFolders.front();
        moreFolders.erase(moreFolders.begin());
        return next;
    }
    // An empty folder means the offered default; nullopt cancels; any other string is returned as
    // the answer.
    if (folder && folder->empty()) return defaultFolder;
    return folder;
}

Answer ScriptedSetupUi::Ask(const std::string& caption, const std::string& question, const AnswerMeaning&) {
    questions.push_back(caption + "|" + question);
    ++asked;
    // asked counts a question even when it falls back to Yes.
    if (answers.empty()) return Answer::Yes;
    Answer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

void ScriptedSetupUi::Tell(const std::string& caption, const std::string& text) {
    told.push_back(caption + "|" + text);
}

void ScriptedSetupUi::ShowError(const std::string& caption, const std::string& text) {
    errors.push_back(caption + "|" + text);
}

void ScriptedSetupUi::ShowProgress(int32_t percent, const std::string& entry) {
    progress.push_back(percent);
    progressEntries.push_back(entry);
}

CancelRequest ScriptedSetupUi::WaitForCancel(std::chrono::milliseconds) {
    // An unset or false cancel yields the thread and reports no request. True asks at once,
    // without yielding.
    if (cancel && cancel()) return CancelRequest::Ask;
    std::this_thread::yield();
    return CancelRequest::None;
}
