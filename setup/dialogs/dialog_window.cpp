#include "setup/dialogs/dialog_window.h"

#include <algorithm>

#include "setup/dialogs/valid_text.h"

namespace {

// The theme's controls are taller than the dialogs' units allow for: inside these windows they take
// the height their place gives them, as the classic controls do.
const char kStyle[] =
    ".vondrel-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    ".vondrel-dialog entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    ".vondrel-dialog combobox button { padding-top: 0; padding-bottom: 0; }\n";

void AddStyle() {
    static bool added = false;
    if (added) return;
    added = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

GtkWidget* MakeControl(const ControlTemplate& control, ProgressBar* bar) {
    switch (control.kind) {
        case ControlKind::Static: {
            GtkWidget* label = gtk_label_new(control.text);
            gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
            return label;
        }
        case ControlKind::CentredStatic: {
            GtkWidget* label = gtk_label_new(control.text);
            gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
            gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
            return label;
        }
        case ControlKind::Edit:
            return gtk_entry_new();
        case ControlKind::Button:
        case ControlKind::DefaultButton:
            return gtk_button_new_with_label(control.text);
        case ControlKind::DropDownList:
            return gtk_combo_box_text_new();
        case ControlKind::ReadOnlyText: {
            GtkWidget* view = gtk_text_view_new();
            gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
            gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
            gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 2);
            gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 2);
            GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
            // The scroll bar stands beside the text, as a classic one does, not over it on demand.
            gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                           GTK_POLICY_ALWAYS);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(scrolled), view);
            return scrolled;
        }
        case ControlKind::ProgressBar:
            return bar->Widget();
    }
    return nullptr;
}

bool IsPushButton(GtkWidget* widget) {
    return widget != nullptr && g_object_get_data(G_OBJECT(widget), "vondrel-id") != nullptr;
}

// The text view inside a read-only text's scrolled window.
GtkTextView* TextView(GtkWidget* control) {
    return GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(control)));
}

}  // namespace

DialogWindow::DialogWindow(const DialogTemplate& layout, Command command)
    : command_(std::move(command)), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    AddStyle();
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "vondrel-dialog");
    gtk_window_set_title(Window(), layout.title);
    gtk_window_set_resizable(Window(), FALSE);
    gtk_window_set_type_hint(Window(), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (layout.centred) gtk_window_set_position(Window(), GTK_WIN_POS_CENTER);
    PangoContext* context = gtk_widget_get_pango_context(window_);
    base_ = MeasureDialogBase(context, pango_context_get_font_description(context));

    fixed_ = gtk_fixed_new();
    gtk_widget_set_size_request(fixed_, PixelsAcross(layout.width, base_), PixelsDown(layout.height, base_));
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    for (const ControlTemplate& control : layout.controls) {
        ProgressBar* bar = nullptr;
        if (control.kind == ControlKind::ProgressBar)
            bar = (bars_[control.id] = std::make_unique<ProgressBar>()).get();
        GtkWidget* widget = MakeControl(control, bar);
        // A drop-down list is as high as its font needs; the template's height is its list's. A
        // centred text spans the dialog, so that it stays in the middle when it is longer than its
        // place.
        const bool across = control.kind == ControlKind::CentredStatic;
        const GdkRectangle place = {
            across ? 0 : PixelsAcross(control.x, base_), PixelsDown(control.y, base_),
            PixelsAcross(across ? layout.width : control.width, base_),
            control.kind == ControlKind::DropDownList ? -1 : PixelsDown(control.height, base_)};
        gtk_widget_set_size_request(widget, place.width, place.height);
        gtk_fixed_put(GTK_FIXED(fixed_), widget, place.x, place.y);
        tabOrder_.push_back(widget);
        if (control.id != kNoId) {
            gtk_widget_set_name(widget, std::to_string(control.id).c_str());
            controls_[control.id] = widget;
            places_[control.id] = place;
        }
        if (control.kind == ControlKind::Button || control.kind == ControlKind::DefaultButton) {
            g_object_set_data(G_OBJECT(widget), "vondrel-id", GINT_TO_POINTER(control.id));
            g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
        }
        if (control.kind == ControlKind::DefaultButton) {
            defaultId_ = control.id;
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(Window(), widget);
        }
        if (control.hidden) {
            gtk_widget_set_no_show_all(widget, TRUE);
            hidden_.push_back(widget);
        }
    }
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnClose), this);
    g_signal_connect(window_, "destroy-event", G_CALLBACK(OnDestroyed), this);
    g_signal_connect(fixed_, "focus", G_CALLBACK(OnFocus), this);
}

DialogWindow::~DialogWindow() {
    gtk_widget_destroy(window_);
}

// The toolkit tabs through a container by where its children stand; these dialogs tab in the order
// their templates list the controls (the install dialog's folder box before its Install button,
// which stands above it). The arrow keys keep the toolkit's own moves.
gboolean DialogWindow::OnFocus(GtkWidget* fixed, GtkDirectionType direction, gpointer self) {
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    const std::vector<GtkWidget*>& order = static_cast<DialogWindow*>(self)->tabOrder_;
    const auto count = static_cast<ptrdiff_t>(order.size());
    const ptrdiff_t step = direction == GTK_DIR_TAB_FORWARD ? 1 : -1;
    GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(fixed));
    ptrdiff_t at = step > 0 ? -1 : count;
    if (current != nullptr) {
        // A control holding controls of its own (a drop-down list's button) moves inside first.
        if (gtk_widget_child_focus(current, direction)) return TRUE;
        at = std::find(order.begin(), order.end(), current) - order.begin();
    }
    // Hidden, disabled and unfocusable controls refuse the focus and are passed over.
    for (at += step; at >= 0 && at < count; at += step)
        if (gtk_widget_child_focus(order[static_cast<size_t>(at)], direction)) return TRUE;
    // Off the end: the window wraps round to the first. The toolkit's own order must not step in.
    g_signal_stop_emission_by_name(fixed, "focus");
    return FALSE;
}

