// The player's settings files and high scores when what stands at their names is not what the game
// wrote: a file the player cannot read, a folder, a pipe, a link into another folder, a block with
// more after it, an empty file. Each is read as start-up reads it and written as the options, the
// input settings and the end of a game write it.
#include <fcntl.h>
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
#include "foundation/players_file.h"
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

// Start-up's read of every file, then the game's write of file (none for the language, which the
// game never writes); what the game took from file.
uint32_t ReadAndWrite(const PlayersFileCase& file) {
    StartupArchiveOptions options{.omit = {"Keys.INPD"}};
    options.extra = {{"Keys.INPD", InputDeviceFile(Keys('a'), true) + InputDeviceFile(Keys('b'))}};
    FdWriter writer;
    writer.Group(StartupArchiveEntries(options));
    std::FILE* out = std::fopen("main.FD", "wb");
    const std::string archiveBytes = writer.Build();
    std::fwrite(archiveBytes.data(), 1, archiveBytes.size(), out);
    std::fclose(out);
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
    if (name == kScreen.name) {
        WriteSettingsFile(String(file.name), ScreenSettings());
        return ScreenSettings().Width();
    }
    if (name == kSound.name) {
        WriteSettingsFile(String(file.name), SoundSettings());
        return LoadU16(SoundSettings().Header() + 12);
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
// in a process of its own as "nobody", given the game folder. Whether play passed (an error it
// threw, a write told to the player, fails it).
bool AsPlayer(bool ordinary, const std::function<bool()>& given, const char* rootsOwn = nullptr) {
    const auto play = [&given] {
        try {
            return given();
        } catch (const DExep& error) {
            ADD_FAILURE() << error.message.Text();
            return false;
        }
    };
    if (!ordinary || geteuid() != 0) return play();
    for (const auto& entry : fs::recursive_directory_iterator("."))
        EXPECT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(chown(".", 65534, 65534), 0);
    if (rootsOwn != nullptr) {
        EXPECT_EQ(chown(rootsOwn, 0, 0), 0);
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0 && play() ? 0 : 1);
    return WaitForChild(child, std::chrono::seconds(30)) == 0;
}

ino_t Inode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Whatever stands at the name of a file of the player's, the game starts: what cannot be read is
// warned of with the reason, what is damaged too, and the game takes its own copy (the tables, the
// mappings before damage); the file is kept whole as "<name>.bad" by the write that comes (the log
// names the copy) and the new file is one the player can read and write. A link into another folder
// is read silently and stays a link, its target written.
TEST(PlayersFiles, WhatStandsAtTheNameIsWarnedOfKeptAndWrittenAgain) {
    const struct {
        const PlayersFileCase& file;
        Stands stands;
        const char* warning;  // "" for none
    } cases[] = {
        {kScreen, Stands::kNoReading,
         "cannot be read; the default settings are used, the file is kept as "
         "\"Screen.SCRS.bad\" when the settings are next written: Permission denied"},
        {kSound, Stands::kNoReading,
         "cannot be read; the default settings are used, the file is kept as "
         "\"Sound.SNDS.bad\" when the settings are next written: Permission denied"},
        {kLanguage, Stands::kNoReading, "cannot be read; the default settings are used: Permission denied"},
        {kKeys, Stands::kNoReading,
         "cannot be read; the default keys stand in for what cannot be used, the file "
         "is kept as \"Keys.INPD.bad\" when the keys are next written: Permission denied"},
        {kScores, Stands::kNoReading,
         "cannot be read; no table is shown, the file is kept as "
         "\"HighScores.HISC.bad\" when the scores are next saved: Permission denied"},
        {kScreen, Stands::kRootsOwn, "cannot be read; the default settings are used, the file is kept as "},
        {kKeys, Stands::kRootsOwn, "cannot be read; the default keys stand in"},
        {kScores, Stands::kRootsOwn, "cannot be read; no table is shown"},
        {kScreen, Stands::kFolder,
         "cannot be read; the default settings are used, the file is kept as "
         "\"Screen.SCRS.bad\" when the settings are next written: it is a folder"},
        {kLanguage, Stands::kFolder, "cannot be read; the default settings are used: it is a folder"},
        {kKeys, Stands::kFolder,
         "cannot be read; the default keys stand in for what cannot be used, the file "
         "is kept as \"Keys.INPD.bad\" when the keys are next written: it is a folder"},
        {kScores, Stands::kFolder,
         "cannot be read; no table is shown, the file is kept as "
         "\"HighScores.HISC.bad\" when the scores are next saved: it is a folder"},
        {kSound, Stands::kPipe, ": it is a pipe"},
        {kLanguage, Stands::kPipe, ": it is a pipe"},
        {kKeys, Stands::kPipe, ": it is a pipe"},
        {kScores, Stands::kPipe, ": it is a pipe"},
        {kScreen, Stands::kLink, ""},
        {kSound, Stands::kLink, ""},
        {kKeys, Stands::kLink, ""},
        {kScores, Stands::kLink, ""},
        {kScreen, Stands::kMoreAfter,
         "is damaged; the default settings are used, the file is kept as "
         "\"Screen.SCRS.bad\" when the settings are next written: 5 bytes after its block"},
        {kSound, Stands::kMoreAfter,
         "is damaged; the default settings are used, the file is kept as "
         "\"Sound.SNDS.bad\" when the settings are next written: 5 bytes after its block"},
        {kLanguage, Stands::kMoreAfter, "is damaged; the default settings are used: 5 bytes after its block"},
        {kKeys, Stands::kMoreAfter, "is damaged; "},
        {kScores, Stands::kMoreAfter, "is damaged; the 1 table(s) before the damage were kept"},
        {kScores, Stands::kEmpty,
         "is damaged; the 0 table(s) before the damage were kept, the file is kept as "
         "\"HighScores.HISC.bad\" when the scores are next saved: it holds no table"},
    };
    for (const auto& c : cases) {
        const std::string name = c.file.name;
        SCOPED_TRACE(name + ", kind " + std::to_string(static_cast<int>(c.stands)));
        if (c.stands == Stands::kRootsOwn && geteuid() != 0) continue;
        const TempDir dotfiles;
        const WorkingFolder game;
        const bool written = c.file.name != kLanguage.name;
        std::string bytes = c.stands == Stands::kEmpty ? "" : c.file.bytes;
        if (c.stands == Stands::kMoreAfter) bytes += "more.";
        if (c.stands == Stands::kFolder) fs::create_directory(name);
        if (c.stands == Stands::kPipe) {
            ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
        }
        if (c.stands == Stands::kLink) fs::create_symlink(dotfiles.Absolute() / name, name);
        const std::string target = c.stands == Stands::kLink ? (dotfiles.Absolute() / name).string() : name;
        if (c.stands != Stands::kFolder && c.stands != Stands::kPipe) game.Dir().Write(target, bytes);
        if (c.stands == Stands::kNoReading) fs::permissions(name, fs::perms::none);
        if (c.stands == Stands::kRootsOwn)
            fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);

        const ino_t before = Inode(target);
        const bool unread = c.stands == Stands::kNoReading || c.stands == Stands::kRootsOwn;
        const bool takesPlayers = c.stands == Stands::kLink || (c.stands == Stands::kMoreAfter &&
                                                                (name == kKeys.name || name == kScores.name));
        const uint32_t expected = takesPlayers ? c.file.players : c.file.games;
        EXPECT_TRUE(AsPlayer(
            unread,
            [&] {
                return ReadAndWrite(c.file) == expected &&
                       (!written || (access(name.c_str(), R_OK | W_OK) == 0 &&
                                     ReadPlayersFile(c.file.name).state == PlayersFile::State::kRead));
            },
            c.stands == Stands::kRootsOwn ? c.file.name : nullptr));

        const std::string log = game.Log();
        if (c.warning[0] == '\0') {
            EXPECT_EQ(log.find("\"" + name + "\""), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find(c.warning, log.find("\"" + name + "\" ")), std::string::npos) << log;
        }
        if (!written) continue;
        struct stat st;
        ASSERT_EQ(lstat(name.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.stands == Stands::kLink);
        EXPECT_NE(Inode(target), before);
        const std::string kept = target + ".bad";
        EXPECT_EQ(fs::exists(kept), c.stands != Stands::kLink);
        if (c.stands == Stands::kLink) continue;
        EXPECT_NE(log.find("\"" + name + "\" is kept as \"" + name + ".bad\""), std::string::npos) << log;
        if (c.stands == Stands::kFolder) {
            EXPECT_TRUE(fs::is_directory(kept));
        } else if (c.stands == Stands::kPipe) {
            EXPECT_TRUE(fs::is_fifo(kept));
        } else {
            EXPECT_EQ(game.Dir().Read(kept), bytes);
        }
    }
}
