#include "setup/dialogs/progress_bar.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

namespace {

GdkRGBA Rgb(int red, int green, int blue) {
    return {red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

void Fill(cairo_t* cr, const GdkRGBA& colour, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    gdk_cairo_set_source_rgba(cr, &colour);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
}

// One line of an edge around (left, top, right, bottom): the top and left in topLeft, the bottom and
// right, which take the corners they share with the others, in bottomRight.
void EdgeLine(cairo_t* cr, const GdkRGBA& topLeft, const GdkRGBA& bottomRight, int left, int top, int right,
              int bottom) {
    Fill(cr, topLeft, left, top, right - 1, top + 1);
    Fill(cr, topLeft, left, top, left + 1, bottom - 1);
    Fill(cr, bottomRight, left, bottom - 1, right, bottom);
    Fill(cr, bottomRight, right - 1, top, right, bottom);
}

}  // namespace

BarColours ClassicBarColours() {
    return {Rgb(0xD4, 0xD0, 0xC8), Rgb(0x0A, 0x24, 0x6A), Rgb(0x80, 0x80, 0x80), Rgb(0x40, 0x40, 0x40),
            Rgb(0xD4, 0xD0, 0xC8)};
}

void PaintProgressBar(cairo_t* cr, int width, int height, int32_t percent, const BarColours& colours,
                      const PangoFontDescription* font) {
    const int32_t shown = std::clamp(percent, 0, 100);
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // A classic edge's white bottom and right line vanishes on a light theme's window: the outer
    // line is the shadow all round, and only the inner one is sunken.
    EdgeLine(cr, colours.shadow, colours.shadow, 0, 0, width, height);
    EdgeLine(cr, colours.darkShadow, colours.light, 1, 1, width - 1, height - 1);
    const int left = 2, top = 2, right = width - 2, bottom = height - 2;
    Fill(cr, colours.face, left, top, right, bottom);
    if (right > left) Fill(cr, colours.fill, left, top, left + (right - left) * shown / 100, bottom);

    // The text inverts what it covers, as a NOT raster operation would, and never the edge.
    const std::string text = std::to_string(shown) + "%";
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    cairo_rectangle(cr, left, top, std::max(right - left, 0), std::max(bottom - top, 0));
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_move_to(cr, width / 2 - logical.width / 2, top + (bottom - top - ink.height) / 2 - ink.y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

ProgressBar::ProgressBar() : area_(gtk_drawing_area_new()) {
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
}

void ProgressBar::SetPercent(int32_t percent) {
    if (percent == percent_) return;
    percent_ = percent;
    gtk_widget_queue_draw(area_);
}

gboolean ProgressBar::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    const PangoFontDescription* font =
        pango_context_get_font_description(gtk_widget_get_pango_context(widget));
    PaintProgressBar(cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget),
                     static_cast<ProgressBar*>(self)->percent_, ClassicBarColours(), font);
    return TRUE;
}
