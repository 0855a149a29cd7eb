// The player's settings files and high scores when what stands at their names is not what the game
// wrote: a file the player cannot read, a folder, a pipe, a link into another folder, a block with
// more after it, an empty file. Each is read as start-up reads it and written as the options, the
// input settings and the end of a game write it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "foundation/fw.h"
#include "screens/high_scores.h"
#include "screens/input_settings.h"
#include "screens/screen_options.h"
#include "shell/input_device.h"
#include "shell/key_mappings.h"
#include "tests/support/child_exit.h"
#include "tests/support/working_folder.h"
#include "tools/content/block_writer.h"
#include "tools/content/startup_archive.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;

std::vector<uint32_t> Keys(uint32_t first) {
    std::vector<uint32_t> keys(8, 'K');
    keys[0] = first;
    return keys;
}

// One of the player's files: its own whole bytes, and what the game takes from them and from the
// game's own copy (the archive's; no table for the high scores).
struct PlayersFileCase {
    const char* name;
    std::string bytes;
    uint32_t players;
    uint32_t games;
};

const PlayersFileCase kScreen{"Screen.SCRS",
                              SEBlock("SCRC", "", LeU16(2) + LeU16(16) + LeU16(800) + LeU16(600)), 800, 640};
const PlayersFileCase kSound{"Sound.SNDS", SEBlock("SNDS", "", LeU16(0) + LeU16(3) + std::string(20, '\0')),
                             3, 1};
const PlayersFileCase kLanguage{"Language.LCFG", SEBlock("LCFG", "", LeU32(7)), 7, 1};
const PlayersFileCase kKeys{"Keys.INPD", InputDeviceFile(Keys('1'), true) + InputDeviceFile(Keys('2')), '1',
                            'a'};
const PlayersFileCase kScores{"HighScores.HISC", SEBlock("HISC", "A\0Title\0Ann\0"s + LeU32(5), LeU32(1)), 1,
                              0};

enum class Stands { kNoReading, kRootsOwn, kLink, kMoreAfter, kEmpty };

// Start-up's read of every file from the game folder holding the archive "main.FD".
struct StartedGame {
    StartedGame() {
        reader.Open(String("main.FD"));
        archive = std::make_unique<FD::File>(&reader, 0, 10);
        ScreenSettings() = ScreenSettingsBlock();
        SoundSettings() = SoundSettingsBlock();
        LanguageSettings() = LanguageBlock();
        ReadConfiguration(*archive, [this](FD::File& from) { keys = ReadKeyMappings(from); });
        scores.Load();
    }
    // The game's write of file (none for the language, which the game never writes), as the options,
    // the input settings or the end of a game make it; what the game took from file.
    uint32_t Write(const PlayersFileCase& file) {
        const std::string name = file.name;
        if (name == kScreen.name || name == kSound.name) {
            WriteSettingsFile(String(name.c_str()), name == kScreen.name
                                                        ? static_cast<const DataBlock&>(ScreenSettings())
                                                        : SoundSettings());
            return name == kScreen.name ? ScreenSettings().Width() : LoadU16(SoundSettings().Header() + 12);
        }
        if (name == kKeys.name) {
            // The input settings read the file again before they write it.
            keys = ReadKeyMappings(*archive);
            WriteKeysFile({keys[0].get(), keys[1].get()});
            return keys[0]->Actions().Code(0);
        }
        if (name == kLanguage.name) return LanguageSettings().Language();
        const auto taken = static_cast<uint32_t>(scores.Tables().size());
        auto table = std::make_unique<HighScoreTable>();
        table->key = String("New");
        scores.Add(std::move(table));
        scores.Save();
        return taken;
    }

    FileBlockReader reader;
    std::unique_ptr<FD::File> archive;
    std::vector<std::unique_ptr<InputDevice>> keys;
    HighScoreManager scores{nullptr};
};

// The game's archive, holding two mappings of its own unless bare.
std::string Archive(bool bare = false) {
    StartupArchiveOptions options{.omit = {"Keys.INPD"}};
    if (!bare) options.extra = {{"Keys.INPD", InputDeviceFile(Keys('a'), true) + InputDeviceFile(Keys('b'))}};
    return StartupArchive(options);
}

