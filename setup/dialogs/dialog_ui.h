// The setup tools' dialogs: the front-end of a desktop. The tool's logic runs on a thread of its
// own, and the thread that runs Run (the program's main thread) runs the toolkit's main loop and
// every window. Each call of the logic posts what it shows to the main loop and waits there for the
// answer, so the windows stay live whatever the logic waits for; the extraction worker never meets
// a window: the install dialog's timer reads its percent. An interrupt (Ctrl-C, SIGTERM, SIGHUP)
// leaves the question open unanswered and closes the windows; a display that goes away, or reports
// an error the toolkit did not expect, does the same. Either way the tool ends as an interrupted
// tool ends on a terminal (an install rolled back), telling the rest on standard output and errors.
// A dialog window that another client destroys is cancelled: the install dialog's without the
// question, whatever it was doing.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "setup/command_line.h"
#include "setup/dialogs/dialog_window.h"
#include "setup/dialogs/install_dialog.h"
#include "setup/dialogs/message_box.h"
#include "setup/setup_ui.h"
#include "setup/setup_words.h"

// Which tool's dialogs: their language dialogs differ.
enum class DialogSet { Setup, Uninstall, LanguageSelector };

class DialogUi final : public SetupUi {
  public:
    // The toolkit is initialised on this thread. interruptFd is an InterruptWatch's (-1: none).
    // The options answer what they answer on the terminal: --lang the language, --accept-license
    // the licence, --dir the folder (the install dialog then shows once the install runs).
    DialogUi(DialogSet dialogs, const SetupOptions& options, int interruptFd, std::ostream& output,
             std::ostream& errors);
    ~DialogUi() override;
    DialogUi(const DialogUi&) = delete;
    DialogUi& operator=(const DialogUi&) = delete;

    // Runs tool on a thread of its own while this thread serves the dialogs; tool's result once it
    // has returned, or its exception. When the display goes away, the process ends with tool's
    // result as soon as it has returned.
    int Run(const std::function<int(SetupUi&)>& tool);

    // The logic's calls.
    void SetLanguage(int32_t language) override;
    std::optional<size_t> ChooseLanguage(const std::string& title, const std::string& prompt,
                                         const std::vector<ShownLanguage>& languages,
                                         size_t offered) override;
    bool ShowLicense(const std::string& caption, const std::string& text, const std::string& agree,
                     const std::string& disagree) override;
    std::optional<std::string> AskFolder(const FolderQuestion& question,
                                         const std::string& defaultFolder) override;
    // Yes, No and Cancel.
    Answer Ask(const std::string& caption, const std::string& question,
               const AnswerMeaning& meaning) override;
    bool Unattended() const override { return false; }
    // A box with OK alone, once the dialogs shown are closed.
    void Tell(const std::string& caption, const std::string& text) override;
    // A box with OK alone, over the dialog shown.
    void ShowError(const std::string& caption, const std::string& text) override;
    // uninstall's progress dialog, until the next thing told.
    void ShowWorking(const std::string& title, const std::string& text) override;
    void BeginProgress(const std::atomic<int32_t>& percent) override;
    // Names each entry on standard output as it begins; the bar reads the percent itself.
    void ShowProgress(int32_t percent, const std::string& entry) override;
    void EndProgress() override;
    // Cancel, Escape or the close button of the install dialog while the install runs asks; an
    // interrupt, the display gone, or the install dialog destroyed, cancels at once.
    CancelRequest WaitForCancel(std::chrono::milliseconds wait) override;

  private:
    struct Reply {
        int command = 0;   // the control or button pressed
        int index = -1;    // the item selected
        std::string text;  // the folder typed
    };
    // Where the install dialog is.
    enum class Phase { None, Asking, Taken, Running, Ended };

    // Runs the logic thread and the main loop until the tool has returned; its exception.
    std::exception_ptr Serve(const std::function<int(SetupUi&)>& tool);

    // The logic thread's side. What open shows answers through Give; nothing once interrupted or
    // the display is gone.
    std::optional<Reply> Await(std::function<void()> open);
    // Runs task on the main thread and waits until it has run (or the display is gone).
    void Call(std::function<void()> task);
    // True once the windows are gone for good: what is left is told on the terminal's streams. The
    // first time for a lost display, it says so.
    bool Printing();
    // Says once that the display went away.
    void TellLoss();
    // "caption: text" on the terminal's stream, as the terminal tells it: what no window shows.
    void PrintLine(std::ostream& stream, const std::string& caption, const std::string& text);

    // The main thread's side.
    static void Post(std::function<void()> task);
    void Give(Reply reply);
    void OpenBox(BoxKind kind, GtkWindow* owner, const std::string& caption, const std::string& text,
                 const std::vector<BoxButton>& buttons);
    // The dialog a box is opened over: the install or progress dialog shown, if any.
    GtkWindow* Owner() const;
    void MakeInstallDialog(const FolderQuestion& question, const std::string& folder,
                           const ChooserWords& chooser);
    void CancelPressed();
    // Another client destroyed the install dialog: the install is cancelled, and nothing asks for a
    // folder again.
    void InstallWindowGone();
    // Closes every window (a box at once; dialogs once the call that may be inside them is over).
    void CloseAll();
    void CloseDialogs();
    static gboolean OnClosing(gpointer self);
    static gboolean OnInterrupt(gint fd, GIOCondition condition, gpointer self);
    // The display is gone (reason empty) or failed: every wait ends, and the logic thread ends the
    // process.
    void LoseDisplay(const std::string& reason);
    static void OnDisplayLost(const std::string& reason);
    // Tells that the display went away and ends the process with status.
    [[noreturn]] void EndProcess(int status);

    const DialogSet dialogs_;
    const SetupOptions options_;
    const int interruptFd_;
    std::ostream& output_;
    std::ostream& errors_;

    // The logic thread's.
    Words words_;
    bool folderAsked_ = false;
    std::atomic<bool> lossTold_{false};  // the main thread may tell it, once the logic has ended

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Reply> reply_;
    bool cancelAsked_ = false;
    bool interrupted_ = false;
    bool lost_ = false;
    std::string lossReason_;    // the display's error; empty when it went away
    bool installGone_ = false;  // the install dialog destroyed by another client
    bool finished_ = false;
    int status_ = 1;

    // The main thread's.
    std::string displayName_;
    std::unique_ptr<DialogWindow> dialog_;  // the language, licence or progress dialog shown
    std::unique_ptr<InstallDialog> install_;
    Phase phase_ = Phase::None;
    GtkWidget* box_ = nullptr;                    // the message box open
    std::vector<std::shared_ptr<void>> closing_;  // closed, to be destroyed at the next turn
    guint closingSource_ = 0;
    guint interruptSource_ = 0;
};
