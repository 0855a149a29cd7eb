#include "setup/dialogs/message_box.h"

#include <algorithm>

#include "setup/dialogs/dialog_units.h"
#include "setup/dialogs/valid_text.h"

namespace {

struct Pending {
    std::function<void(int)> answer;
    int closed;  // the answer to Escape and the close button
};

void OnResponse(GtkDialog* box, int response, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    if (response < 0) response = pending->closed;
    const std::function<void(int)> answer = std::move(pending->answer);
    pending->answer = nullptr;
    gtk_widget_destroy(GTK_WIDGET(box));
    if (answer) answer(response);
}

// A box destroyed unanswered (by another client, or with the dialog it stands over) answers as its
// close button does, so that nothing waits for it for ever.
void OnDestroy(GtkWidget*, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    const std::function<void(int)> answer = std::move(pending->answer);
    pending->answer = nullptr;
    if (answer) answer(pending->closed);
}

void Forget(gpointer data, GClosure*) {
    delete static_cast<Pending*>(data);
}

GtkMessageType TypeOf(BoxKind kind) {
    switch (kind) {
        case BoxKind::Question:
            return GTK_MESSAGE_QUESTION;
        case BoxKind::Error:
            return GTK_MESSAGE_ERROR;
        case BoxKind::Information:
            break;
    }
    return GTK_MESSAGE_INFO;
}

}  // namespace

GtkWidget* OpenMessageBox(GtkWindow* owner, BoxKind kind, const std::string& caption, const std::string& text,
                          const std::vector<BoxButton>& buttons, std::function<void(int response)> answer) {
    GtkWidget* box =
        gtk_message_dialog_new(owner, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               TypeOf(kind), GTK_BUTTONS_NONE, "%s", ValidUtf8(text).c_str());
    const std::string title = ValidUtf8(caption);
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    // A box is as wide as its text needs; its title may need more (a short text under a long title
    // in German), which the window manager would cut.
    PangoContext* context = gtk_widget_get_pango_context(box);
    gtk_widget_set_size_request(box, TitleWidth(context, pango_context_get_font_description(context), title),
                                -1);
    if (owner == nullptr) gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    for (const BoxButton& button : buttons) {
        GtkWidget* widget =
            gtk_dialog_add_button(GTK_DIALOG(box), ValidUtf8(button.label).c_str(), button.response);
        // The label is the text as it is, never a mnemonic.
        gtk_button_set_use_underline(GTK_BUTTON(widget), FALSE);
    }
    if (!buttons.empty()) {
        const auto marked =
            std::find_if(buttons.begin(), buttons.end(), [](const BoxButton& b) { return b.byDefault; });
        const int response = (marked != buttons.end() ? *marked : buttons.front()).response;
        gtk_dialog_set_default_response(GTK_DIALOG(box), response);
        gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response));
    }
    auto* pending =
        new Pending{std::move(answer), buttons.empty() ? GTK_RESPONSE_CLOSE : buttons.back().response};
    g_signal_connect_data(box, "response", G_CALLBACK(OnResponse), pending, Forget, GConnectFlags(0));
    g_signal_connect(box, "destroy", G_CALLBACK(OnDestroy), pending);
    gtk_widget_show_all(box);
    gtk_window_present(GTK_WINDOW(box));
    return box;
}
