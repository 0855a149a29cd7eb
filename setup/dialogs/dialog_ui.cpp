#include "setup/dialogs/dialog_ui.h"

#include <glib-unix.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <ostream>
#include <thread>
#include <utility>

#include "setup/dialogs/display_loss.h"
#include "setup/interrupt_watch.h"
#include "setup/language_choice.h"

namespace {

// The run the display belongs to, for the display's error handler.
std::atomic<DialogUi*> running{nullptr};

gboolean RunPosted(gpointer task) {
    (*static_cast<std::function<void()>*>(task))();
    return G_SOURCE_REMOVE;
}

void DeletePosted(gpointer task) {
    delete static_cast<std::function<void()>*>(task);
}

}  // namespace

DialogUi::DialogUi(DialogSet dialogs, const SetupOptions& options, int interruptFd, std::ostream& output,
                   std::ostream& errors)
    : dialogs_(dialogs), options_(options), interruptFd_(interruptFd), output_(output), errors_(errors) {}

DialogUi::~DialogUi() {
    if (GtkWidget* box = std::exchange(box_, nullptr)) gtk_widget_destroy(box);
    if (closingSource_ != 0) g_source_remove(closingSource_);
    closing_.clear();
}

int DialogUi::Run(const std::function<int(SetupUi&)>& tool) {
    GdkDisplay* display = gdk_display_get_default();
    displayName_ = display != nullptr ? gdk_display_get_name(display) : "";
    running.store(this);
    std::exception_ptr failure;
    {
        const DisplayLossWatch displayWatch(OnDisplayLost);
        failure = Serve(tool);
    }
    running.store(nullptr);
    if (failure) std::rethrow_exception(failure);
    return status_;
}

std::exception_ptr DialogUi::Serve(const std::function<int(SetupUi&)>& tool) {
    if (interruptFd_ >= 0) interruptSource_ = g_unix_fd_add(interruptFd_, G_IO_IN, OnInterrupt, this);
    std::exception_ptr failure;
    std::thread logic([&] {
        int status = 1;
        try {
            status = tool(*this);
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        status_ = failure ? 1 : status;
        finished_ = true;
        if (lost_) {
            lock.unlock();
            EndProcess(status_);
        }
        lock.unlock();
        g_main_context_wakeup(nullptr);
    });
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (finished_) break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    logic.join();
    // What the logic posted last, then the windows' end.
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    CloseAll();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    if (interruptSource_ != 0) g_source_remove(interruptSource_);
    interruptSource_ = 0;
    return failure;
}

// --- The logic thread's side.

std::optional<DialogUi::Reply> DialogUi::Await(std::function<void()> open) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (interrupted_ || lost_) return std::nullopt;
        reply_.reset();
    }
    Post([this, open = std::move(open)] {
        {
            // An interrupt that came since the question was asked: it is not shown.
            std::lock_guard<std::mutex> lock(mutex_);
            if (interrupted_) return;
        }
        open();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return reply_ || interrupted_ || lost_; });
    return std::exchange(reply_, std::nullopt);
}

void DialogUi::Call(std::function<void()> task) {
    auto done = std::make_shared<bool>(false);
    Post([this, task = std::move(task), done] {
        task();
        std::lock_guard<std::mutex> lock(mutex_);
        *done = true;
        changed_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return *done || lost_; });
}

bool DialogUi::Printing() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!lost_) return interrupted_;
    lock.unlock();
    TellLoss();
    return true;
}

void DialogUi::PrintLine(std::ostream& stream, const std::string& caption, const std::string& text) {
    // After the line that says the display went away, when it did.
    Printing();
    stream << caption << ": " << text << "\n" << std::flush;
}

void DialogUi::TellLoss() {
    if (lossTold_.exchange(true)) return;
    const std::string told = lossReason_.empty()
                                 ? words_.Say(Text::DisplayLost, {displayName_})
                                 : words_.Say(Text::DisplayFailed, {displayName_, lossReason_});
    errors_ << words_.Say(Text::ErrorCaption) << ": " << told << "\n" << std::flush;
}

void DialogUi::SetLanguage(int32_t language) {
    words_ = Words(language);
}

