// Tonvik and uninstall through their dialogs.
#include <gtest/gtest.h>

#include <algorithm>

#include "setup/dialogs/dialog_templates.h"
#include "setup/dialogs/message_box.h"
#include "setup/language_selector.h"
#include "tests/setup/dialogs/dialog_fixture.h"
#include "tests/support/working_folder.h"

// Tonvik's dialog stands where the desktop puts it; OK writes the language chosen, which the box
// then speaks.
TEST_F(DialogSetup, TonvikWritesTheLanguageChosenInItsDialog) {
    // Held for the whole test: the language file written is looked for under source afterwards.
    WorkingFolder here(source);
    driver.Then("Set language", [](GtkWindow* w) {
        // Started at a position other than the one expected, so the check sees the window's own
        // property and not this value.
        GtkWindowPosition position = GTK_WIN_POS_CENTER;
        g_object_get(w, "window-position", &position, nullptr);
        EXPECT_EQ(position, GTK_WIN_POS_NONE);
        GtkComboBox* list = GTK_COMBO_BOX(ControlOf(w, kIdSelectorLanguages));
        EXPECT_EQ(gtk_combo_box_get_active(list), 0);
        gtk_combo_box_set_active(list, 0);  // " Deutsch"
        Click(w, kIdOk);
    });
    driver.Then("Sprache wählen", [](GtkWindow* w) {
        EXPECT_EQ(BoxText(w), "Die Sprache von Vondrel ist jetzt Deutsch.");
        PressKey(w, GDK_KEY_Return);
    });
    // The selector's status is the run's status; OK leading to the spoken box ends it with 0.
    EXPECT_EQ(
        RunDialogs(DialogSet::LanguageSelector, {}, [](SetupUi& ui) { return RunLanguageSelector(ui); }), 0);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(ReadFile(source / "Language.LCFG"), std::string("SELCFG\x0E\0\0\0\0\0\x02\0\0\0", 16));
}

// The question, naming the folder it removes, and its Yes removes the game while the progress dialog
// shows (its bar held, hidden); No removes nothing.
TEST_F(DialogSetup, UninstallAsksThenShowsItsProgressDialog) {
    // No comes first: it leaves the game installed, so the Yes pass finds it recorded and needs no
    // second install.
    for (const int answer : {kBoxNo, kBoxYes}) {
        SCOPED_TRACE(answer);
        // Installs, without dialogs, only when nothing is recorded; the first pass needs this.
        if (!store.Read()) {
            ScriptedSetupUi setup;
            ASSERT_EQ(Install(setup), 0);
        }
        DialogDriver steps(interrupt.write);
        steps.Then("uninstall 10 de", [&](GtkWindow* w) {
            EXPECT_EQ(BoxText(w), "uninstall 28 de\nEntfernt wird die Installation von Vondrel in " +
                                      installed.string() + "/.");
            // Enter reaching Yes is what checks that Yes is the default; No is clicked because
            // Enter would not reach it.
            if (answer == kBoxYes) PressKey(w, GDK_KEY_Return);  // Yes is the default
            if (answer == kBoxNo) Click(w, kBoxNo);
        });
        if (answer == kBoxYes) {
            steps.Then("uninstall 1 de", [](GtkWindow* w) {
                EXPECT_EQ(BoxText(w), "uninstall 29 de");
                Click(w, kBoxOk);
            });
        } else {
            steps.Then("Deinstallation", [&](GtkWindow* w) {
                EXPECT_EQ(BoxText(w), "Es wurde nichts entfernt; Vondrel bleibt in " + installed.string() +
                                          "/ installiert.");
                Click(w, kBoxOk);
            });
        }
        // Yes, which removes the game, ends with 0; No, which removes nothing, with 1.
        EXPECT_EQ(UninstallWithDialogs(), answer == kBoxYes ? 0 : 1);
        EXPECT_TRUE(steps.Done());
        EXPECT_EQ(store.Read().has_value(), answer == kBoxNo);
        // Every window the driver met is kept, so a progress dialog that was shown and then closed
        // can still be checked.
        const std::vector<ShownWindow>& shown = steps.Shown();
        // The progress dialog is told by its title and text and by a bar it has but never shows.
        const bool progress = std::any_of(shown.begin(), shown.end(), [](const ShownWindow& window) {
            return window.title == "uninstall 31 de" && window.text == "uninstall 30 de" && window.hasBar &&
                   !window.barShown;
        });
        EXPECT_EQ(progress, answer == kBoxYes);
    }
}
