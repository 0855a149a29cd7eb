// setup through its dialogs, driven through their real widgets on the test program's display.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "setup/dialogs/dialog_templates.h"
#include "setup/dialogs/message_box.h"
#include "setup/dialogs/progress_bar.h"
#include "setup/install_control.h"
#include "tests/setup/dialogs/dialog_fixture.h"

// Last: the X headers define names (None, Status) that others use.
#include <gdk/gdkx.h>

namespace {

const std::string kLanguageFileEnglish("SELCFG\x0E\0\0\0\0\0\x01\0\0\0", 16);

std::string LicenseShown(GtkWindow* window) {
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(ControlOf(window, kIdLicense)));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string shown = text;
    g_free(text);
    return shown;
}

// The columns of the bar's inside that its last paint filled, counted on a row above the text.
int FilledColumns(GtkWidget* bar) {
    const DrawnWidget drawn(bar);
    const GdkRGBA fill = ClassicBarColours().fill;
    const uint32_t want = (uint32_t(fill.red * 255 + 0.5) << 16) | (uint32_t(fill.green * 255 + 0.5) << 8) |
                          uint32_t(fill.blue * 255 + 0.5);
    int filled = 0;
    for (int x = 0; x < drawn.Width(); ++x) filled += drawn.At(x, 3) == want;
    return filled;
}

// Destroys the window as another client would: through a connection of its own, once the requests
// the toolkit has made so far are done (so that none of them meets the window gone).
void DestroyFromAnotherClient(GtkWindow* window) {
    gdk_display_sync(gdk_display_get_default());
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window))));
    XSync(other, False);
    XCloseDisplay(other);
}

}  // namespace

// Enter takes the default button of every dialog: the language chosen in the list, the licence, the
// folder typed, the final box.
TEST_F(DialogSetup, EnterThroughEveryDialogInstallsInTheLanguageChosen) {
    const std::string typed = (home / "Games/Vondrel").string();
    driver.Then("Set language", [](GtkWindow* w) {
        GtkComboBox* list = GTK_COMBO_BOX(ControlOf(w, kIdSetupLanguages));
        EXPECT_EQ(gtk_combo_box_get_active(list), 0);  // " Deutsch", the first shown
        gtk_combo_box_set_active(list, 1);             // " English"
        PressKey(w, GDK_KEY_Return);
    });
    driver.Then("setup 23 en", [](GtkWindow* w) {
        EXPECT_EQ(LicenseShown(w), "Licence text\nline 2\n");
        PressKey(w, GDK_KEY_Return);
    });
    driver.Then("setup 18 en", [&](GtkWindow* w) {
        EXPECT_EQ(EntryText(w, kIdFolder), installed.string());
        EXPECT_FALSE(Visible(w, kIdBar));
        TypeInto(w, kIdFolder, typed);
        PressKey(w, GDK_KEY_Return);
    });
    driver.Then("setup 1 en", [](GtkWindow* w) {
        EXPECT_EQ(BoxText(w), "setup 3 en");
        PressKey(w, GDK_KEY_Return);
    });
    EXPECT_EQ(InstallWithDialogs(), 0) << errors.str();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(ReadFile(typed + "/Language.LCFG"), kLanguageFileEnglish);
    EXPECT_EQ(store.Read()->path, typed + "/");
    // Each entry is named as its extraction begins.
    EXPECT_NE(output.str().find("Extracting Misc/Sub/File.dat\n"), std::string::npos) << output.str();
    EXPECT_TRUE(errors.str().empty()) << errors.str();
}

