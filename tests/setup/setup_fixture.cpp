/*
 * Fixtures and helpers for the setup tests. SetupHome builds a temporary home with a fresh setup
 * folder, points HOME and the XDG variables at it, then runs the installer or uninstaller with its
 * own store, desktop and drives, checking that each gives the working folder back. UserSetupHome
 * moves a whole suite into a folder below the system's temporary folder, kept in two file-scope
 * paths that the suite's setup sets and its teardown restores. AsOrdinaryUser and the tree readers
 * (Tree, Snapshot, ListedNames) let tests run as an unprivileged user and compare disk contents
 * before and after.
 */
#include "tests/setup/setup_fixture.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "setup/install_list.h"
#include "tests/setup/child_run.h"
#include "tests/support/child_exit.h"
#include "tests/support/working_folder.h"

namespace {

std::filesystem::path g_started;  // the working folder a UserSetupHome suite left
// The folder UserSetupHome made; TearDownTestSuite removes it after going back to g_started.
std::filesystem::path g_reachable;

}  // namespace

std::string WithoutMessage(const std::string& messageFile, uint32_t omitted) {
    // Only the exact number counts: omitting 2 drops "2 Foo" but keeps "21 Bar" and "12 Baz".
    // Every kept line ends with "\n", the last too.
    const std::string prefix = std::to_string(omitted) + " ";
    std::istringstream lines(messageFile);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) kept += line + "\n";
    }
    return kept;
}

void AsOrdinaryUser(const std::filesystem::path& tree, const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    const passwd* user = getpwnam("nobody");
    // Without a "nobody" entry, 65534 serves as both ids.
    const uid_t uid = user != nullptr ? user->pw_uid : 65534;
    const gid_t gid = user != nullptr ? user->pw_gid : 65534;
    // Flushed before fork so buffered output is not written twice, once by each process.
    std::fflush(nullptr);
    // The child inherits the failures so far and exits 1 only when body adds its own.
    const int failures = FailuresSoFar();
    const pid_t child = fork();
    if (child == 0) {
        // lchown gives links themselves to the user, not what they point at.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
            lchown(entry.path().c_str(), uid, gid);
        lchown(tree.c_str(), uid, gid);
        // Groups and gid must be dropped while still root; once setresuid runs, they could no
        // longer change. Any failure ends the child with 2.
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
            _exit(2);
        body();
        std::fflush(nullptr);
        // _exit skips the exit handlers and test teardown copied from the parent.
        _exit(FailuresSoFar() != failures ? 1 : 0);
    }
    EXPECT_EQ(WaitForChild(child, std::chrono::minutes(2)), 0) << "as the user " << uid;
}

void UserSetupHome::SetUpTestSuite() {
    g_started = std::filesystem::current_path();
    std::string folder = (std::filesystem::temp_directory_path() / "vondrel-user-XXXXXX").string();
    // mkdtemp writes the made name over "XXXXXX" in folder's own buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // mkdtemp makes the folder 0700; 0755 lets "nobody" pass through it.
    chmod(folder.c_str(), 0755);
    g_reachable = folder;
    std::filesystem::current_path(g_reachable);
}

void UserSetupHome::TearDownTestSuite() {
    std::filesystem::current_path(g_started);
    std::filesystem::remove_all(g_reachable);
}

// Later members are built from earlier ones (installed from dataHome, store from configHome),
// which the header's order of declaration makes ready first.
SetupHome::SetupHome()
    : source(temp.Absolute() / "source"),
      home(temp.Absolute() / "home"),
      dataHome(temp.Absolute() / "home/.local/share"),
      configHome(temp.Absolute() / "home/.config"),
      installed(dataHome / "Vondrel"),
      applications(dataHome / "applications"),
      store(configHome.string()),
      desktop(applications.string()) {
    std::filesystem::create_directories(dataHome);
    std::filesystem::create_directories(configHome);
    WriteSetupFolder(source);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // The user's locale names no language: a test that wants one sets it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
}

