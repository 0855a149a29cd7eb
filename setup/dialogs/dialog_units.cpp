#include "setup/dialogs/dialog_units.h"

namespace {

// What a title bar holds beside its title, in lines of the font: four buttons and the spaces round
// them.
constexpr int kTitleBarButtonLines = 6;

// units × base / divisor, rounded half away from zero.
int Scaled(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

DialogBase MeasureDialogBase(PangoContext* context, const PangoFontDescription* font) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int letters = 0;
    pango_layout_get_pixel_size(layout, &letters, nullptr);
    g_object_unref(layout);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    const int height =
        PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    // A font too small to measure still lays a dialog out.
    return {letters >= 26 ? (letters / 26 + 1) / 2 : 1, height > 0 ? height : 1};
}

int PixelsAcross(int units, const DialogBase& base) {
    return Scaled(units, base.width, 4);
}

int PixelsDown(int units, const DialogBase& base) {
    return Scaled(units, base.height, 8);
}

int TitleWidth(PangoContext* context, const PangoFontDescription* font, const std::string& title) {
    PangoFontDescription* bold = pango_font_description_copy(font);
    pango_font_description_set_weight(bold, PANGO_WEIGHT_BOLD);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, bold);
    pango_layout_set_text(layout, title.c_str(), static_cast<int>(title.size()));
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    pango_font_description_free(bold);
    return width + kTitleBarButtonLines * MeasureDialogBase(context, font).height;
}