// Disagree, Escape and the window's close button each refuse the licence; the final box says that
// nothing was installed.
TEST_F(DialogSetup, RefusingTheLicenceInstallsNothing) {
    const std::function<void(GtkWindow*)> refusals[] = {
        [](GtkWindow* w) { Click(w, kIdCancel); },
        [](GtkWindow* w) { PressKey(w, GDK_KEY_Escape); },
        [](GtkWindow* w) { gtk_window_close(w); },
    };
    for (const auto& refuse : refusals) {
        DialogDriver steps(interrupt.write);
        steps.Then("Set language", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
        steps.Then("setup 23 de", refuse);
        steps.Then("setup 4 de", [](GtkWindow* w) {
            EXPECT_EQ(BoxText(w), "setup 2 de");
            Click(w, kBoxOk);
        });
        EXPECT_EQ(InstallWithDialogs(), 1);
        EXPECT_TRUE(steps.Done());
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
    }
}

// A folder setup cannot take is named in an error box over the dialog, which asks again; the "..."
// chooser closed by Escape changes nothing, and a folder chosen there gets "/Vondrel". However the
// chooser closes, the folder box has the focus again, so that Enter presses Install.
TEST_F(DialogSetup, AFolderRefusedIsAskedAgainAndOneBrowsedIsTaken) {
    const std::filesystem::path picked = home / "Picked";
    std::filesystem::create_directories(picked);
    driver.Then("Set language", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
    driver.Then("setup 23 de", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
    driver.Then("setup 18 de", [](GtkWindow* w) {
        TypeInto(w, kIdFolder, "Games");
        Click(w, kIdInstall);
    });
    driver.Then("setup 5 de", [](GtkWindow* w) {
        EXPECT_EQ(BoxText(w), "setup 13 de");
        EXPECT_EQ(gtk_window_get_transient_for(w) != nullptr, true);  // over the install dialog
        PressKey(w, GDK_KEY_Return);
    });
    // Browsing twice, "..." pressed from the keyboard: closed by Escape, then a folder chosen. The
    // dialog is ready once Install is enabled and no chooser holds the input.
    const auto ready = [](GtkWindow* w) {
        return Enabled(w, kIdInstall) && gtk_grab_get_current() == nullptr;
    };
    for (const bool escaped : {false, true}) {
        driver.Then(
            "setup 18 de",
            [escaped](GtkWindow* w) {
                EXPECT_EQ(EntryText(w, kIdFolder), "Games");
                if (escaped) {
                    EXPECT_EQ(gtk_window_get_focus(w), ControlOf(w, kIdFolder));
                }
                gtk_widget_grab_focus(ControlOf(w, kIdBrowse));
                PressKey(w, GDK_KEY_Return);
            },
            ready);
        if (!escaped) driver.Then("Verzeichnis auswählen", [](GtkWindow* w) { PressKey(w, GDK_KEY_Escape); });
    }
    driver.Then("Verzeichnis auswählen", [&](GtkWindow* w) {
        ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(w), picked.c_str()));
    });
    // Once the chooser has gone there (it reads folders as it goes), the folder is chosen.
    driver.Then(
        "Verzeichnis auswählen", [](GtkWindow* w) { Click(w, GTK_RESPONSE_ACCEPT); },
        [&](GtkWindow* w) {
            gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(w));
            const bool there = folder != nullptr && picked == folder;
            g_free(folder);
            return there;
        });
    driver.Then(
        "setup 18 de",
        [&](GtkWindow* w) {
            EXPECT_EQ(EntryText(w, kIdFolder), picked.string() + "/Vondrel");
            EXPECT_EQ(gtk_window_get_focus(w), ControlOf(w, kIdFolder));
            PressKey(w, GDK_KEY_Return);
        },
        [&](GtkWindow* w) { return ready(w) && EntryText(w, kIdFolder) != "Games"; });
    driver.Then("setup 1 de", [](GtkWindow* w) { Click(w, kBoxOk); });
    EXPECT_EQ(InstallWithDialogs(), 0) << errors.str();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(std::filesystem::exists(picked / "Vondrel/uninst.lst"));
}

