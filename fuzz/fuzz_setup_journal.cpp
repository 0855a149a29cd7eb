// Setup journals of any content, settled as the next setup or uninstall settles them, in a scratch
// tree that stands for the whole disk: every absolute path a "folder" or "made" line names is taken
// below it, so that no input reaches the real one. The tree holds a user's home folder with files
// and an empty folder of the user's, an earlier install with a link out of it and its record, and
// files outside it. An identity written "@NAME" stands for what the file NAME of that install
// holds in the tree ("@install.ini": the record's), "#NAME" for its numbers as the release before
// recorded them, so that a journal can name its files.
// Any input must settle, or be refused as damaged, without a signal, within a second of processor
// time, and touch nothing but the room of the tools and what a run into the folder it names could
// have made: below that folder (as named, or as its links resolve) and the folders on the way to
// it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "platform/headless/headless_install_store.h"
#include "platform/install_store.h"
#include "setup/drive_identity.h"
#include "setup/entered_folder.h"
#include "setup/file_identity.h"
#include "setup/install_room.h"
#include "setup/journal.h"
#include "setup/setup_words.h"

namespace {

namespace fs = std::filesystem;

char g_scratch[] = "/tmp/fuzz_setup_journal.XXXXXX";
std::string g_root;  // stands for "/"
std::string g_home;

void RemoveScratch() {
    std::error_code ec;
    fs::remove_all(g_scratch, ec);
}

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The world before each input: all of the root but the working folder, anew.
void MakeWorld() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(g_root)) {
        if (entry.path().filename() != "cwd") fs::remove_all(entry.path(), ec);
    }
    Write(g_root + "/victim", "the system's");
    Write(g_root + "/outside/victim.txt", "theirs");
    Write(g_root + "/outside/Sub/x", "theirs too");
    Write(g_home + "/notes.txt", "mine");
    Write(g_home + "/.profile", "mine too");
    fs::create_directories(g_home + "/Documents/Empty");
    fs::create_directories(g_home + "/.config/Dorn/Vondrel");
    const std::string game = g_home + "/Games/Vondrel/";
    Write(game + "a.txt", "a");
    Write(game + "Misc/b.dat", "b");
    Write(game + "ReadMe.txt:setup-kept", "kept");
    Write(game + "uninst.lst", "a.txt\nMisc\\b.dat\n");
    fs::create_directory_symlink(g_root + "/outside", game + "Link", ec);
    Write(g_home + "/.config/Dorn/Vondrel/install.ini",
          "[Vondrel]\npath=" + game + "\nDisplayName=Vondrel\nUninstallString=" + game + "uninstall\n");
}

// The line with an identity "@NAME" or "#NAME" as its last value given that identity of the file
// of the install in the world; as it is when it has none.
std::string Identified(std::string line) {
    const bool identifies =
        line.rfind("kept\t", 0) == 0 || line.rfind("written\t", 0) == 0 || line.rfind("recorded\t", 0) == 0;
    const size_t at = line.find_last_of('\t');
    if (!identifies || at == std::string::npos || at + 1 == line.size() ||
        (line[at + 1] != '@' && line[at + 1] != '#'))
        return line;
    const bool ended = line.back() == '\n';
    const std::string name = line.substr(at + 2, line.size() - at - 2 - (ended ? 1 : 0));
    const std::string path = name == "install.ini" ? g_home + "/.config/Dorn/Vondrel/install.ini"
                                                   : g_home + "/Games/Vondrel/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return line;
    std::ifstream in(path, std::ios::binary);
    const std::string identity = line[at + 1] == '#'
                                     ? NumberIdentity(st)
                                     : ContentIdentity(std::string(std::istreambuf_iterator<char>(in),
                                                                   std::istreambuf_iterator<char>()));
    return line.substr(0, at + 1) + identity + (ended ? "\n" : "");
}