std::optional<size_t> DialogUi::ChooseLanguage(const std::string& title, const std::string& prompt,
                                               const std::vector<ShownLanguage>& languages, size_t offered) {
    if (offered >= languages.size()) return std::nullopt;
    if (options_.language) {
        if (auto index = LanguageNumbered(languages, *options_.language)) return index;
        ShowError(words_.Say(Text::ErrorCaption),
                  words_.Say(Text::NoSuchLanguage, {std::to_string(*options_.language)}));
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const ShownLanguage& language : languages) names.push_back(language.name);
    const bool selector = dialogs_ == DialogSet::LanguageSelector;
    const DialogTemplate& layout = selector ? SelectorLanguageDialog() : SetupLanguageDialog();
    const int list = selector ? kIdSelectorLanguages : kIdSetupLanguages;
    const std::string ok = words_.Say(Text::ButtonOk), cancel = words_.Say(Text::ButtonCancel);
    const auto reply = Await([=, this] {
        dialog_ = std::make_unique<DialogWindow>(layout, [this, list](int id) {
            if (id == kIdOk) Give({kIdOk, dialog_->Selected(list), {}});
            if (id == kIdCancel || id == DialogWindow::kDestroyed) Give({kIdCancel, -1, {}});
            if (id == kIdOk || id == kIdCancel || id == DialogWindow::kDestroyed) CloseDialogs();
        });
        dialog_->SetTitle(title);
        dialog_->SetText(kIdStatic, prompt);
        dialog_->SetText(kIdOk, ok);
        dialog_->SetText(kIdCancel, cancel);
        dialog_->SetItems(list, names, offered);
        dialog_->Present();
    });
    if (!reply || reply->command != kIdOk || reply->index < 0) return std::nullopt;
    return static_cast<size_t>(reply->index);
}

bool DialogUi::ShowLicense(const std::string& caption, const std::string& text, const std::string& agree,
                           const std::string& disagree) {
    if (options_.acceptLicense) return true;
    const auto reply = Await([=, this] {
        dialog_ = std::make_unique<DialogWindow>(SetupLicenseDialog(), [this](int id) {
            if (id != kIdOk && id != kIdCancel && id != DialogWindow::kDestroyed) return;
            Give({id == kIdOk ? kIdOk : kIdCancel, -1, {}});
            CloseDialogs();
        });
        dialog_->SetTitle(caption);
        dialog_->SetText(kIdLicense, text);
        dialog_->SetText(kIdOk, agree);
        dialog_->SetText(kIdCancel, disagree);
        dialog_->Present();
    });
    return reply && reply->command == kIdOk;
}

std::optional<std::string> DialogUi::AskFolder(const FolderQuestion& question,
                                               const std::string& defaultFolder) {
    const bool again = folderAsked_;
    folderAsked_ = true;
    const ChooserWords chooser{words_.Say(Text::SelectDirectory), words_.Say(Text::ButtonCancel),
                               words_.Say(Text::ButtonOk)};
    if (!again && options_.folder) {
        // Shown once the install runs.
        Call([=, this] { MakeInstallDialog(question, *options_.folder, chooser); });
        return options_.folder;
    }
    const auto reply = Await([=, this] {
        if (installGone_) {
            Give({kIdCancel, -1, {}});
            return;
        }
        if (!install_) MakeInstallDialog(question, defaultFolder, chooser);
        phase_ = Phase::Asking;
        install_->Ask();
    });
    if (!reply || reply->command != kIdInstall) return std::nullopt;
    return reply->text;
}

Answer DialogUi::Ask(const std::string& caption, const std::string& question, const AnswerMeaning& meaning) {
    const std::vector<BoxButton> buttons = {{words_.Say(Text::ButtonYes), kBoxYes},
                                            {words_.Say(Text::ButtonNo), kBoxNo, meaning.noByDefault},
                                            {words_.Say(Text::ButtonCancel), kBoxCancel}};
    const auto reply = Await([=, this] { OpenBox(BoxKind::Question, Owner(), caption, question, buttons); });
    if (!reply) return Answer::Unanswered;
    return reply->command == kBoxYes ? Answer::Yes : reply->command == kBoxNo ? Answer::No : Answer::Cancel;
}

void DialogUi::Tell(const std::string& caption, const std::string& text) {
    const std::vector<BoxButton> buttons = {{words_.Say(Text::ButtonOk), kBoxOk}};
    const bool shown = !Printing() && Await([=, this] {
        CloseDialogs();
        OpenBox(BoxKind::Information, nullptr, caption, text, buttons);
    });
    if (!shown) PrintLine(output_, caption, text);
}

void DialogUi::ShowError(const std::string& caption, const std::string& text) {
    const std::vector<BoxButton> buttons = {{words_.Say(Text::ButtonOk), kBoxOk}};
    const bool shown =
        !Printing() && Await([=, this] { OpenBox(BoxKind::Error, Owner(), caption, text, buttons); });
    if (!shown) PrintLine(errors_, caption, text);
}

void DialogUi::ShowWorking(const std::string& title, const std::string& text) {
    if (Printing()) {
        PrintLine(output_, title, text);
        return;
    }
    Call([=, this] {
        CloseDialogs();
        dialog_ = std::make_unique<DialogWindow>(UninstallProgressDialog(), [](int) {});
        dialog_->SetTitle(title);
        dialog_->SetText(kIdStatic, text);
        dialog_->Present();
    });
}

