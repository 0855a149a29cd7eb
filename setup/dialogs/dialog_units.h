// Dialog units: the dialogs' positions and sizes are given in units of the dialog's font, a
// quarter of its average character width across and an eighth of its height down, so that a
// dialog grows with its font instead of cutting its texts.
#pragma once

#include <pango/pango.h>

#include <string>

struct DialogBase {
    int width;   // the average character width, in pixels
    int height;  // the font's height (ascent and descent), in pixels
};

// The font's base: the average width measured on "A".."Z" and "a".."z" as the classic dialogs
// measure it ((width of the 52 letters / 26 + 1) / 2), and the height of the font's lines.
DialogBase MeasureDialogBase(PangoContext* context, const PangoFontDescription* font);

// Pixels for units across (units × width / 4) and down (units × height / 8), rounded to the
// nearest pixel.
int PixelsAcross(int units, const DialogBase& base);
int PixelsDown(int units, const DialogBase& base);

// The width a window needs for the window manager to show its whole title: the title as the font
// draws it in bold, as title bars mostly are, and room beside it for the manager's icon and buttons
// (window menu, minimise, maximise, close), each about a line of the font high and as wide.
int TitleWidth(PangoContext* context, const PangoFontDescription* font, const std::string& title);
