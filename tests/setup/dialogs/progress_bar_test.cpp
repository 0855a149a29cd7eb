// DProgressBar painted into an image, checked pixel by pixel.
#include "setup/dialogs/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "setup/dialogs/dialog_window.h"
#include "tests/setup/dialogs/dialog_fixture.h"

namespace {

constexpr int kWidth = 204;  // an inside of 200 pixels
constexpr int kHeight = 40;

uint32_t Rgb(const GdkRGBA& colour) {
    return (uint32_t(colour.red * 255 + 0.5) << 16) | (uint32_t(colour.green * 255 + 0.5) << 8) |
           uint32_t(colour.blue * 255 + 0.5);
}

class Painted {
  public:
    explicit Painted(int32_t percent, int height = kHeight)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height)) {
        cairo_t* cr = cairo_create(surface_);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 10");
        PaintProgressBar(cr, kWidth, height, percent, ClassicBarColours(), font);
        pango_font_description_free(font);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~Painted() { cairo_surface_destroy(surface_); }
    uint32_t At(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }

  private:
    cairo_surface_t* surface_;
};

// How wide the ink of text is in the bar's font.
int InkWidth(const std::string& text) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 10");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ink.width;
}

// The relative luminance of a pixel, as the accessibility guidelines compute it.
double Luminance(uint32_t rgb) {
    const auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The face and the part filled: left + (right - left) × percent / 100 of a 200-pixel inside,
// truncated; the percent is taken between 0 and 100.
TEST(ProgressBarPaint, FaceAndFilledPart) {
    const BarColours colours = ClassicBarColours();
    const uint32_t face = Rgb(colours.face), fill = Rgb(colours.fill);
    const std::pair<int32_t, int> cases[] = {{0, 0},     {1, 2},  {50, 100}, {99, 198},
                                             {100, 200}, {-5, 0}, {250, 200}};
    for (const auto& [percent, filled] : cases) {
        SCOPED_TRACE(percent);
        const Painted bar(percent);
        // A row above the text: the filled columns, then the face.
        for (int x = 2; x < kWidth - 2; ++x) ASSERT_EQ(bar.At(x, 3), x < 2 + filled ? fill : face) << x;
        // The edge: the shadow all round, then dark shadow at the top and left and light at the
        // bottom and right, which take the corners; whole under the text, even on a bar lower than
        // the text.
        for (const int height : {kHeight, 10}) {
            SCOPED_TRACE(height);
            const Painted low(percent, height);
            const int middle = kWidth / 2;
            const struct {
                int x, y;
                const GdkRGBA& colour;
            } edge[] = {{0, 0, colours.shadow},
                        {middle, 0, colours.shadow},
                        {0, height / 2, colours.shadow},
                        {1, 1, colours.darkShadow},
                        {middle, 1, colours.darkShadow},
                        {kWidth - 1, 0, colours.shadow},
                        {0, height - 1, colours.shadow},
                        {middle, height - 1, colours.shadow},
                        {kWidth - 1, height - 1, colours.shadow},
                        {kWidth - 2, height / 2, colours.light},
                        {middle, height - 2, colours.light}};
            for (const auto& e : edge) EXPECT_EQ(low.At(e.x, e.y), Rgb(e.colour)) << e.x << "," << e.y;
        }
    }
}

// "%i%%" is centred on the whole width, whatever is filled, and on the inside's height, and inverts
// what it covers: over the fill and over the face it reads.
TEST(ProgressBarPaint, PercentCentredOnTheWholeWidthAndInverted) {
    const BarColours colours = ClassicBarColours();
    const uint32_t face = Rgb(colours.face), fill = Rgb(colours.fill);
    for (int32_t percent : {0, 7, 50, 100}) {
        SCOPED_TRACE(percent);
        const Painted bar(percent);
        const int filledRight = 2 + 200 * percent / 100;
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        bool invertedFace = false, invertedFill = false;
        for (int y = 2; y < kHeight - 2; ++y) {
            for (int x = 2; x < kWidth - 2; ++x) {
                const uint32_t under = x < filledRight ? fill : face;
                const uint32_t seen = bar.At(x, y);
                if (seen == under) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                // Inverted where the text covers the pixel whole: the light face turns dark, the
                // dark fill light.
                const uint32_t red = seen >> 16;
                if (x < filledRight && red > 0x80) invertedFill = true;
                if (x >= filledRight && red < 0x80) invertedFace = true;
            }
        }
        ASSERT_LE(left, right) << "no text";
        // The text is the percent: as wide as its digits and the sign.
        EXPECT_NEAR(right - left + 1, InkWidth(std::to_string(percent) + "%"), 2);
        EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, 2.0);
        EXPECT_NEAR(top - 2, kHeight - 3 - bottom, 1);
        EXPECT_EQ(invertedFace, percent < 100);
        EXPECT_EQ(invertedFill, percent >= 50);
    }
}

// The bar as the install dialog shows it: its percent, inverted over the face and over the fill,
// reads at 4.5 to 1 at least on each. Measured on the text's pixels most unlike what is under them
// (the ones it covers whole).
TEST_F(DialogSetup, ThePercentReadsOverTheFaceAndOverTheFill) {
    DialogWindow dialog(SetupInstallDialog(), [](int) {});
    dialog.Show(kIdBar, true);
    dialog.Present();
    while (gtk_events_pending()) gtk_main_iteration();
    GtkWidget* widget = dialog.Control(kIdBar);
    const std::pair<int32_t, std::pair<bool, bool>> cases[] = {
        {0, {true, false}}, {50, {true, true}}, {100, {false, true}}};  // text over the face, the fill
    for (const auto& [percent, over] : cases) {
        SCOPED_TRACE(percent);
        dialog.Bar(kIdBar)->SetPercent(percent);
        const DrawnWidget bar(widget);
        const int width = bar.Width();
        ASSERT_GT(width, 40);
        const int filledRight = 2 + (width - 4) * percent / 100;
        // The row just inside the edge, which the text never reaches, shows what is under it.
        const uint32_t face = bar.At(width - 3, 2), fill = bar.At(2, 2);
        double onFace = 0, onFill = 0;
        for (int y = 2; y < bar.Height() - 2; ++y) {
            for (int x = 2; x < width - 2; ++x) {
                const bool filled = x < filledRight;
                const double contrast = Contrast(bar.At(x, y), filled ? fill : face);
                (filled ? onFill : onFace) = std::max(filled ? onFill : onFace, contrast);
            }
        }
        std::cout << percent << "%: the text reads at " << onFace << ":1 on the face, " << onFill
                  << ":1 on the fill\n";
        if (over.first) {
            EXPECT_GE(onFace, 4.5);
        }
        if (over.second) {
            EXPECT_GE(onFill, 4.5);
        }
    }
}