void DialogUi::BeginProgress(const std::atomic<int32_t>& percent) {
    Call([this, &percent] {
        if (!install_) return;
        phase_ = Phase::Running;
        install_->Installing(percent);
    });
}

void DialogUi::ShowProgress(int32_t, const std::string& entry) {
    if (!entry.empty()) output_ << words_.Say(Text::Extracting, {entry}) << "\n" << std::flush;
}

void DialogUi::EndProgress() {
    // Once this returns the percent is never read again.
    Call([this] {
        if (install_) install_->Stopped();
        phase_ = Phase::Ended;
    });
}

CancelRequest DialogUi::WaitForCancel(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return cancelAsked_ || interrupted_ || lost_ || installGone_; });
    if (interrupted_ || lost_ || installGone_) return CancelRequest::Now;
    return std::exchange(cancelAsked_, false) ? CancelRequest::Ask : CancelRequest::None;
}

// --- The main thread's side.

void DialogUi::Post(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, RunPosted, new std::function<void()>(std::move(task)), DeletePosted);
}

void DialogUi::Give(Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(reply);
    changed_.notify_all();
}

void DialogUi::OpenBox(BoxKind kind, GtkWindow* owner, const std::string& caption, const std::string& text,
                       const std::vector<BoxButton>& buttons) {
    box_ = OpenMessageBox(owner, kind, caption, text, buttons, [this](int response) {
        // A box closed by CloseAll is left unanswered.
        if (box_ == nullptr) return;
        box_ = nullptr;
        Give({response, -1, {}});
    });
}

GtkWindow* DialogUi::Owner() const {
    if (install_) return install_->Window();
    return dialog_ && !dialog_->Destroyed() ? dialog_->Window() : nullptr;
}

void DialogUi::MakeInstallDialog(const FolderQuestion& question, const std::string& folder,
                                 const ChooserWords& chooser) {
    install_ = std::make_unique<InstallDialog>(
        question, folder, chooser,
        [this](const std::string& typed) {
            if (phase_ != Phase::Asking) return;
            phase_ = Phase::Taken;
            Give({kIdInstall, -1, typed});
        },
        [this](bool windowGone) { windowGone ? InstallWindowGone() : CancelPressed(); });
}

void DialogUi::CancelPressed() {
    if (phase_ == Phase::Asking) {
        phase_ = Phase::Taken;
        Give({kIdCancel, -1, {}});
    } else if (phase_ == Phase::Running && box_ == nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelAsked_ = true;
        changed_.notify_all();
    }
}

void DialogUi::InstallWindowGone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        installGone_ = true;
        changed_.notify_all();
    }
    if (phase_ == Phase::Asking) Give({kIdCancel, -1, {}});
    CloseDialogs();
}

void DialogUi::CloseDialogs() {
    // A dialog may be closed from inside its own button's handler: it goes once that is over.
    if (install_) {
        install_->Stopped();
        install_->Hide();
        closing_.push_back(std::move(install_));
    }
    if (dialog_) {
        dialog_->Hide();
        closing_.push_back(std::move(dialog_));
    }
    phase_ = Phase::None;
    if (closingSource_ == 0) closingSource_ = g_idle_add(OnClosing, this);
}

gboolean DialogUi::OnClosing(gpointer self) {
    auto* ui = static_cast<DialogUi*>(self);
    ui->closingSource_ = 0;
    ui->closing_.clear();
    return G_SOURCE_REMOVE;
}

void DialogUi::CloseAll() {
    if (GtkWidget* box = std::exchange(box_, nullptr)) gtk_widget_destroy(box);
    CloseDialogs();
}

gboolean DialogUi::OnInterrupt(gint fd, GIOCondition, gpointer self) {
    auto* ui = static_cast<DialogUi*>(self);
    if (!TakeInterrupt(fd)) return G_SOURCE_CONTINUE;
    {
        std::lock_guard<std::mutex> lock(ui->mutex_);
        ui->interrupted_ = true;
        ui->changed_.notify_all();
    }
    ui->CloseAll();
    return G_SOURCE_CONTINUE;
}

void DialogUi::LoseDisplay(const std::string& reason) {
    std::unique_lock<std::mutex> lock(mutex_);
    lost_ = true;
    lossReason_ = reason;
    if (finished_) {
        lock.unlock();
        EndProcess(status_);
    }
    changed_.notify_all();
}

void DialogUi::OnDisplayLost(const std::string& reason) {
    // The main thread stays in the handler while the logic thread ends the tool (rolling an
    // install back) and then the process.
    if (DialogUi* ui = running.load()) ui->LoseDisplay(reason);
}

void DialogUi::EndProcess(int status) {
    TellLoss();
    output_.flush();
    errors_.flush();
    std::fflush(nullptr);
    _exit(status);
}