SetupHome::~SetupHome() {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
}

void SetupHome::RebuildSetupFolder(const SetupFolderOptions& options) {
    WriteSetupFolder(source, options);
}

void SetupHome::LeaveUninstallerAlone(const std::filesystem::path& folder) {
    // Tree also lists nested names such as "Misc/Sub/File.dat"; once "Misc/" is removed,
    // remove_all on them finds nothing and does nothing. Only the top-level "uninstall" stays.
    for (const std::string& name : Tree(folder)) {
        if (name != "uninstall") std::filesystem::remove_all(folder / name);
    }
    std::filesystem::remove_all(applications);
}

int SetupHome::Install(SetupUi& ui, const WorkerHook& afterEntry, const JournalHook& afterStep) {
    WorkingFolder here(source);
    SetupServices services{
        ui,         store,     desktop,   *drives, installed.string(), home.string(), store.Folder(),
        afterEntry, afterStep, afterProbe};
    const int status = RunSetup(services);
    // The installer works inside the install folder and must give the working folder back.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), source));
    return status;
}

int SetupHome::Uninstall(SetupUi& ui, const std::string& ownFolder) {
    // The uninstaller starts outside the install folder, in the temporary folder's root.
    WorkingFolder here(temp.Absolute());
    UninstallServices services{ui, store, desktop, *drives, home.string(), store.Folder(), ownFolder};
    const int status = RunUninstall(services);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), temp.Absolute()));
    return status;
}

std::optional<std::string> NamedDrives::ProbeUuid(const std::string& source) const {
    const std::string stick = "/stick/";
    // Only sources beginning "/stick/" name a drive: "/stick/ABCD" gives "ABCD".
    if (source.rfind(stick, 0) != 0) return std::nullopt;
    return source.substr(stick.size());
}

std::vector<std::string> Tree(const std::filesystem::path& root) {
    std::vector<std::string> names;
    std::error_code error;
    // Built with an error code, a missing root gives the end iterator at once, so an empty list
    // instead of an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        std::string name = it->path().lexically_relative(root).string();
        // is_directory follows a link, so the link check keeps a link to a folder without its '/'.
        if (it->is_directory() && !it->is_symlink()) name += "/";
        names.push_back(name);
    }
    // Sorted so two trees compare as lists whatever order the directory gave.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ListedNames(const std::filesystem::path& list) {
    const InstallList parsed = ParseInstallList(ReadFile(list));
    EXPECT_TRUE(IsRunId(parsed.run)) << list;
    std::string names;
    for (const std::string& name : parsed.names) names += name + "\n";
    return names;
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const std::string& name : Tree(root)) {
        const std::filesystem::path path = root / name;
        struct stat st {};
        // lstat reports a link's own mode; st stays zeroed if it fails.
        lstat(path.c_str(), &st);
        std::string& seen = files[name];
        // Permission and special bits only, in decimal: a 0644 file reads "420".
        seen = std::to_string(st.st_mode & 07777);
        if (!S_ISREG(st.st_mode)) continue;
        // Short texts as they are, so that a difference reads; longer files by size and hash. The
        // run of a list or a record, which is random, by its place alone.
        std::string content = ReadFile(path);
        // Each marker's next 32 characters become 32 dashes; with fewer left, the dashes still
        // number 32, so "RunId=abc" at the end becomes "RunId=" and 32 dashes.
        for (const std::string run : {":run:", "RunId="}) {
            for (size_t at = content.find(run); at != std::string::npos; at = content.find(run, at + 1)) {
                const size_t id = at + run.size();
                content.replace(id, std::min<size_t>(32, content.size() - id), 32, '-');
            }
        }
        // A 100-byte file reads "420 100 bytes, hash N"; both snapshots of a comparison hash in
        // the same process.
        seen += " " + (content.size() <= 64 ? content
                                            : std::to_string(content.size()) + " bytes, hash " +
                                                  std::to_string(std::hash<std::string>{}(content)));
    }
    return files;
}
