// DProgressBar: the setup tools' percent bar, painted by our own code. Inside a two-line edge the
// face colour, the done part in the fill colour, and the percent ("%i%%") centred on the whole
// width and on the inside's height, drawn inverted so that it reads over both parts. The colours
// are the classic ones whatever the theme: a theme's selection colour may be one that the text
// inverted over it cannot be read on.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>
#include <pango/pango.h>

#include <cstdint>

struct BarColours {
    GdkRGBA face;        // inside the edge
    GdkRGBA fill;        // the done part
    GdkRGBA shadow;      // the edge's outer line
    GdkRGBA darkShadow;  // the edge's inner line, top and left
    GdkRGBA light;       // the edge's inner line, bottom and right
};

// The classic system colours: grey face, dark blue fill, a sunken inner edge. The percent inverted
// over the face and over the fill reads at a contrast above 8 to 1 on each; the outer line stands
// out from a light window and from a dark one.
BarColours ClassicBarColours();

// Paints the bar into cr over (0, 0, width, height), in device pixels:
//  1. a two-pixel edge on all four sides: the outer line in shadow; the inner line dark shadow at
//     the top and left, light at the bottom and right;
//  2. the inside (2, 2) to (width - 2, height - 2) in the face colour;
//  3. its left part, up to left + (right - left) × percent / 100 (truncated), in the fill colour;
//  4. "<percent>%" in font, centred on x = width / 2 and, by its ink, on the inside's height, each
//     of its pixels inverting what is under it and none reaching the edge.
// percent is taken between 0 and 100.
void PaintProgressBar(cairo_t* cr, int width, int height, int32_t percent, const BarColours& colours,
                      const PangoFontDescription* font);

// The bar as a control: a drawing area that paints the percent it was last given. Made and used on
// the thread that runs the dialogs; the widget belongs to the window it is put in.
class ProgressBar {
  public:
    ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    GtkWidget* Widget() const { return area_; }
    int32_t Percent() const { return percent_; }
    // Repaints when the percent changed.
    void SetPercent(int32_t percent);

  private:
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);

    GtkWidget* area_;
    int32_t percent_ = 0;
};
