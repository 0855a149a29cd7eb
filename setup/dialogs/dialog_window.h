// A dialog window built from its template: a fixed layout whose controls stand where the template
// puts them, converted from dialog units through the window's font. Enter presses the default
// button (or the focused push button), Escape and the window's close button press Cancel when the
// dialog has one; every press reaches the owner as the control's id. Tab and Shift+Tab go through
// the controls in the template's order. A window that another client destroys reaches the owner as
// kDestroyed. Made, used and destroyed on the thread that runs the dialogs; controls are named after
// their ids ("1003"), so that tests find them.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "setup/dialogs/dialog_templates.h"
#include "setup/dialogs/dialog_units.h"
#include "setup/dialogs/progress_bar.h"

class DialogWindow {
  public:
    using Command = std::function<void(int id)>;
    // The command when another client has destroyed the window: it shows nothing from then on, and
    // its owner ends the dialog as its Cancel would, without asking anything over it.
    static constexpr int kDestroyed = -2;

    DialogWindow(const DialogTemplate& layout, Command command);
    // Destroys the window and its controls.
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    GtkWindow* Window() const { return GTK_WINDOW(window_); }
    const DialogBase& Base() const { return base_; }
    // The control of that id; nullptr when the dialog has none.
    GtkWidget* Control(int id) const;
    ProgressBar* Bar(int id) const;

    // Texts are UTF-8; what is not valid UTF-8 is shown replaced.
    void SetTitle(const std::string& title);
    // A static's, a button's, a text box's or a read-only text's text.
    void SetText(int id, const std::string& text);
    // A text box's text.
    std::string Text(int id) const;
    // A drop-down list's items, in their order, and the one selected.
    void SetItems(int id, const std::vector<std::string>& items, size_t selected);
    // The index of the item selected; -1 when none is.
    int Selected(int id) const;
    void Enable(int id, bool enabled);
    void Show(int id, bool shown);
    // Shows the window (the controls the template hides stay hidden) and raises it.
    void Present();
    void Hide();
    // True once another client has destroyed the window.
    bool Destroyed() const { return destroyed_; }

  private:
    static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean OnClose(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnDestroyed(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void OnClicked(GtkButton* button, gpointer self);
    static gboolean OnFocus(GtkWidget* fixed, GtkDirectionType direction, gpointer self);
    // Presses the control when the dialog has it and it is enabled.
    void Press(int id);
    // A push button too narrow for its text grows to the left, keeping its right edge, so that it
    // neither cuts its text nor covers the button beside it.
    void FitButton(int id);

    Command command_;
    GtkWidget* window_;
    DialogBase base_{};
    int defaultId_ = kNoId;
    GtkWidget* fixed_;
    std::map<int, GtkWidget*> controls_;
    std::map<int, GdkRectangle> places_;  // in pixels, as the template puts them
    std::vector<GtkWidget*> tabOrder_;    // every control, in the template's order
    std::map<int, std::unique_ptr<ProgressBar>> bars_;
    std::vector<GtkWidget*> hidden_;  // by the template
    bool destroyed_ = false;
};
