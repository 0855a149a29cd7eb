// setup's install dialog: the prompt, the folder box with its "..." chooser, Install, Cancel, and
// the bar, hidden until the install begins. While the install runs, its 100 ms timer reads the
// worker's percent and repaints the bar when it changed. Made, used and destroyed on the thread
// that runs the dialogs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "setup/dialogs/dialog_window.h"
#include "setup/setup_ui.h"

// Words the dialog needs for its chooser.
struct ChooserWords {
    std::string title;
    std::string cancel;
    std::string choose;
};

class InstallDialog {
  public:
    // install gets the folder typed when Install is pressed; cancel is called when Cancel, Escape or
    // the close button is pressed, whatever the dialog is doing, and with windowGone once another
    // client has destroyed the window.
    InstallDialog(const FolderQuestion& question, const std::string& folder, ChooserWords chooser,
                  std::function<void(const std::string& folder)> install,
                  std::function<void(bool windowGone)> cancel);
    ~InstallDialog();
    InstallDialog(const InstallDialog&) = delete;
    InstallDialog& operator=(const InstallDialog&) = delete;

    GtkWindow* Window() const { return window_.Window(); }
    // The folder box, "..." and Install enabled, the bar hidden; shown.
    void Ask();
    // Install pressed: the folder box, "..." and Install disabled until asked again.
    void Taken();
    // The worker runs: the bar shows percent, read every 100 ms until Stopped.
    void Installing(const std::atomic<int32_t>& percent);
    // The worker has ended: the bar shows the last percent and is no longer read.
    void Stopped();
    void Hide() { window_.Hide(); }

  private:
    static gboolean OnTimer(gpointer self);
    void Command(int id);
    void Repaint();

    DialogWindow window_;
    ChooserWords chooser_;
    std::function<void(const std::string&)> install_;
    std::function<void(bool)> cancel_;
    const std::atomic<int32_t>* percent_ = nullptr;
    guint timer_ = 0;
};