// Runs play as a player who is not root where asked and this runs as root (who reads every file):
// in a process of its own as "nobody", given the game folder (but for a file left root's). Whether
// play passed; an engine error it threw, a write told to the player, fails it.
bool AsPlayer(bool ordinary, const std::function<uint32_t()>& play, uint32_t expected, const char* rootsOwn) {
    const auto passes = [&] {
        try {
            return play() == expected;
        } catch (const DExep& error) {
            ADD_FAILURE() << error.message.Text();
            return false;
        }
    };
    if (!ordinary || geteuid() != 0) return passes();
    for (const auto& entry : fs::recursive_directory_iterator("."))
        lchown(entry.path().c_str(), 65534, 65534);
    if (chown(".", 65534, 65534) != 0 || (rootsOwn != nullptr && chown(rootsOwn, 0, 0) != 0)) return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0 && passes() ? 0 : 1);
    return WaitForChild(child, std::chrono::seconds(30)) == 0;
}

ino_t Inode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A file of the player's that cannot be read or used does not keep the game from starting: it is
// warned of with the reason, and the game takes its own copy (the tables, the mappings before
// damage), else its built-in keys; the file is kept whole as "<name>.bad" by the write that comes
// (the log names the copy) and the new file is one the player can read and write. A link into
// another folder is read silently and stays a link, its target written.
TEST(PlayersFiles, WhatStandsAtTheNameIsWarnedOfKeptAndWrittenAgain) {
    // Every file with every kind of thing at its name, but where the game did right before: the
    // language, never written, behind a link, and empty files of the settings and the keys.
    const std::vector<const PlayersFileCase*> all{&kScreen, &kSound, &kLanguage, &kKeys, &kScores};
    const struct {
        Stands stands;
        std::vector<const PlayersFileCase*> files;
        const char* why;       // the warning's end; "" for none
        bool archived = true;  // whether the archive holds "Keys.INPD", which then stands in
    } kinds[] = {
        {Stands::kNoReading, all, "Permission denied"},
        {Stands::kRootsOwn, all, "Permission denied"},
        {Stands::kLink, {&kScreen, &kSound, &kKeys, &kScores}, ""},
        {Stands::kMoreAfter, {&kScreen, &kSound, &kLanguage}, "5 bytes after its block"},
        {Stands::kMoreAfter, {&kKeys, &kScores}, "Signature not found"},
        {Stands::kEmpty, {&kScores}, "it holds no table"},
        // With no mappings in the archive the built-in ones stand in.
        {Stands::kNoReading, {&kKeys}, "Permission denied", false},
    };
    const uint32_t builtIn = BuiltInKeyMapping(0)->Actions().Code(0);
    for (const auto& kind : kinds) {
        for (const PlayersFileCase* file : kind.files) {
            const std::string name = file->name;
            SCOPED_TRACE(name + ", kind " + std::to_string(static_cast<int>(kind.stands)));
            if (kind.stands == Stands::kRootsOwn && geteuid() != 0) continue;
            const TempDir dotfiles;
            const WorkingFolder game;
            game.Dir().Write("main.FD", Archive(!kind.archived));
            const bool unread = kind.stands == Stands::kNoReading || kind.stands == Stands::kRootsOwn;
            const std::string target =
                kind.stands == Stands::kLink ? (dotfiles.Absolute() / name).string() : name;
            const std::string bytes = kind.stands == Stands::kEmpty
                                          ? ""
                                          : file->bytes + (kind.stands == Stands::kMoreAfter ? "more." : "");
            game.Dir().Write(target, bytes);
            if (kind.stands == Stands::kLink) fs::create_symlink(target, name);
            if (unread) chmod(name.c_str(), kind.stands == Stands::kRootsOwn ? 0600 : 0);
            const ino_t before = Inode(target);

            const bool written = file != &kLanguage;
            const bool takesPlayers = kind.stands == Stands::kLink || (kind.stands == Stands::kMoreAfter &&
                                                                       (file == &kKeys || file == &kScores));
            const uint32_t games = kind.archived ? file->games : builtIn;
            EXPECT_TRUE(AsPlayer(
                unread, [&] { return StartedGame().Write(*file); }, takesPlayers ? file->players : games,
                kind.stands == Stands::kRootsOwn ? file->name : nullptr));
            const std::string log = game.Log();
            const size_t warned =
                log.find("\"" + name + (unread ? "\" cannot be read; " : "\" is damaged; "));
            EXPECT_EQ(warned == std::string::npos, kind.why[0] == '\0') << log;
            EXPECT_TRUE(kind.why[0] == '\0' ||
                        log.find(std::string(": ") + kind.why, warned) != std::string::npos)
                << log;
            if (!written) continue;
            struct stat st;
            ASSERT_EQ(lstat(name.c_str(), &st), 0);
            EXPECT_EQ(S_ISLNK(st.st_mode), kind.stands == Stands::kLink);
            EXPECT_NE(Inode(target), before);
            // The new file is one the player (as whom the write was made) can read and write.
            EXPECT_EQ(st.st_mode & (S_IRUSR | S_IWUSR), S_IRUSR | S_IWUSR);
            const std::string kept = target + ".bad";
            EXPECT_EQ(fs::exists(kept), kind.stands != Stands::kLink);
            if (kind.stands == Stands::kLink) continue;
            EXPECT_NE(log.find("\"" + name + "\" is kept as \"" + name + ".bad\""), std::string::npos) << log;
            EXPECT_EQ(game.Dir().Read(kept), bytes);
        }
    }
}