// Cancel while the worker extracts asks; the worker waits meanwhile. No goes on to the end, Yes
// rolls back. The bar shows the worker's percent all along.
TEST_F(DialogSetup, CancelAskedWhileExtractingNoGoesOnYesRollsBack) {
    for (const int answer : {kBoxYes, kBoxNo}) {
        SCOPED_TRACE(answer);
        std::atomic<bool> held{false};
        std::atomic<int32_t> heldPercent{-1};
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
        // The worker waits after its third entry until the question is answered.
        const WorkerHook hold = [&](uint32_t index, const InstallControl& control) {
            if (index != 2) return;
            heldPercent = control.Percent();
            held = true;
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return answered; });
        };
        DialogDriver steps(interrupt.write);
        steps.Then("Set language", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
        steps.Then("setup 23 de", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
        steps.Then("setup 18 de", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
        steps.Then(
            "setup 18 de",
            [](GtkWindow* w) {
                EXPECT_FALSE(Enabled(w, kIdFolder) || Enabled(w, kIdBrowse) || Enabled(w, kIdInstall));
                PressKey(w, GDK_KEY_Escape);  // Cancel
            },
            [&](GtkWindow* w) {
                // Painted from the percent the held worker left.
                GtkWidget* bar = ControlOf(w, kIdBar);
                const int width = gtk_widget_get_allocated_width(bar);  // 1 until it is laid out
                return held && Visible(w, kIdBar) && width > 1 &&
                       FilledColumns(bar) == (width - 4) * heldPercent / 100;
            });
        steps.Then("setup 10 de", [&](GtkWindow* w) {
            EXPECT_EQ(BoxText(w), "setup 11 de");
            Click(w, answer);
            std::lock_guard<std::mutex> lock(mutex);
            answered = true;
            changed.notify_all();
        });
        steps.Then(answer == kBoxYes ? "setup 4 de" : "setup 1 de", [](GtkWindow* w) { Click(w, kBoxOk); });
        EXPECT_EQ(InstallWithDialogs({}, hold), answer == kBoxYes ? 1 : 0) << errors.str();
        EXPECT_TRUE(steps.Done());
        EXPECT_EQ(std::filesystem::exists(installed / "uninst.lst"), answer == kBoxNo);
        EXPECT_EQ(std::filesystem::exists(installed), answer == kBoxNo);
    }
}

// An interrupt (Ctrl-C, SIGTERM, SIGHUP) while a dialog waits leaves it unanswered: the windows
// close and the ending is told on standard output.
TEST_F(DialogSetup, InterruptAtADialogEndsTheRunOnTheTerminal) {
    driver.Then("Set language", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
    driver.Then("setup 23 de", [&](GtkWindow*) {
        const char byte = 1;
        ASSERT_EQ(write(interrupt.write, &byte, 1), 1);
    });
    EXPECT_EQ(InstallWithDialogs(), 1);
    EXPECT_EQ(output.str(), "setup 4 de: setup 2 de\n");
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next)
        EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(item->data)))
            << gtk_window_get_title(GTK_WINDOW(item->data));
    g_list_free(windows);
}

