// A display that goes away during an install, or reports an error the toolkit did not expect: the
// install is rolled back in the process, as an interrupt rolls it back, and nothing is left for the
// next run to undo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "platform/desktop.h"
#include "platform/install_store.h"
#include "setup/dialogs/dialog_ui.h"
#include "setup/drive_identity.h"
#include "setup/installer.h"
#include "tests/setup/dialogs/dialog_fixture.h"
#include "tests/setup/dialogs/xvfb_display.h"
#include "tests/support/child_exit.h"
#include "tests/support/working_folder.h"

// Last: the X headers define names (None, Status) that others use.
#include <X11/extensions/Xrender.h>
#include <gdk/gdkx.h>

namespace {

// How the child's display fails.
const char* const kKilled = "killed";
const char* const kRefused = "refused";
const char* const kRefusedInATrap = "refused-in-a-trap";
// The install dialog's window destroyed by another client, then, before the toolkit has read of it:
// a pixmap made for it and let go at once; the same with the errors read inside one of the
// toolkit's traps; drawn in through the picture made for it before; a pixmap and a GC made for it,
// let go and used only once the run's end is told (as cairo keeps its GCs); a request with a bad
// value. Last, nothing, but a drawing into a drawable that is not there once the run's end is told.
const char* const kDestroyed = "destroyed-while-drawing";
const char* const kDestroyedReadInATrap = "destroyed-read-in-a-trap";
const char* const kDestroyedPicture = "destroyed-under-its-picture";
const char* const kDestroyedMadeForItKept = "destroyed-made-for-it-kept";
const char* const kDestroyedAndRefused = "destroyed-and-refused";
const char* const kDestroyedRefusedLater = "destroyed-refused-later";

// What kDestroyedMadeForItKept lets go and uses late.
Pixmap keptPixmap = 0;
GC keptGC = nullptr;

// The install dialog, once it shows.
GtkWindow* InstallDialogShown() {
    GtkWindow* dialog = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(item->data));
        if (title != nullptr && std::string(title) == "setup 18 en" &&
            gtk_widget_get_realized(GTK_WIDGET(item->data)))
            dialog = GTK_WINDOW(item->data);
    }
    g_list_free(windows);
    return dialog;
}

// What the child does to its display on the main thread, how says:
//  - a request the display refuses, outside any of the toolkit's error traps: a drawing into a
//    drawable that is not there. Its error comes while nothing is trapped, or while the toolkit's
//    handler stands in for a trap opened after it;
//  - the install dialog's window destroyed by another client, and asked something of before the
//    toolkit has read of it: that is no failure of the display, unless the request is refused for
//    another reason.
gboolean Fail(gpointer how) {
    const std::string kind = static_cast<const char*>(how);
    GdkDisplay* display = gdk_display_get_default();
    Display* own = GDK_DISPLAY_XDISPLAY(display);
    if (kind.rfind("destroyed", 0) == 0) {
        GtkWindow* dialog = InstallDialogShown();
        if (dialog == nullptr) return G_SOURCE_CONTINUE;
        const Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(dialog)));
        const auto depth = static_cast<unsigned>(DefaultDepth(own, 0));
        const Picture picture =
            kind == kDestroyedPicture
                ? XRenderCreatePicture(own, xid, XRenderFindVisualFormat(own, DefaultVisual(own, 0)), 0,
                                       nullptr)
                : 0;
        XSync(own, False);
        Display* other = XOpenDisplay(nullptr);
        XDestroyWindow(other, xid);
        XSync(other, False);
        XCloseDisplay(other);
        if (kind == kDestroyedPicture) {
            const XRenderColor black = {};
            XRenderFillRectangle(own, PictOpSrc, picture, &black, 0, 0, 1, 1);
        } else if (kind == kDestroyedAndRefused) {
            XCreatePixmap(own, DefaultRootWindow(own), 0, 0, depth);
        } else if (kind == kDestroyedMadeForItKept) {
            keptPixmap = XCreatePixmap(own, xid, 8, 8, depth);
            keptGC = XCreateGC(own, xid, 0, nullptr);
        } else if (kind != kDestroyedRefusedLater) {
            XFreePixmap(own, XCreatePixmap(own, xid, 8, 8, depth));
        }
        if (kind == kDestroyedReadInATrap) gdk_x11_display_error_trap_push(display);
        XSync(own, False);
        if (kind == kDestroyedReadInATrap) gdk_x11_display_error_trap_pop_ignored(display);
        return G_SOURCE_REMOVE;
    }
    XDrawPoint(own, XAllocID(own), DefaultGC(own, DefaultScreen(own)), 0, 0);
    if (kind == kRefusedInATrap) {
        gdk_x11_display_error_trap_push(display);
        // Its sync brings the error, and the run ends there.
        [[maybe_unused]] const gint trapped = gdk_x11_display_error_trap_pop(display);
    }
    XSync(own, False);
    return G_SOURCE_REMOVE;
}

}  // namespace

