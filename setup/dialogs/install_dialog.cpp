/*
 * Drives the install dialog's window through its states. Ask enables the folder box, "..." and
 * Install and hides the bar; Install hands the typed folder to install_; Installing shows the bar
 * and starts a timer that reads the worker's atomic percent until Stopped. Presses reach Command
 * as control ids, and Cancel or a window destroyed by another client both go to cancel_.
 */
#include "setup/dialogs/install_dialog.h"

#include "platform/xdg_paths.h"
#include "setup/dialogs/folder_chooser.h"

namespace {

constexpr guint kRepaintMilliseconds = 100;

}  // namespace

InstallDialog::InstallDialog(const FolderQuestion& question, const std::string& folder, ChooserWords chooser,
                             std::function<void(const std::string&)> install,
                             std::function<void(bool)> cancel)
    : window_(SetupInstallDialog(), [this](int id) { Command(id); }),
      chooser_(std::move(chooser)),
      install_(std::move(install)),
      cancel_(std::move(cancel)) {
    window_.SetTitle(question.title);
    window_.SetText(kIdStatic, question.prompt);
    window_.SetText(kIdInstall, question.install);
    window_.SetText(kIdCancel, question.cancel);
    window_.SetText(kIdFolder, folder);
}

InstallDialog::~InstallDialog() {
    // The timer's data is this, so it is removed before the dialog's memory goes.
    if (timer_ != 0) g_source_remove(timer_);
}

void InstallDialog::Ask() {
    for (int id : {kIdFolder, kIdBrowse, kIdInstall}) window_.Enable(id, true);
    window_.Show(kIdBar, false);
    window_.Present();
    gtk_widget_grab_focus(window_.Control(kIdFolder));
}

void InstallDialog::Taken() {
    for (int id : {kIdFolder, kIdBrowse, kIdInstall}) window_.Enable(id, false);
}

void InstallDialog::Installing(const std::atomic<int32_t>& percent) {
    Taken();
    // percent must stay alive until Stopped, since the timer reads it on every tick.
    percent_ = &percent;
    Repaint();
    window_.Show(kIdBar, true);
    window_.Present();
    // A second Installing keeps the one timer and only swaps the percent it reads.
    if (timer_ == 0) timer_ = g_timeout_add(kRepaintMilliseconds, OnTimer, this);
}

void InstallDialog::Stopped() {
    // One last read, so the bar shows the worker's final percent before the pointer is dropped.
    if (percent_ != nullptr) Repaint();
    percent_ = nullptr;
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
}

void InstallDialog::Repaint() {
    // SetPercent queues a redraw only when the value differs from the one shown.
    window_.Bar(kIdBar)->SetPercent(percent_->load());
}

gboolean InstallDialog::OnTimer(gpointer self) {
    static_cast<InstallDialog*>(self)->Repaint();
    return G_SOURCE_CONTINUE;
}

void InstallDialog::Command(int id) {
    switch (id) {
        case kIdInstall:
            Taken();
            install_(window_.Text(kIdFolder));
            break;
        case kIdBrowse:
            // Back in the folder box before the chooser opens: however it closes, Enter then
            // presses Install, not "..." again.
            gtk_widget_grab_focus(window_.Control(kIdFolder));
            // The chooser is destroyed with this window, and a chooser destroyed without a
            // response calls nothing, so the callback that uses this never runs after the window
            // is gone.
            OpenFolderChooser(Window(), ChooserStart(window_.Text(kIdFolder), HomeFolder()), chooser_.title,
                              chooser_.cancel, chooser_.choose, [this](const std::string& folder) {
                                  window_.SetText(kIdFolder, BrowsedFolder(folder));
                              });
            break;
        case kIdCancel:
            cancel_(false);
            break;
        // true tells the owner that the window is already gone.
        case DialogWindow::kDestroyed:
            cancel_(true);
            break;
        default:
            break;
    }
}
