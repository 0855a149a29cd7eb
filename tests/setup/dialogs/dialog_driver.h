// Drives the setup tools' dialogs as a user does, from the toolkit's main loop: each step waits for
// a window of its title to show and acts on its real widgets (clicks, keys, typed text). Every
// window that shows is recorded as it maps, with what it shows then.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A window as it showed.
struct ShownWindow {
    std::string title;
    std::string text;       // its message box text, or its static 1006
    bool barShown = false;  // control 1004 visible
    bool hasBar = false;    // control 1004 there
};

class DialogDriver {
  public:
    using Act = std::function<void(GtkWindow* window)>;

    // interruptFd: written to when a step waits longer than a test may (the tool then ends as if
    // interrupted, and the test fails naming the window it waited for); -1 for none.
    explicit DialogDriver(int interruptFd = -1);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Once a visible window titled title shows (and, when ready is given, ready says so), act on it.
    void Then(const std::string& title, Act act, std::function<bool(GtkWindow*)> ready = nullptr);
    // True once every step has acted.
    bool Done() const { return next_ == steps_.size(); }
    const std::vector<ShownWindow>& Shown() const { return shown_; }

  private:
    struct Step {
        std::string title;
        Act act;
        std::function<bool(GtkWindow*)> ready;
    };
    static gboolean Tick(gpointer self);
    static gboolean OnMap(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer self);

    int interruptFd_;
    gpointer widgetClass_;  // held, so that its "map" signal is there to hook
    std::vector<Step> steps_;
    size_t next_ = 0;
    int waited_ = 0;  // ticks the next step has waited
    guint tick_ = 0;
    gulong mapHook_ = 0;
    std::vector<ShownWindow> shown_;
};

// The control named after its id ("1003") or, in a message box, the button of that response.
GtkWidget* ControlOf(GtkWindow* window, int id);
void Click(GtkWindow* window, int id);
// A key pressed and released on the window: the events the keyboard would bring, queued on the
// display.
void PressKey(GtkWindow* window, guint key, GdkModifierType state = GdkModifierType(0));
void TypeInto(GtkWindow* window, int id, const std::string& text);
std::string EntryText(GtkWindow* window, int id);
// A message box's text.
std::string BoxText(GtkWindow* window);
bool Enabled(GtkWindow* window, int id);
bool Visible(GtkWindow* window, int id);

// A widget drawn into an image as it is laid out, over under when it is given (a widget with no
// background of its own shows what its window paints under it).
class DrawnWidget {
  public:
    explicit DrawnWidget(GtkWidget* widget, const GdkRGBA* under = nullptr);
    ~DrawnWidget();
    DrawnWidget(const DrawnWidget&) = delete;
    DrawnWidget& operator=(const DrawnWidget&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixel as 0xRRGGBB.
    uint32_t At(int x, int y) const;

  private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
};
