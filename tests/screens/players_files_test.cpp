// The player's settings files and high scores when what stands at their names is not what the game
// wrote: a file the player cannot read, a folder, a pipe, a link into another folder, a block with
// more after it, an empty file. Each is read as start-up reads it and written as the options, the
// input settings and the end of a game write it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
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

enum class Stands { kNoReading, kRootsOwn, kFolder, kPipe, kLink, kMoreAfter, kEmpty };

// Start-up's read of every file from the game folder holding the archive, then the game's write of
// file (none for the language, which the game never writes); what the game took from file.
uint32_t ReadAndWrite(const PlayersFileCase& file) {
    FileBlockReader reader;
    reader.Open(String("main.FD"));
    FD::File archive(&reader, 0, 10);
    ScreenSettings() = ScreenSettingsBlock();
    SoundSettings() = SoundSettingsBlock();
    LanguageSettings() = LanguageBlock();
    std::vector<std::unique_ptr<InputDevice>> keys;
    ReadConfiguration(archive, [&keys](FD::File& from) { keys = ReadKeyMappings(from); });
    HighScoreManager scores(nullptr);
    scores.Load();
    const std::string name = file.name;
    if (name == kScreen.name || name == kSound.name) {
        WriteSettingsFile(String(kScreen.name), ScreenSettings());
        WriteSettingsFile(String(kSound.name), SoundSettings());
        return name == kScreen.name ? ScreenSettings().Width() : LoadU16(SoundSettings().Header() + 12);
    }
    if (name == kKeys.name) {
        // The input settings read the file again before they write it.
        keys = ReadKeyMappings(archive);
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

// Whatever stands at the name of a file of the player's, the game starts: what cannot be read is
// warned of with the reason, what is damaged too, and the game takes its own copy (the tables, the
// mappings before damage), else its built-in keys; the file is kept whole as "<name>.bad" by the
// write that comes (the log names the copy) and the new file is one the player can read and write.
// A link into another folder is read silently and stays a link, its target written.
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
        {Stands::kFolder, all, "it is a folder"},
        {Stands::kPipe, all, "it is a pipe"},
        {Stands::kLink, {&kScreen, &kSound, &kKeys, &kScores}, ""},
        {Stands::kMoreAfter, {&kScreen, &kSound, &kLanguage}, "5 bytes after its block"},
        {Stands::kMoreAfter, {&kKeys, &kScores}, "Signature not found"},
        {Stands::kEmpty, {&kScores}, "it holds no table"},
        // With no mappings in the archive the built-in ones stand in.
        {Stands::kFolder, {&kKeys}, "it is a folder", false},
        {Stands::kPipe, {&kKeys}, "it is a pipe", false},
    };
    const StartupArchiveOptions bare{.omit = {"Keys.INPD"}};
    StartupArchiveOptions archived = bare;
    archived.extra = {{"Keys.INPD", InputDeviceFile(Keys('a'), true) + InputDeviceFile(Keys('b'))}};
    const uint32_t builtIn = BuiltInKeyMapping(0)->Actions().Code(0);
    for (const auto& kind : kinds) {
        for (const PlayersFileCase* file : kind.files) {
            const std::string name = file->name;
            SCOPED_TRACE(name + ", kind " + std::to_string(static_cast<int>(kind.stands)));
            if (kind.stands == Stands::kRootsOwn && geteuid() != 0) continue;
            const TempDir dotfiles;
            const WorkingFolder game;
            game.Dir().Write("main.FD", StartupArchive(kind.archived ? archived : bare));
            const bool unread = kind.stands == Stands::kNoReading || kind.stands == Stands::kRootsOwn;
            const std::string target =
                kind.stands == Stands::kLink ? (dotfiles.Absolute() / name).string() : name;
            const std::string bytes = kind.stands == Stands::kEmpty
                                          ? ""
                                          : file->bytes + (kind.stands == Stands::kMoreAfter ? "more." : "");
            if (kind.stands == Stands::kFolder) fs::create_directory(name);
            if (kind.stands == Stands::kPipe) mkfifo(name.c_str(), 0644);
            if (kind.stands != Stands::kFolder && kind.stands != Stands::kPipe)
                game.Dir().Write(target, bytes);
            if (kind.stands == Stands::kLink) fs::create_symlink(target, name);
            if (unread) chmod(name.c_str(), kind.stands == Stands::kRootsOwn ? 0600 : 0);
            const ino_t before = Inode(target);

            const bool written = file != &kLanguage;
            const bool takesPlayers = kind.stands == Stands::kLink || (kind.stands == Stands::kMoreAfter &&
                                                                       (file == &kKeys || file == &kScores));
            const uint32_t games = kind.archived ? file->games : builtIn;
            EXPECT_TRUE(AsPlayer(
                unread, [&] { return ReadAndWrite(*file); }, takesPlayers ? file->players : games,
                kind.stands == Stands::kRootsOwn ? file->name : nullptr));
            const std::string log = game.Log();
            const bool cannotRead = unread || kind.stands == Stands::kFolder || kind.stands == Stands::kPipe;
            const size_t warned =
                log.find("\"" + name + (cannotRead ? "\" cannot be read; " : "\" is damaged; "));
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
            EXPECT_TRUE(kind.stands == Stands::kFolder ? fs::is_directory(kept)
                        : kind.stands == Stands::kPipe ? fs::is_fifo(kept)
                                                       : game.Dir().Read(kept) == bytes);
        }
    }
}
