// Dialog units through the font, the dialogs' layout from their templates, the folder chooser's
// rule and the texts handed to the toolkit.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "setup/dialogs/dialog_window.h"
#include "setup/dialogs/folder_chooser.h"
#include "setup/dialogs/message_box.h"
#include "setup/dialogs/valid_text.h"
#include "setup/language_choice.h"
#include "setup/setup_words.h"
#include "tests/setup/dialogs/dialog_fixture.h"
#include "tests/support/temp_dir.h"

TEST(DialogUnits, QuarterAndEighthOfTheFontRounded) {
    const DialogBase base{7, 17};
    const std::tuple<int, int, int> cases[] = {
        {0, 0, 0}, {4, 7, 9}, {7, 12, 15}, {227, 397, 482}, {284, 497, 604}, {1, 2, 2}, {2, 4, 4},
    };
    for (const auto& [units, across, down] : cases) {
        EXPECT_EQ(PixelsAcross(units, base), across) << units;
        EXPECT_EQ(PixelsDown(units, base), down) << units;
    }
}

TEST(DialogUnits, MeasuredOnTheLettersOfTheFont) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* small = pango_font_description_from_string("DejaVu Sans 8");
    PangoFontDescription* large = pango_font_description_from_string("DejaVu Sans 16");
    const DialogBase a = MeasureDialogBase(context, small), b = MeasureDialogBase(context, large);
    pango_font_description_free(small);
    pango_font_description_free(large);
    g_object_unref(context);
    EXPECT_GE(a.width, 4);
    EXPECT_GT(a.height, a.width);
    // Twice the font: about twice the units.
    EXPECT_NEAR(b.width, 2 * a.width, 1);
    EXPECT_NEAR(b.height, 2 * a.height, 2);
}

// Each control, a hidden one shown, stands where the template puts it, and the window is the
// template's size; a progress bar lies inside it with the margin the other controls keep from its
// edges, below it as at its left.
TEST_F(DialogSetup, ControlsStandWhereTheTemplateSays) {
    for (const DialogTemplate* layout : {&SetupInstallDialog(), &SetupLanguageDialog(), &SetupLicenseDialog(),
                                         &UninstallProgressDialog(), &SelectorLanguageDialog()}) {
        SCOPED_TRACE(layout->title);
        DialogWindow dialog(*layout, [](int) {});
        for (const ControlTemplate& control : layout->controls)
            if (control.hidden) dialog.Show(control.id, true);
        dialog.Present();
        while (gtk_events_pending()) gtk_main_iteration();
        const DialogBase& base = dialog.Base();
        GtkAllocation window;
        gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(dialog.Window())), &window);
        EXPECT_EQ(window.width, PixelsAcross(layout->width, base));
        EXPECT_EQ(window.height, PixelsDown(layout->height, base));
        for (const ControlTemplate& control : layout->controls) {
            if (control.id == kNoId) continue;
            SCOPED_TRACE(control.id);
            GtkAllocation at;
            gtk_widget_get_allocation(dialog.Control(control.id), &at);
            // A centred text spans the dialog.
            const bool across = control.kind == ControlKind::CentredStatic;
            EXPECT_EQ(at.x, across ? 0 : PixelsAcross(control.x, base));
            EXPECT_EQ(at.y, PixelsDown(control.y, base));
            // A static is never narrower than its text.
            if (across) {
                EXPECT_EQ(at.width, window.width);
            } else if (control.kind == ControlKind::Static) {
                EXPECT_GE(at.width, PixelsAcross(control.width, base));
            } else {
                EXPECT_EQ(at.width, PixelsAcross(control.width, base));
            }
            if (control.kind != ControlKind::DropDownList) {
                EXPECT_EQ(at.height, PixelsDown(control.height, base));
            }
            if (control.kind == ControlKind::ProgressBar) {
                EXPECT_GE(window.width - (at.x + at.width), PixelsAcross(control.x, base) - 1);
                EXPECT_GE(window.height - (at.y + at.height), PixelsDown(control.x, base) - 1);
            }
        }
    }
}

