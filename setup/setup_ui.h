// What the setup tools ask and tell the user. Texts arrive as UTF-8, in the language the tool has
// chosen; a front-end's own words (answer hints, buttons) follow SetLanguage. The tools' logic
// never prints: everything the user sees passes here. The front-ends are the dialogs
// (setup/dialogs), the terminal, and, in tests, a scripted one. Every call comes from the one
// thread the tool's logic runs on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ShownLanguage {
    std::string name;  // UTF-8
    int32_t number;
};

enum class Answer {
    Yes,
    No,
    Cancel,
    Unanswered,  // the input ended or an interrupt came: nobody answered
};

// What a yes and a no mean, for the front-end to show beside the question; Cancel means what No
// means. noByDefault: Enter (or an empty line) answers no, where a yes cannot be undone.
struct AnswerMeaning {
    std::string yes;
    std::string no;
    bool noByDefault = false;
};

// The folder question: the install dialog's title, the prompt above the folder box, and the texts
// of its two buttons.
struct FolderQuestion {
    std::string title;
    std::string prompt;
    std::string install;
    std::string cancel;
};

// What the user asked for while a worker runs.
enum class CancelRequest {
    None,
    Ask,  // cancel, if the user confirms
    Now,  // interrupted (Ctrl-C): cancel without asking
};

class SetupUi {
  public:
    virtual ~SetupUi() = default;

    // The language the front-end's own words and answers are in from now on (a number of
    // "Language.lng"; language 1 until it is called).
    virtual void SetLanguage(int32_t language) = 0;

    // The index of the chosen language in the list (offered: the index of the default); nothing
    // when the user cancels or no language was chosen.
    virtual std::optional<size_t> ChooseLanguage(const std::string& title, const std::string& prompt,
                                                 const std::vector<ShownLanguage>& languages,
                                                 size_t offered) = 0;
    // True when the user agrees to the licence text.
    virtual bool ShowLicense(const std::string& caption, const std::string& text, const std::string& agree,
                             const std::string& disagree) = 0;
    // The install folder, the default offered; nothing when the user cancels. Asked again after a
    // folder was refused: a front-end that cannot ask again (the folder came with the command line
    // and nobody is asked) gives nothing then.
    virtual std::optional<std::string> AskFolder(const FolderQuestion& question,
                                                 const std::string& defaultFolder) = 0;
    virtual Answer Ask(const std::string& caption, const std::string& question,
                       const AnswerMeaning& meaning) = 0;
    // True when questions are answered by the command line (--yes), not by the user: a question
    // whose yes would destroy the user's files is then not asked, and the tool refuses instead.
    virtual bool Unattended() const = 0;
    // What is told ends what the tool showed before it (a dialog closes first).
    virtual void Tell(const std::string& caption, const std::string& text) = 0;
    virtual void ShowError(const std::string& caption, const std::string& text) = 0;
    // Says what the tool is doing (uninstall: removing the game) until the next thing told.
    virtual void ShowWorking(const std::string& title, const std::string& text) = 0;

    // The install's worker starts: percent is the value it writes, which a front-end may read at
    // its own pace until EndProgress has returned.
    virtual void BeginProgress(const std::atomic<int32_t>& percent) = 0;
    // The percent bar while a worker runs; EndProgress once it has ended. entry, when not empty,
    // names an archive entry whose extraction has begun (UTF-8): each entry comes once, in order.
    virtual void ShowProgress(int32_t percent, const std::string& entry) = 0;
    virtual void EndProgress() = 0;
    // Waits up to the time for the user to ask to cancel the running install.
    virtual CancelRequest WaitForCancel(std::chrono::milliseconds wait) = 0;
};
