/*
 * Turns the folder box's text into the folder a GTK folder chooser opens on, opens that chooser,
 * and turns the folder picked into an install folder. The chooser holds a heap copy of the
 * callback as its response handler's data: OnResponse moves it out, destroys the dialog and then
 * calls it, and Forget deletes that copy once the handler is disconnected.
 */
#include "setup/dialogs/folder_chooser.h"

#include <sys/stat.h>

#include "setup/dialogs/valid_text.h"

namespace {

// stat follows symbolic links, so a link to a folder counts; any failure, such as a missing path,
// counts as not a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void OnResponse(GtkDialog* dialog, int response, gpointer data) {
    auto* chosen = static_cast<std::function<void(const std::string&)>*>(data);
    std::string folder;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            folder = name;
            g_free(name);
        }
    }
    // Moved out before the destroy: destroying the dialog disconnects the handler, and Forget then
    // deletes the function that data points to.
    const auto call = std::move(*chosen);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // Cancel, Escape or a chooser that gives no filename leaves folder empty, so nothing is
    // called.
    if (!folder.empty() && call) call(folder);
}

void Forget(gpointer data, GClosure*) {
    delete static_cast<std::function<void(const std::string&)>*>(data);
}

}  // namespace

std::string BrowsedFolder(const std::string& chosen) {
    // A plain substring test, so a name that merely contains it also matches; otherwise "/home/u/"
    // gives "/home/u/" plus the name.
    if (chosen.find("Vondrel") != std::string::npos) return chosen;
    std::string folder = chosen;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/Vondrel";
}

std::string ChooserStart(const std::string& typed, const std::string& home) {
    std::string folder = typed;
    // "~" gives home and "~/x" gives home + "/x"; "~user" is left as typed and, not starting with
    // '/', falls back to home.
    if (typed == "~" || typed.rfind("~/", 0) == 0) folder = home + typed.substr(1);
    if (folder.empty() || folder[0] != '/') folder = home;
    // When home is not absolute either, the root is the only start left.
    if (folder.empty() || folder[0] != '/') return "/";
    // A whole name at a time: "/a/Games2" missing is never "/a/Games".
    for (;;) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (folder.size() == 1 || IsFolder(folder)) return folder;
        // Cuts after the last '/': "/a/b/c" with no "/a/b/c" gives "/a/b/", which is then trimmed
        // to "/a/b"; the loop ends at "/" at the latest.
        folder.erase(folder.rfind('/') + 1);
    }
}

void OpenFolderChooser(GtkWindow* owner, const std::string& start, const std::string& title,
                       const std::string& cancel, const std::string& choose,
                       std::function<void(const std::string& folder)> chosen) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(ValidUtf8(title).c_str(), owner,
                                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_dialog_add_button(GTK_DIALOG(dialog), ValidUtf8(cancel).c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), ValidUtf8(choose).c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // It goes with the dialog it was opened from, never answering into a dialog that is gone.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start.c_str());
    g_signal_connect_data(dialog, "response", G_CALLBACK(OnResponse),
                          new std::function<void(const std::string&)>(std::move(chosen)), Forget,
                          GConnectFlags(0));
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}