// The uninstall progress text stands in the middle of its dialog, however long it is in the
// language shown: its margins, counted in the pixels drawn, differ by a pixel at most.
TEST_F(DialogSetup, TheUninstallTextStandsInTheMiddle) {
    for (const char* text :
         {"Uninstalling", "Wird deinstalliert", "Vondrel wird von diesem Computer entfernt"}) {
        SCOPED_TRACE(text);
        DialogWindow dialog(UninstallProgressDialog(), [](int) {});
        dialog.SetText(kIdStatic, text);
        dialog.Present();
        while (gtk_events_pending()) gtk_main_iteration();
        // Over the window's background, as the window paints it under its child.
        GdkRGBA background;
        gtk_style_context_lookup_color(gtk_widget_get_style_context(GTK_WIDGET(dialog.Window())),
                                       "theme_bg_color", &background);
        const DrawnWidget drawn(gtk_bin_get_child(GTK_BIN(dialog.Window())), &background);
        const int width = drawn.Width();
        int left = width, right = -1;
        for (int y = 0; y < drawn.Height(); ++y) {
            for (int x = 0; x < width; ++x) {
                if (drawn.At(x, y) == drawn.At(0, 0)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        ASSERT_LE(left, right) << "no text drawn";
        EXPECT_NEAR(left, width - 1 - right, 1) << "left " << left << ", right " << width - 1 - right;
    }
}

// A push button too narrow for its text grows to the left, keeping its right edge: it covers
// neither its text nor the button to its right.
TEST_F(DialogSetup, AButtonTooNarrowForItsTextGrowsToTheLeft) {
    DialogWindow dialog(SetupLanguageDialog(), [](int) {});
    dialog.SetText(kIdCancel, "Abbrechen, lieber nicht");
    dialog.Present();
    while (gtk_events_pending()) gtk_main_iteration();
    GtkAllocation cancel, ok;
    gtk_widget_get_allocation(dialog.Control(kIdCancel), &cancel);
    gtk_widget_get_allocation(dialog.Control(kIdOk), &ok);
    const DialogBase& base = dialog.Base();
    EXPECT_GT(cancel.width, PixelsAcross(30, base));
    EXPECT_EQ(cancel.x + cancel.width, PixelsAcross(53, base) + PixelsAcross(30, base));
    EXPECT_LE(cancel.x + cancel.width, ok.x);
    EXPECT_EQ(ok.x, PixelsAcross(87, base));
}

// Tab goes through the controls in the template's order and wraps round, Shift+Tab back; a disabled
// control is passed over.
TEST_F(DialogSetup, TabFollowsTheTemplatesOrder) {
    struct Case {
        const DialogTemplate* layout;
        int disabled;
        std::vector<int> order;  // from the first focused, Tab by Tab, back to it
    };
    const Case cases[] = {
        {&SetupInstallDialog(), kNoId, {kIdFolder, kIdBrowse, kIdInstall, kIdCancel, kIdFolder}},
        {&SetupInstallDialog(), kIdBrowse, {kIdFolder, kIdInstall, kIdCancel, kIdFolder}},
        {&SetupLicenseDialog(), kNoId, {kIdOk, kIdCancel, kIdLicense, kIdOk}},
    };
    const auto focused = [](DialogWindow& dialog) {
        GtkWidget* focus = gtk_window_get_focus(dialog.Window());
        for (int id : {kIdFolder, kIdBrowse, kIdInstall, kIdCancel, kIdOk, kIdLicense})
            if (focus != nullptr && dialog.Control(id) != nullptr &&
                (focus == dialog.Control(id) || gtk_widget_is_ancestor(focus, dialog.Control(id))))
                return id;
        return kNoId;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout->title << " without " << c.disabled);
        DialogWindow dialog(*c.layout, [](int) {});
        if (c.disabled != kNoId) dialog.Enable(c.disabled, false);
        dialog.Present();
        gtk_widget_grab_focus(dialog.Control(c.order.front()));
        while (gtk_events_pending()) gtk_main_iteration();
        std::vector<int> forward{focused(dialog)}, backward{focused(dialog)};
        for (size_t i = 1; i < c.order.size(); ++i) {
            PressKey(dialog.Window(), GDK_KEY_Tab);
            while (gtk_events_pending()) gtk_main_iteration();
            forward.push_back(focused(dialog));
        }
        EXPECT_EQ(forward, c.order);
        for (size_t i = 1; i < c.order.size(); ++i) {
            PressKey(dialog.Window(), GDK_KEY_Tab, GDK_SHIFT_MASK);
            while (gtk_events_pending()) gtk_main_iteration();
            backward.push_back(focused(dialog));
        }
        EXPECT_EQ(backward, std::vector<int>(c.order.rbegin(), c.order.rend()));
    }
}

// A message box is wide enough for the window manager to show its whole title beside its buttons,
// however short its text: the uninstaller's end box in each language, and a box of no text.
TEST_F(DialogSetup, AMessageBoxIsWideEnoughForItsTitle) {
    std::vector<std::pair<std::string, std::string>> boxes = {{"Vondrel", ""}};
    for (const int32_t language : CarriedLanguages())
        boxes.emplace_back(RawText(Text::UninstallMes1, language), RawText(Text::UninstallMes29, language));
    for (const auto& [caption, text] : boxes) {
        SCOPED_TRACE(caption);
        GtkWidget* box = OpenMessageBox(nullptr, BoxKind::Information, caption, text, {{"OK", kBoxOk}}, {});
        while (gtk_events_pending()) gtk_main_iteration();
        PangoContext* context = gtk_widget_get_pango_context(box);
        const int title = TitleWidth(context, pango_context_get_font_description(context), caption);
        EXPECT_GE(gtk_widget_get_allocated_width(box), title);
        gtk_widget_destroy(box);
    }
}

TEST(BrowsedFolder, VondrelIsAppendedUnlessThePathNamesIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Games", "/home/u/Games/Vondrel"},
        {"/home/u/Games/", "/home/u/Games/Vondrel"},
        {"/", "/Vondrel"},
        {"/opt/Vondrel", "/opt/Vondrel"},
        {"/opt/Vondrel2/x", "/opt/Vondrel2/x"},
        {"/opt/vondrel", "/opt/vondrel/Vondrel"},  // case-sensitive
    };
    for (const auto& [chosen, folder] : cases) EXPECT_EQ(BrowsedFolder(chosen), folder) << chosen;
}

TEST(ChooserStart, TheFolderInTheBoxOrTheNearestAboveIt) {
    TempDir temp;
    const std::filesystem::path root = temp.Absolute();
    std::filesystem::create_directories(root / "home/Games/Space");
    temp.Write("home/file", "not a folder");
    const std::string home = (root / "home").string();
    const std::pair<std::string, std::string> cases[] = {
        {home + "/Games/Space", home + "/Games/Space"},
        {home + "/Games/Space/", home + "/Games/Space"},
        {home + "/Games/Space/Vondrel", home + "/Games/Space"},
        {home + "/Games/Spac", home + "/Games"},  // never the folder whose name begins alike
        {home + "/Games/Space2/Vondrel", home + "/Games"},
        {home + "/file/Vondrel", home},
        {home + "//Games///", home + "//Games"},
        {"~", home},
        {"~/Games/Space/Vondrel", home + "/Games/Space"},
        {"~user/Games", home},
        {"Games", home},
        {"", home},
        {"/", "/"},
        {"/no such folder/Vondrel", "/"},
    };
    for (const auto& [typed, start] : cases) EXPECT_EQ(ChooserStart(typed, home), start) << typed;
    EXPECT_EQ(ChooserStart("Games", ""), "/");
}

TEST(ValidUtf8, BrokenSequencesAndNulAreReplaced) {
    const std::pair<std::string, std::string> cases[] = {
        {"Grüße", "Grüße"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3", "\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(ValidUtf8(text), shown);
}
