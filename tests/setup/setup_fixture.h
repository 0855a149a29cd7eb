// A temporary home for the setup tools: a setup folder made by the builder, data and config homes
// that the XDG variables point at, and the real install record and desktop entries there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/install_store.h"
#include "setup/drive_identity.h"
#include "setup/installer.h"
#include "setup/uninstaller.h"
#include "tests/support/scripted_setup_ui.h"
#include "tests/support/setup_folder.h"
#include "tests/support/temp_dir.h"

// Every file and folder below root, relative, sorted ("Misc/" for a folder; links not followed).
std::vector<std::string> Tree(const std::filesystem::path& root);
std::string ReadFile(const std::filesystem::path& path);
// The names a list holds, each with its line end, without the line of the run that wrote it (which
// must be there).
std::string ListedNames(const std::filesystem::path& list);
// Every file and folder below root with its mode, and each file's content (the random id of a
// list's run left out): what a rollback must leave as it found it.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

// A message file's text without the lines of the number omitted.
std::string WithoutMessage(const std::string& messageFile, uint32_t omitted);

// Runs body as an ordinary user, for whom a folder's mode bits hold as they do not for root: as
// root, in a child process of the user "nobody", to whom the tree is given first (its test fails
// with what fails there); as anyone else, here.
void AsOrdinaryUser(const std::filesystem::path& tree, const std::function<void()>& body);

// The system's mounts and file systems, with drives of the tests' own known by the source they
// were mounted from: a mount from "/stick/NAME" is of the drive whose UUID is NAME. Other sources
// name no UUID, and udev names none.
class NamedDrives final : public DriveSystem {
  public:
    std::optional<std::string> MountInfo() const override { return SystemDrives().MountInfo(); }
    std::string ByUuidFolder() const override { return "/nonexistent/by-uuid"; }
    std::optional<std::string> ProbeUuid(const std::string& source) const override;
};

class SetupHome : public ::testing::Test {
  protected:
    SetupHome();
    ~SetupHome() override;

    // Runs the installer in the setup folder with ui's answers.
    int Install(SetupUi& ui, const WorkerHook& afterEntry = {}, const JournalHook& afterStep = {});
    // Runs the uninstaller, its own file in ownFolder (ending with '/'); from elsewhere when empty.
    int Uninstall(SetupUi& ui, const std::string& ownFolder = {});
    // Writes the setup folder anew with these options.
    void RebuildSetupFolder(const SetupFolderOptions& options);
    // What an uninstall killed as it removed its own program leaves of the install in folder: the
    // uninstaller alone there, and no menu entry; the record and the room's copy as they were.
    void LeaveUninstallerAlone(const std::filesystem::path& folder);

    TempDir temp;
    std::filesystem::path source;      // the setup folder
    std::filesystem::path home;        // $HOME
    std::filesystem::path dataHome;    // $XDG_DATA_HOME
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME
    std::filesystem::path installed;   // the default install folder
    std::filesystem::path applications;
    IniInstallStore store;
    XdgDesktop desktop;
    ProbeHook afterProbe;  // handed to each install
    SystemDrives systemDrives;
    const DriveSystem* drives = &systemDrives;  // what the tools run with tell the drives by
};

// A SetupHome an ordinary user can reach (AsOrdinaryUser): its tests work in a folder of their own
// below the system's temporary folder, whatever folders the tests were started in.
class UserSetupHome : public SetupHome {
  public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
};