// The child: setup through its dialogs on an Xvfb of its own, answered by the command line (the
// install dialog shows once the install runs), whose display fails once two entries are written
// (its server killed, a request refused) or whose install dialog is destroyed by another client.
// The worker waits there until the install aborts, so that it cannot finish first. A box the run
// shows is answered. Arguments: how, the setup folder, home, data home, config home.
int RunDisplayLostChild(int argc, char** argv) {
    if (argc != 7) return 100;
    XvfbDisplay display;
    if (display.Name().empty()) {
        std::cerr << display.Error() << "\n";
        return 101;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) return 102;
    const std::string how = argv[2], home = argv[4], dataHome = argv[5], configHome = argv[6];
    WorkingFolder here(argv[3]);
    IniInstallStore store(configHome);
    XdgDesktop desktop(dataHome + "/applications");
    const SystemDrives drives;
    SetupOptions options;
    options.language = 1;
    options.acceptLicense = true;
    options.folder = dataHome + "/Vondrel";
    DialogUi ui(DialogSet::Setup, options, -1, std::cout, std::cerr);
    DialogDriver driver;
    if (how.rfind("destroyed", 0) == 0 && how != kDestroyedAndRefused)
        driver.Then("setup 4 en", [&how](GtkWindow* w) {
            Display* own = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
            if (keptGC != nullptr) {
                XFreePixmap(own, keptPixmap);
                XDrawPoint(own, DefaultRootWindow(own), keptGC, 0, 0);
            }
            if (how == kDestroyedRefusedLater)
                XDrawPoint(own, XAllocID(own), DefaultGC(own, DefaultScreen(own)), 0, 0);
            XSync(own, False);
            Click(w, kBoxOk);
        });
    const WorkerHook failTheDisplay = [&](uint32_t index, const InstallControl& control) {
        if (index != 2) return;
        if (how == kKilled) display.Kill();
        if (how != kKilled) g_idle_add(Fail, argv[2]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (control.State() != InstallState::Aborting && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const int status = ui.Run([&](SetupUi& setup) {
        SetupServices services{setup, store,          desktop,       drives, dataHome + "/Vondrel",
                               home,  store.Folder(), failTheDisplay};
        return RunSetup(services);
    });
    return driver.Done() ? status : 103;
}

// The install is rolled back in the process whatever happens to the display; a window destroyed is
// a cancel, told in its box, not a failure of the display, whenever the errors it leaves are read.
TEST_F(DialogSetup, DisplayLostOrFailingWhileInstallingRollsBackInTheProcess) {
    const std::pair<const char*, const char*> cases[] = {
        {kKilled, "went away: the dialogs cannot go on."},
        {kRefused,
         "reported an error (BadDrawable (invalid Pixmap or Window parameter)): the dialogs cannot go on."},
        {kRefusedInATrap,
         "reported an error (BadDrawable (invalid Pixmap or Window parameter)): the dialogs cannot "
         "go on."},
        {kDestroyed, nullptr},
        {kDestroyedReadInATrap, nullptr},
        {kDestroyedPicture, nullptr},
        {kDestroyedMadeForItKept, nullptr},
        {kDestroyedAndRefused,
         "reported an error (BadValue (integer parameter out of range for operation)): the dialogs cannot "
         "go on."},
        {kDestroyedRefusedLater,
         "reported an error (BadDrawable (invalid Pixmap or Window parameter)): the dialogs cannot go on."},
    };
    for (const auto& [how, told] : cases) {
        SCOPED_TRACE(how);
        const std::string out = (temp.Absolute() / "child.out").string();
        const pid_t child = fork();
        if (child == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(126);
            execl("/proc/self/exe", "setup_dialogs_tests", kDisplayLostChild, how, source.c_str(),
                  home.c_str(), dataHome.c_str(), configHome.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        EXPECT_EQ(WaitForChild(child, std::chrono::seconds(60)), 1);
        const std::string said = ReadFile(out);
        // Without the windows, the end is told on the terminal; with them, in its box.
        if (told != nullptr) {
            EXPECT_NE(said.find(told), std::string::npos) << said;
        }
        EXPECT_EQ(said.find("the dialogs cannot go on") != std::string::npos, told != nullptr) << said;
        EXPECT_EQ(said.find("setup 4 en: setup 2 en\n") != std::string::npos, told != nullptr) << said;
        // Rolled back: no folder, no record, no journal for the next run to settle.
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
        EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn/Vondrel/setup.journal"));
    }
}