// A licence of any length is shown whole; a byte the game's code page leaves undefined is dropped
// by the conversion and a NUL shown replaced: neither reaches the toolkit raw.
TEST_F(DialogSetup, ALicenceIsShownWholeWhateverItHolds) {
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "Line " + std::to_string(i) + "\n";
    SetupFolderOptions options;
    options.license = lines + std::string("End: \xE4\x81\0x\n", 10);
    RebuildSetupFolder(options);
    driver.Then("Set language", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
    driver.Then("setup 23 de", [&](GtkWindow* w) {
        EXPECT_EQ(LicenseShown(w), lines + "End: \xC3\xA4\xEF\xBF\xBDx\n");
        PressKey(w, GDK_KEY_Escape);
    });
    driver.Then("setup 4 de", [](GtkWindow* w) { Click(w, kBoxOk); });
    EXPECT_EQ(InstallWithDialogs(), 1);
    EXPECT_TRUE(driver.Done());
}

// A dialog window another client destroys is cancelled: setup ends as a cancel ends it, told in a
// box of its own (a box destroyed is answered as its close button answers it). The install
// dialog's, while the worker extracts, cancels without the question: the install is rolled back in
// the process. An X error the toolkit traps meanwhile stays its own.
TEST_F(DialogSetup, ADialogDestroyedByAnotherClientIsCancelled) {
    struct Case {
        const char* destroyed;
        int answered;  // dialogs answered by Enter before it
        bool extracting;
        const char* endCaption;
        const char* endText;
        bool endDestroyed;  // the last box destroyed too, not answered
    } cases[] = {
        {"Set language", 0, false, "Setup", "Vondrel has not been installed.", false},
        {"setup 23 de", 1, false, "setup 4 de", "setup 2 de", false},
        {"setup 18 de", 2, false, "setup 4 de", "setup 2 de", true},
        {"setup 18 de", 3, true, "setup 4 de", "setup 2 de", false},
    };
    const char* const titles[] = {"Set language", "setup 23 de", "setup 18 de"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destroyed << (c.extracting ? ", extracting" : ""));
        std::atomic<bool> held{false};
        // The worker waits after its third entry until the install is aborted.
        const WorkerHook hold = [&](uint32_t index, const InstallControl& control) {
            if (index != 2) return;
            held = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (control.State() != InstallState::Aborting && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        DialogDriver steps(interrupt.write);
        for (int i = 0; i < c.answered; ++i)
            steps.Then(titles[i], [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
        steps.Then(
            c.destroyed,
            [](GtkWindow* w) {
                GdkDisplay* display = gdk_display_get_default();
                gdk_x11_display_error_trap_push(display);
                XDrawPoint(GDK_DISPLAY_XDISPLAY(display), XAllocID(GDK_DISPLAY_XDISPLAY(display)),
                           DefaultGC(GDK_DISPLAY_XDISPLAY(display), 0), 0, 0);
                EXPECT_EQ(gdk_x11_display_error_trap_pop(display), BadDrawable);
                DestroyFromAnotherClient(w);
            },
            [&](GtkWindow* w) { return !c.extracting || (held && Visible(w, kIdBar)); });
        steps.Then(c.endCaption, [&](GtkWindow* w) {
            EXPECT_EQ(BoxText(w), c.endText);
            if (c.endDestroyed) DestroyFromAnotherClient(w);
            if (!c.endDestroyed) Click(w, kBoxOk);
        });
        EXPECT_EQ(InstallWithDialogs({}, hold), 1) << errors.str();
        EXPECT_TRUE(steps.Done());
        EXPECT_EQ(held, c.extracting);
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
        EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn/Vondrel/setup.journal"));
    }
}

// "..." opens the chooser on the folder in the box, or on the nearest folder above it that exists.
TEST_F(DialogSetup, TheChooserOpensOnTheFolderInTheBox) {
    std::filesystem::create_directories(home / "Games/Space");
    const std::pair<std::string, std::filesystem::path> cases[] = {
        {(home / "Games/Space").string(), home / "Games/Space"},
        {(home / "Games/Space/Vondrel").string(), home / "Games/Space"},
        {(home / "Games/Spac").string(), home / "Games"},
        {"~/Games", home / "Games"},
        {"Games", home},
    };
    driver.Then("Set language", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
    driver.Then("setup 23 de", [](GtkWindow* w) { PressKey(w, GDK_KEY_Return); });
    for (const auto& entry : cases) {
        // Named, not bound: clang lets no lambda capture a structured binding.
        const std::string& typed = entry.first;
        const std::filesystem::path& opened = entry.second;
        driver.Then(
            "setup 18 de",
            [&](GtkWindow* w) {
                TypeInto(w, kIdFolder, typed);
                Click(w, kIdBrowse);
            },
            [](GtkWindow* w) { return Enabled(w, kIdBrowse); });
        // Once the chooser has gone to a folder (it reads folders as it goes).
        driver.Then(
            "Verzeichnis auswählen",
            [&](GtkWindow* w) {
                gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(w));
                EXPECT_EQ(std::string(folder), opened.string()) << typed;
                g_free(folder);
                Click(w, GTK_RESPONSE_CANCEL);
            },
            [](GtkWindow* w) {
                gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(w));
                g_free(folder);
                return folder != nullptr;
            });
    }
    driver.Then("setup 18 de", [](GtkWindow* w) { PressKey(w, GDK_KEY_Escape); });
    driver.Then("setup 4 de", [](GtkWindow* w) { Click(w, kBoxOk); });
    EXPECT_EQ(InstallWithDialogs(), 1);
    EXPECT_TRUE(driver.Done());
}
