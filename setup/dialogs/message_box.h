// Message boxes: a caption, a text and a row of buttons, modal over their owner (or over nothing).
// Enter presses the button marked as the default, else the first one; Escape and the window's close button
// answer as the last one does (OK for a box with OK alone, Cancel for Yes/No/Cancel). Made on the thread that
// runs the dialogs; a box ends itself once answered.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

enum class BoxKind { Information, Question, Error };

// The answers, as the classic boxes number them.
constexpr int kBoxOk = 1;
constexpr int kBoxCancel = 2;
constexpr int kBoxYes = 6;
constexpr int kBoxNo = 7;

struct BoxButton {
    std::string label;
    int response;  // what answer is given
    bool byDefault = false;
};

// Opens the box and returns its window; answer gets the response of the button pressed, once. A box
// destroyed before it is answered answers as its close button does.
GtkWidget* OpenMessageBox(GtkWindow* owner, BoxKind kind, const std::string& caption, const std::string& text,
                          const std::vector<BoxButton>& buttons, std::function<void(int response)> answer);
