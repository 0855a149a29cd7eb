/*
 * Drives GTK windows in tests. Free functions find a control by id, either as a dialog's response
 * widget or as a widget whose name is the id in decimal, and click it, type into it or read it.
 * DialogDriver keeps a list of steps, each a window title with an action and an optional readiness
 * check. A 10 ms main-loop timeout matches the next step against mapped toplevel windows, and a
 * "map" emission hook records every window shown. A step that is not matched within 3000 ticks
 * fails the test and can signal interruptFd. DrawnWidget renders a widget into an RGB24 image so
 * that single pixels can be checked.
 */
#include "tests/setup/dialogs/dialog_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// 10 ms per tick; 3000 ticks are the 30 s a step may wait for its window.
constexpr guint kTickMilliseconds = 10;
constexpr int kPatienceTicks = 3000;  // 30 s

// Searches depth first, the widget itself before its children, and returns the first match in
// child order.
GtkWidget* FindNamed(GtkWidget* widget, const std::string& name) {
    if (name == gtk_widget_get_name(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
        found = FindNamed(GTK_WIDGET(child->data), name);
    g_list_free(children);
    return found;
}

// Joins the text of every label depth first, with no separator between them.
std::string LabelsIn(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
    if (!GTK_IS_CONTAINER(widget)) return {};
    std::string text;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next)
        text += LabelsIn(GTK_WIDGET(child->data));
    g_list_free(children);
    return text;
}

}  // namespace

// A dialog is searched only by response id, never by widget name.
GtkWidget* ControlOf(GtkWindow* window, int id) {
    if (GTK_IS_DIALOG(window)) return gtk_dialog_get_widget_for_response(GTK_DIALOG(window), id);
    return FindNamed(GTK_WIDGET(window), std::to_string(id));
}

void Click(GtkWindow* window, int id) {
    GtkWidget* control = ControlOf(window, id);
    ASSERT_TRUE(GTK_IS_BUTTON(control)) << id;
    gtk_button_clicked(GTK_BUTTON(control));
}

void PressKey(GtkWindow* window, guint key, GdkModifierType state) {
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
    ASSERT_NE(target, nullptr);
    GdkDisplay* display = gdk_window_get_display(target);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // The window is referenced here because gdk_event_free releases the event's reference to it.
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = key;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // The hardware keycode comes from the first keymap entry; when the keymap has none, it stays
    // 0.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key, &keys, &count) &&
        count > 0)
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    // Queued as the display's own events are, pressed then released.
    gdk_display_put_event(display, event);
    event->type = GDK_KEY_RELEASE;
    gdk_display_put_event(display, event);
    gdk_event_free(event);
}

void TypeInto(GtkWindow* window, int id, const std::string& text) {
    GtkWidget* control = ControlOf(window, id);
    ASSERT_TRUE(GTK_IS_ENTRY(control));
    gtk_entry_set_text(GTK_ENTRY(control), text.c_str());
}

std::string EntryText(GtkWindow* window, int id) {
    GtkWidget* control = ControlOf(window, id);
    return GTK_IS_ENTRY(control) ? gtk_entry_get_text(GTK_ENTRY(control)) : "";
}

std::string BoxText(GtkWindow* window) {
    return GTK_IS_MESSAGE_DIALOG(window)
               ? LabelsIn(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window)))
               : std::string();
}

bool Enabled(GtkWindow* window, int id) {
    GtkWidget* control = ControlOf(window, id);
    return control != nullptr && gtk_widget_is_sensitive(control);
}

bool Visible(GtkWindow* window, int id) {
    GtkWidget* control = ControlOf(window, id);
    return control != nullptr && gtk_widget_get_visible(control);
}

DialogDriver::DialogDriver(int interruptFd)
    : interruptFd_(interruptFd), widgetClass_(g_type_class_ref(GTK_TYPE_WIDGET)) {
    // The timeout returns G_SOURCE_CONTINUE on every call, so it runs until the destructor removes
    // it.
    tick_ = g_timeout_add(kTickMilliseconds, Tick, this);
    mapHook_ = g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, OnMap, this, nullptr);
}

DialogDriver::~DialogDriver() {
    g_source_remove(tick_);
    g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), mapHook_);
    g_type_class_unref(widgetClass_);
}

// Steps are matched strictly in the order they were added.
void DialogDriver::Then(const std::string& title, Act act, std::function<bool(GtkWindow*)> ready) {
    steps_.push_back({title, std::move(act), std::move(ready)});
}

gboolean DialogDriver::Tick(gpointer self) {
    auto* driver = static_cast<DialogDriver*>(self);
    // Once Done is true, ticks do nothing and the timeout stays installed.
    if (driver->Done()) return G_SOURCE_CONTINUE;
    const Step& step = driver->steps_[driver->next_];
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        const char* title = gtk_window_get_title(window);
        // A window matches only when it is mapped and its title is equal to the step's title. When
        // several windows match, the last one in the toplevel list wins.
        if (title != nullptr && step.title == title && gtk_widget_get_mapped(GTK_WIDGET(window)) &&
            (!step.ready || step.ready(window)))
            found = window;
    }
    g_list_free(windows);
    if (found != nullptr) {
        driver->waited_ = 0;
        // next_ moves on before act runs, so that an act which enters a nested main loop, such as
        // a modal dialog's, lets later ticks drive the next step.
        ++driver->next_;
        step.act(found);
    } else if (++driver->waited_ == kPatienceTicks) {
        ADD_FAILURE() << "no window \"" << step.title << "\" came";
        if (driver->interruptFd_ >= 0) {
            const char byte = 1;
            EXPECT_EQ(write(driver->interruptFd_, &byte, 1), 1);
        }
    }
    return G_SOURCE_CONTINUE;
}

// Returning TRUE keeps the hook installed. The text is the message box's labels, replaced by label
// 1006 when present, and the bar is control 1004.
gboolean DialogDriver::OnMap(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(widget)) return TRUE;
    GtkWindow* window = GTK_WINDOW(widget);
    ShownWindow shown;
    const char* title = gtk_window_get_title(window);
    shown.title = title != nullptr ? title : "";
    shown.text = BoxText(window);
    if (GtkWidget* label = ControlOf(window, 1006); GTK_IS_LABEL(label))
        shown.text = gtk_label_get_text(GTK_LABEL(label));
    shown.hasBar = ControlOf(window, 1004) != nullptr;
    shown.barShown = Visible(window, 1004);
    static_cast<DialogDriver*>(self)->shown_.push_back(shown);
    return TRUE;
}

DrawnWidget::DrawnWidget(GtkWidget* widget, const GdkRGBA* under)
    : width_(gtk_widget_get_allocated_width(widget)),
      height_(gtk_widget_get_allocated_height(widget)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_)) {
    cairo_t* cr = cairo_create(surface_);
    // An image surface starts at zero, which is black, so under is painted first as the background
    // the widget draws over.
    if (under != nullptr) {
        gdk_cairo_set_source_rgba(cr, under);
        cairo_paint(cr);
    }
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    // Flushed so that At can read the pixel data directly.
    cairo_surface_flush(surface_);
}

DrawnWidget::~DrawnWidget() {
    cairo_surface_destroy(surface_);
}

// x and y must lie within the drawn width and height. The top 8 bits, which RGB24 leaves unused,
// are masked off to give 0xRRGGBB.
uint32_t DrawnWidget::At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}