GtkWidget* DialogWindow::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

ProgressBar* DialogWindow::Bar(int id) const {
    const auto found = bars_.find(id);
    return found == bars_.end() ? nullptr : found->second.get();
}

void DialogWindow::SetTitle(const std::string& title) {
    gtk_window_set_title(Window(), ValidUtf8(title).c_str());
}

void DialogWindow::SetText(int id, const std::string& text) {
    GtkWidget* control = Control(id);
    const std::string shown = ValidUtf8(text);
    if (GTK_IS_LABEL(control)) {
        gtk_label_set_text(GTK_LABEL(control), shown.c_str());
    } else if (GTK_IS_BUTTON(control)) {
        gtk_button_set_label(GTK_BUTTON(control), shown.c_str());
        FitButton(id);
    } else if (GTK_IS_ENTRY(control)) {
        gtk_entry_set_text(GTK_ENTRY(control), shown.c_str());
    } else if (GTK_IS_SCROLLED_WINDOW(control)) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(TextView(control)), shown.data(),
                                 static_cast<int>(shown.size()));
    }
}

std::string DialogWindow::Text(int id) const {
    GtkWidget* control = Control(id);
    return GTK_IS_ENTRY(control) ? gtk_entry_get_text(GTK_ENTRY(control)) : std::string();
}

void DialogWindow::SetItems(int id, const std::vector<std::string>& items, size_t selected) {
    GtkComboBoxText* list = GTK_COMBO_BOX_TEXT(Control(id));
    gtk_combo_box_text_remove_all(list);
    for (const std::string& item : items) gtk_combo_box_text_append_text(list, ValidUtf8(item).c_str());
    if (selected < items.size()) gtk_combo_box_set_active(GTK_COMBO_BOX(list), static_cast<int>(selected));
}

int DialogWindow::Selected(int id) const {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(Control(id)));
}

void DialogWindow::Enable(int id, bool enabled) {
    if (GtkWidget* control = Control(id)) gtk_widget_set_sensitive(control, enabled);
}

void DialogWindow::Show(int id, bool shown) {
    GtkWidget* control = Control(id);
    if (control == nullptr) return;
    gtk_widget_set_no_show_all(control, !shown);
    gtk_widget_set_visible(control, shown);
}

void DialogWindow::Present() {
    if (destroyed_) return;
    gtk_widget_show_all(window_);
    gtk_window_present(Window());
}

void DialogWindow::Hide() {
    // A window destroyed is hidden already; the toolkit cannot unmap what is gone.
    if (!destroyed_) gtk_widget_hide(window_);
}

void DialogWindow::FitButton(int id) {
    GtkWidget* button = Control(id);
    const GdkRectangle& place = places_.at(id);
    gtk_widget_set_size_request(button, place.width, place.height);
    gtk_widget_show(button);  // a hidden widget measures nothing
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(button, &minimum, &natural);
    if (natural <= place.width) {
        gtk_fixed_move(GTK_FIXED(fixed_), button, place.x, place.y);
        return;
    }
    gtk_widget_set_size_request(button, natural, place.height);
    gtk_fixed_move(GTK_FIXED(fixed_), button, std::max(0, place.x + place.width - natural), place.y);
}

void DialogWindow::Press(int id) {
    GtkWidget* control = Control(id);
    if (control != nullptr && gtk_widget_is_sensitive(control)) command_(id);
}

gboolean DialogWindow::OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self) {
    auto* dialog = static_cast<DialogWindow*>(self);
    switch (event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            // A focused push button takes Enter itself, as the classic dialogs have it (a closed
            // drop-down list does not: Enter presses the default button there too).
            if (IsPushButton(gtk_window_get_focus(GTK_WINDOW(widget)))) return FALSE;
            dialog->Press(dialog->defaultId_);
            return TRUE;
        case GDK_KEY_Escape:
            dialog->Press(kIdCancel);
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean DialogWindow::OnClose(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<DialogWindow*>(self)->Press(kIdCancel);
    return TRUE;  // the window stays until its owner ends it
}

// Only a destruction the toolkit did not ask for comes here. The widgets stay, with nowhere to draw,
// until the owner destroys the dialog: nothing that holds them is left dangling.
gboolean DialogWindow::OnDestroyed(GtkWidget*, GdkEvent*, gpointer self) {
    auto* dialog = static_cast<DialogWindow*>(self);
    if (dialog->destroyed_) return TRUE;
    dialog->destroyed_ = true;
    dialog->command_(kDestroyed);
    return TRUE;
}

void DialogWindow::OnClicked(GtkButton* button, gpointer self) {
    static_cast<DialogWindow*>(self)->command_(
        GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "vondrel-id")));
}
