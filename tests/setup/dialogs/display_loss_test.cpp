// A display that goes away during an install: the install is rolled back in the process, as an
// interrupt rolls it back, and nothing is left for the next run to undo.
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
#include "setup/installer.h"
#include "tests/setup/dialogs/dialog_fixture.h"
#include "tests/setup/dialogs/xvfb_display.h"
#include "tests/support/child_exit.h"
#include "tests/support/working_folder.h"

// The child: setup through its dialogs on an Xvfb of its own, answered by the command line (the
// install dialog shows once the install runs), whose server is killed once two entries are
// written. The worker waits there until the loss has reached the install (it aborts), so that the
// install cannot finish first. Arguments: the setup folder, home, data home, config home.
int RunDisplayLostChild(int argc, char** argv) {
    if (argc != 6) return 100;
    XvfbDisplay display;
    if (display.Name().empty()) {
        std::cerr << display.Error() << "\n";
        return 101;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) return 102;
    const std::string home = argv[3], dataHome = argv[4], configHome = argv[5];
    WorkingFolder here(argv[2]);
    IniInstallStore store(configHome);
    XdgDesktop desktop(dataHome + "/applications");
    SetupOptions options;
    options.language = 1;
    options.acceptLicense = true;
    options.folder = dataHome + "/Vondrel";
    DialogUi ui(DialogSet::Setup, options, -1, std::cout, std::cerr);
    const WorkerHook loseTheDisplay = [&](uint32_t index, const InstallControl& control) {
        if (index != 2) return;
        display.Kill();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (control.State() != InstallState::Aborting && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    return ui.Run([&](SetupUi& setup) {
        SetupServices services{setup, store,          desktop,       dataHome + "/Vondrel",
                               home,  store.Folder(), loseTheDisplay};
        return RunSetup(services);
    });
}

TEST_F(DialogSetup, DisplayLostWhileInstallingRollsBackInTheProcess) {
    const std::string out = (temp.Absolute() / "child.out").string();
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(126);
        execl("/proc/self/exe", "setup_dialogs_tests", kDisplayLostChild, source.c_str(), home.c_str(),
              dataHome.c_str(), configHome.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitForChild(child, std::chrono::seconds(60)), 1);
    const std::string said = ReadFile(out);
    EXPECT_NE(said.find("went away: the dialogs cannot go on."), std::string::npos) << said;
    EXPECT_NE(said.find("setup 4 en: setup 2 en\n"), std::string::npos) << said;
    // Rolled back: no folder, no record, no journal for the next run to settle.
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_FALSE(store.Read());
    EXPECT_FALSE(std::filesystem::exists(configHome / "Dorn/Vondrel/setup.journal"));
}