// Every path below the root, without following links, with what it is and holds.
std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> seen;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(g_root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        std::string& what = seen[path.string()];
        if (it->is_symlink()) {
            what = "link " + fs::read_symlink(path, ec).string();
        } else if (it->is_directory()) {
            what = "folder";
        } else {
            std::ifstream in(path, std::ios::binary);
            what =
                "file " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return seen;
}

// The journal as the tools find it: absolute paths of "folder" and "made" lines below the root.
std::string Confined(std::string_view input) {
    std::string text;
    for (size_t start = 0; start < input.size();) {
        size_t end = input.find('\n', start);
        end = end == std::string_view::npos ? input.size() : end + 1;
        std::string line(input.substr(start, end - start));
        for (const std::string step : {"folder\t", "made\t"}) {
            if (line.compare(0, step.size(), step) == 0 && line.size() > step.size() &&
                line[step.size()] == '/')
                line.insert(step.size(), g_root);
        }
        text += Identified(std::move(line));
        start = end;
    }
    return text;
}

// The folder the journal names, as its first step gives it; empty when it gives none.
std::string NamedFolder(const std::string& journal) {
    const size_t first = journal.find('\n');
    if (first == std::string::npos) return {};
    const size_t end = journal.find('\n', first + 1);
    if (end == std::string::npos) return {};
    const auto fields = DecodeLine(std::string_view(journal).substr(first + 1, end - first - 1));
    if (!fields || fields->size() < 2 || (*fields)[0] != "folder") return {};
    return fs::path((*fields)[1]).lexically_normal().string();
}

// Whether path is folder or below it.
bool Below(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    const std::string outer = folder.back() == '/' ? folder : folder + "/";
    return (path + "/").compare(0, outer.size(), outer) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (mkdtemp(g_scratch) == nullptr) std::abort();
    std::atexit(RemoveScratch);
    g_root = std::string(g_scratch) + "/root";
    g_home = g_root + "/home/u";
    fs::create_directories(g_root + "/cwd");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Far larger than any journal a run of a few thousand files writes.
    if (size > 64 * 1024) return 0;
    MakeWorld();
    const std::string room = g_home + "/.config/Dorn/Vondrel";
    const std::string journal = Confined(std::string_view(reinterpret_cast<const char*>(data), size));
    Write(room + "/setup.journal", journal);
    // What a run into the folder named could have made; nothing when it names the root, the home
    // folder or one that holds it, where no run goes.
    std::string folder = NamedFolder(journal);
    std::error_code ec;
    std::string real = folder.empty() ? std::string() : fs::canonical(folder, ec).string();
    if (Below(g_home, folder) || Below(g_home, real)) {
        folder.clear();
        real.clear();
    }
    const auto before = Snapshot();

    const std::clock_t start = std::clock();
    {
        // A relative path that slipped through would land in the scratch tree too.
        EnteredFolder inScratch(g_root + "/cwd");
        IniInstallStore store(g_home + "/.config");
        HeadlessDesktop desktop;
        const SystemDrives drives;
        InstallRoom::Opening opening =
            InstallRoom::Open(store.Folder(), store, Words(), g_home, desktop, drives);
        if (!opening.room) __builtin_trap();
        opening.room->SettleEarlierRun();
    }
    if (std::clock() - start > CLOCKS_PER_SEC) __builtin_trap();

    const auto after = Snapshot();
    const auto allowed = [&](const std::string& path) {
        return Below(path, g_home + "/.config/Dorn") || Below(path, folder) ||
               (!real.empty() && Below(path, real)) ||
               (!folder.empty() && Below(folder, path) && after.count(path) == 0);
    };
    for (const auto& [path, what] : before) {
        const auto now = after.find(path);
        if ((now == after.end() || now->second != what) && !allowed(path)) __builtin_trap();
    }
    for (const auto& [path, what] : after) {
        if (before.count(path) == 0 && !allowed(path)) __builtin_trap();
    }
    return 0;
}