namespace {

const std::string kForeign = "not the game's";

// Puts at name what is of kind (0 for nothing) there, or, where link, the target of a link there:
// in the folder elsewhere, or "/dev/null" for a device where the test is not root (as root the
// device is one of its own, never the system's). A folder holds a file. The path of what a write
// replaces.
std::string Stand(bool link, mode_t kind, const std::string& name, const fs::path& elsewhere) {
    const bool nulls = kind == S_IFCHR && geteuid() != 0;
    const std::string target = nulls ? "/dev/null" : link ? (elsewhere / "target").string() : name;
    if (kind == S_IFREG) std::ofstream(target) << kForeign;
    if (kind == S_IFDIR && fs::create_directory(target)) std::ofstream(target + "/inside") << "held";
    if ((kind == S_IFIFO || kind == S_IFCHR) && !nulls) {
        EXPECT_EQ(mknod(target.c_str(), kind | 0644, makedev(1, 3)), 0);
    }
    if (kind == S_IFSOCK) {
        sockaddr_un address{AF_UNIX, {}};
        target.copy(address.sun_path, sizeof address.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // Its name stays when its descriptor goes.
        EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    if (link) fs::create_symlink(target, name);
    return target;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each name in the folder of path that begins with path's own, with its kind (and a folder's files).
std::string Beside(const std::string& path) {
    const fs::path at = fs::absolute(path);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(at.parent_path())) {
        if (entry.path().filename().string().rfind(at.filename().string(), 0) != 0) continue;
        std::string named = entry.path().filename().string() + ":" +
                            std::to_string(static_cast<int>(entry.symlink_status().type()));
        if (entry.is_directory() && !entry.is_symlink())
            for (const auto& inside : fs::directory_iterator(entry.path()))
                named += " " + Bytes(inside.path());
        names.insert(named);
    }
    std::string listed;
    for (const std::string& named : names) listed += named + "; ";
    return listed;
}

}  // namespace

// The game renames, keeps aside or replaces only regular files. Where a file, nothing or a link to
// either stands at a settings name, the game writes there (through the link, at its target), keeping
// a damaged file as "<file>.bad" beside itself. Where a folder (with a file in it), a pipe, a socket
// or a device stands at the name or at the end of a link there, found at start-up or put there
// after it, it is warned of once, naming the file and what it is, and each of two writes refuses
// it: nothing is renamed or made beside the name or the link's target, and what stands there still
// holds what it held. "Language.LCFG", which the game never writes, is only warned of at start-up.
TEST(PlayersFiles, OnlyRegularFilesAreRenamedKeptOrReplaced) {
    const struct {
        bool link;
        mode_t kind;
        const char* named;  // as the warning names it
        bool afterStart = false;
    } cases[] = {
        {false, 0, ""},
        {false, S_IFREG, ""},
        {true, 0, ""},
        {true, S_IFREG, ""},
        {true, S_IFDIR, "a folder"},
        {true, S_IFDIR, "a folder", true},
        {true, S_IFIFO, "a pipe"},
        {true, S_IFSOCK, "a socket"},
        {true, S_IFCHR, "a device"},
        {true, S_IFCHR, "a device", true},
        {false, S_IFDIR, "a folder"},
        {false, S_IFIFO, "a pipe"},
    };
    for (const auto& c : cases) {
        for (const PlayersFileCase* file : {&kScreen, &kSound, &kKeys, &kScores, &kLanguage}) {
            const std::string name = file->name;
            SCOPED_TRACE(name + (c.link ? " linked to " : " at ") + std::to_string(c.kind) +
                         (c.afterStart ? " after" : ""));
            const TempDir elsewhere;
            const WorkingFolder game;
            game.Dir().Write("main.FD", Archive());
            std::string target = c.afterStart ? "" : Stand(c.link, c.kind, name, elsewhere.Absolute());
            StartedGame started;
            if (c.afterStart) target = Stand(c.link, c.kind, name, elsewhere.Absolute());
            const std::string names = Beside(name), targets = Beside(target);

            const bool writes = file != &kLanguage, written = c.kind == 0 || c.kind == S_IFREG;
            for (int ok = 0; ok < 2 && writes; ++ok) {
                try {
                    started.Write(*file);
                    EXPECT_TRUE(written);
                } catch (const FileWriteError& error) {
                    EXPECT_TRUE(error.notAFile && !written) << error.message.Text();
                    LogWriteFailure(error);
                }
            }
            // A file is written (a damaged one kept first); anything else stands as it was, alone.
            EXPECT_EQ(fs::is_regular_file(target) && Bytes(target) != kForeign, writes && written);
            EXPECT_EQ(Bytes(target + ".bad") == kForeign, writes && c.kind == S_IFREG);
            if (!written) {
                EXPECT_EQ(Beside(name) + Beside(target), names + targets);
            }

            // The warning: once, at the read, or at the first write of what came after it (the input
            // settings read the keys again before they write them).
            const std::string log = game.Log();
            const bool atWrite = c.afterStart && file != &kKeys;
            const bool warned = !written && (!c.afterStart || writes);
            size_t lines = 0;
            for (size_t at = log.find("] : \"" + name + "\""); at != std::string::npos;
                 at = log.find("] : \"" + name + "\"", at + 1))
                ++lines;
            EXPECT_EQ(lines, warned ? 1u : c.kind == S_IFREG ? 1u + writes : 0u) << log;
            if (!warned) continue;
            const std::string what = c.link
                                         ? "it is a link to " + std::string(c.named) + " (\"" + target + "\")"
                                         : "it is " + std::string(c.named);
            EXPECT_NE(log.find(atWrite  ? "\" is not written and is left as it is: "
                               : writes ? ", it is left as it is and not written when "
                                        : "\" cannot be read; the default settings are used: "),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find(": " + what + "\n"), std::string::npos) << log;
        }
    }
}

// Warnings of damaged files give a block's position as its byte offset in decimal: a block missing
// after two whole mappings or a table, a block cut short, and one whose prefix overruns what the
// reader looks ahead.
TEST(PlayersFiles, DamagePositionsAreByteOffsetsInDecimal) {
    const std::string mapping = InputDeviceFile(Keys('1'), true);
    BlockWriter overrun;
    overrun.tag = "INPD";
    overrun.prefix = 119;
    const std::string table = std::to_string(kScores.bytes.size());
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {kKeys.name, kKeys.bytes + "more.", "Signature not found at position 148 in \"Keys.INPD\""},
        {kKeys.name, mapping + mapping.substr(0, 12), "Damaged block in \"Keys.INPD\" at position 74: "},
        {kKeys.name, mapping + overrun.SC(), "FR::Buffer is too small at position 74 in \"Keys.INPD\""},
        {kScores.name, kScores.bytes + "more.",
         "Signature not found at position " + table + " in \"HighScores.HISC\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const WorkingFolder game;
        game.Dir().Write("main.FD", Archive());
        game.Dir().Write(c.name, c.bytes);
        const StartedGame started;
        EXPECT_NE(game.Log().find("is damaged; "), std::string::npos) << game.Log();
        EXPECT_NE(game.Log().find(c.reason), std::string::npos) << game.Log();
    }
}
