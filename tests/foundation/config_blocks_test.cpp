/*
 * Tests reading configuration blocks out of an archive written into a temporary folder. They cover
 * choosing the hot-key block by language, a short screen header keeping earlier fields, and
 * start-up reading every settings file into the shared settings blocks. They also cover damaged or
 * unusable loose settings falling back to the archive's copy or the built-in defaults with a
 * logged warning and a kept ".bad" copy, a file found nowhere being fatal, and the version block
 * and log prefix. Archive builds the FD file with FdWriter and opens it with a search mode. Tests
 * that read configuration reset the global settings blocks first, because the reads fill them.
 */
#include "foundation/config_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/damaged_file.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "foundation/log_writer.h"
#include "foundation/version_block.h"
#include "tests/support/temp_dir.h"
#include "tests/support/working_folder.h"
#include "tools/content/block_writer.h"
#include "tools/content/fd_writer.h"

namespace {

// Members are destroyed in reverse order, so archive goes before the reader it points at, and the
// reader before the folder holding main.FD.
struct Archive {
    // searchMode 2: entries only; 0: loose files first.
    explicit Archive(std::vector<FdEntry> entries, uint32_t searchMode = 2) {
        FdWriter writer;
        writer.Group(std::move(entries));
        reader.Open(String(dir.Write("main.FD", writer.Build()).c_str()));
        // The search mode passes straight through; the damaged-file tests use 0 so a loose file in
        // the working folder is read before the archive's entry.
        archive = std::make_unique<FD::File>(&reader, searchMode, 10);
    }
    TempDir dir;
    FileBlockReader reader;
    std::unique_ptr<FD::File> archive;
};

std::string HotKeyBlock(uint32_t language, const std::string& payload) {
    // The language goes into the block header as a little-endian 32-bit word, the field
    // ReadHotKeys compares against the wanted language.
    return SEBlock("HCFG", payload, LeU32(language));
}

// Language number and payload of the hot-key block chosen from blocks for the given language.
std::pair<uint32_t, std::string> Choose(const std::vector<uint32_t>& languages, uint32_t language) {
    std::string file;
    // Each payload is "keys" followed by its language, so the returned payload shows which block
    // won, e.g. language 2 gives "keys2".
    for (uint32_t l : languages) file += HotKeyBlock(l, "keys" + std::to_string(l));
    Archive a({{"HotKeys.HCFG", file}});
    LanguageBlock hotKeys("HCFG");
    ReadHotKeys(*a.archive, hotKeys, language);
    return {hotKeys.Language(),
            std::string(reinterpret_cast<const char*>(hotKeys.Payload()), hotKeys.PayloadSize())};
}

// With {1, 2, 3} and language 5 nothing matches, so the language-1 block is kept as the fallback;
// with {3, 1} and language 3 the match wins even though a language-1 block follows it.
TEST(ConfigBlocks, HotKeysOfTheLanguageWin) {
    EXPECT_EQ(Choose({1, 2, 3}, 2), std::make_pair(2u, std::string("keys2")));
    EXPECT_EQ(Choose({1, 2, 3}, 5), std::make_pair(1u, std::string("keys1")));
    EXPECT_EQ(Choose({3, 1}, 3), std::make_pair(3u, std::string("keys3")));
    // A later block of the language replaces the language-1 block.
    EXPECT_EQ(Choose({1, 4, 3}, 3), std::make_pair(3u, std::string("keys3")));
    // Nothing matching leaves the block as constructed.
    EXPECT_EQ(Choose({4, 5}, 2), std::make_pair(0u, std::string()));
}

TEST(ConfigBlocks, ScreenSettingsKeepFieldsMissingFromAShortHeader) {
    // The full header holds four 16-bit words (flags 3, 16 bits, 640, 480); the short one holds
    // only flags 1 and 8 bits.
    std::string full = SEBlock("SCRC", "", LeU16(3) + LeU16(16) + LeU16(640) + LeU16(480));
    std::string shortHeader = SEBlock("SCRC", "", LeU16(1) + LeU16(8));
    Archive a({{"Screen.SCRS", full, true}, {"Short.SCRS", shortHeader}});
    ScreenSettingsBlock screen;
    // The lower-case name still finds "Screen.SCRS".
    ReadConfigBlock(*a.archive, String("screen.scrs"), screen);
    EXPECT_EQ(screen.Flags(), 3);
    EXPECT_EQ(screen.BitsPerPixel(), 16);
    EXPECT_EQ(screen.Width(), 640);
    EXPECT_EQ(screen.Height(), 480);
    // The second read into the same block overwrites only the two words the short header has, so
    // width and height stay 640 x 480 from the first read.
    ReadConfigBlock(*a.archive, String("Short.SCRS"), screen);
    EXPECT_EQ(screen.Flags(), 1);
    EXPECT_EQ(screen.BitsPerPixel(), 8);
    EXPECT_EQ(screen.Width(), 640);
    EXPECT_EQ(screen.Height(), 480);
}

std::vector<FdEntry> SettingsEntries() {
    // Major 1, minor 10, build 2 and letter 'a' are the words ReadConfigurationInStartupOrder
    // expects back from DataVersion.
    std::string version = SEBlock("VERS", "", LeU16(1) + LeU16(10) + LeU16(2) + LeU16('a'));
    // Eight payload bytes and a header word of 2, matching the PayloadSize 8 and Count 2 expected
    // later.
    std::string colours =
        SEBlock("COL", std::string(8, '\x7f'), std::string(1, '\0') + LeU16(2) + std::string(1, '\0'));
    return {{"PakVersion.VERS", version},
            {"Misc\\Default.col", colours},
            {"Keys.INPD", SEBlock("INPD", "", std::string(8, '\0'))},
            {"Screen.SCRS", SEBlock("SCRC", "", LeU16(0) + LeU16(16) + LeU16(800) + LeU16(600))},
            {"Language.LCFG", SEBlock("LCFG", "", LeU32(2))},
            {"HotKeys.HCFG", HotKeyBlock(1, "a") + HotKeyBlock(2, "b")},
            {"Sound.SNDS", SEBlock("SNDS", "", LeU16(0) + LeU16(1) + std::string(20, '\0'))}};
}

// Start-up's settings, "Keys.INPD" read as one block into keys.
void ReadConfiguration(FD::File& archive, DataBlock& keys) {
    // Forwards to the library's ReadConfiguration, giving it the step that reads the keys file
    // into the caller's block.
    ReadConfiguration(archive,
                      [&keys](FD::File& file) { ReadConfigBlock(file, String(kKeysFileName), keys); });
}

std::string HeaderOf(const DataBlock& block) {
    // Raw header bytes, so a block read from a file can be compared byte for byte with the stored
    // block or the defaults.
    return std::string(reinterpret_cast<const char*>(block.Header()), block.HeaderSize());
}

}  // namespace

TEST(ConfigBlocks, ReadConfigurationInStartupOrder) {
    Archive a(SettingsEntries());
    DataBlock keys(18, false);
    ReadConfiguration(*a.archive, keys);
    VersionWords v = DataVersion().Words();
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 10);
    EXPECT_EQ(v.build, 2);
    EXPECT_EQ(v.letter, 'a');
    EXPECT_EQ(DefaultColours().Count(), 2u);
    EXPECT_EQ(DefaultColours().PayloadSize(), 8u);
    EXPECT_TRUE(keys.HasTag("INPD"));
    EXPECT_EQ(ScreenSettings().Width(), 800);
    EXPECT_EQ(LanguageSettings().Language(), 2u);
    EXPECT_EQ(HotKeys().Language(), 2u);
    EXPECT_TRUE(SoundSettings().SoundOn());
    EXPECT_TRUE(SoundSettings().HasTag("SNDS"));
}

// The game's own settings files, damaged (empty, or cut short as a full disk leaves them), start the
// game with the default settings (the archive's copy, else the built-in ones) and a warning naming
// the file; the file is kept whole beside it before the settings are next written, and only once.
// One that is not there at all, loose or in the archive, is still an error.
TEST(ConfigBlocks, DamagedSettingsFilesGiveTheDefaultsAndAreKeptBeforeTheyAreWritten) {
    const std::string screen = SEBlock("SCRC", "", LeU16(0) + LeU16(16) + LeU16(800) + LeU16(600));
    const std::string sound = SEBlock("SNDS", "", LeU16(0) + LeU16(3) + LeU16(4) + std::string(18, '\0'));
    const std::vector<FdEntry> entries = SettingsEntries();
    // Returns the stored bytes of an entry that SettingsEntries holds, for comparing against what
    // was read.
    const auto inArchive = [&](const char* file) {
        return std::find_if(entries.begin(), entries.end(), [&](const FdEntry& e) { return e.name == file; })
            ->data;
    };
    const struct {
        const char* file;
        std::string bytes;
        bool archiveHasIt;
    } cases[] = {
        {"Screen.SCRS", "", true},
        {"Screen.SCRS", screen.substr(0, screen.size() / 2), true},
        {"Screen.SCRS", "", false},
        {"Sound.SNDS", "", true},
        {"Sound.SNDS", sound.substr(0, sound.size() - 1), true},
        {"Sound.SNDS", sound.substr(0, sound.size() - 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.bytes.size()) + " bytes" +
                     (c.archiveHasIt ? "" : ", none in the archive"));
        // A fresh working folder per case, so neither the loose file nor its ".bad" copy nor the
        // log carries into the next case.
        WorkingFolder game;
        game.Dir().Write(c.file, c.bytes);
        std::vector<FdEntry> held = entries;
        // Without the archive's entry the only fallback left is the built-in defaults.
        if (!c.archiveHasIt)
            held.erase(
                std::find_if(held.begin(), held.end(), [&](const FdEntry& e) { return e.name == c.file; }));
        Archive a(held, 0);
        DataBlock keys(18, false);
        // Reset so a value left by an earlier case or test cannot satisfy the expectation by
        // chance.
        ScreenSettings() = ScreenSettingsBlock();
        SoundSettings() = SoundSettingsBlock();
        ASSERT_NO_THROW(ReadConfiguration(*a.archive, keys));
        const bool screenDamaged = std::string(c.file) == "Screen.SCRS";
        const DataBlock& damaged =
            screenDamaged ? static_cast<const DataBlock&>(ScreenSettings()) : SoundSettings();
        const std::string builtIn = screenDamaged ? HeaderOf(ScreenSettingsBlock::Defaults())
                                                  : HeaderOf(SoundSettingsBlock::Defaults());
        const std::string archived = inArchive(c.file);
        // The expectation takes the header as the HeaderSize bytes that start two bytes into the
        // stored block.
        EXPECT_EQ(HeaderOf(damaged), c.archiveHasIt ? archived.substr(2, damaged.HeaderSize()) : builtIn);
        EXPECT_NE(game.Log().find("\"" + std::string(c.file) +
                                  "\" is damaged; the default settings are used, the file is kept as \"" +
                                  c.file + ".bad\" when the settings are next written: "),
                  std::string::npos)
            << game.Log();
        // The first keep copies the damaged bytes beside the file as ".bad".
        KeepDamagedFile(c.file);
        EXPECT_EQ(game.Dir().Read(std::string(c.file) + ".bad"), c.bytes);
        game.Dir().Write(std::string(c.file) + ".bad", "kept before");
        // A ".bad" already there is left as it is: the second keep does not overwrite "kept
        // before".
        KeepDamagedFile(c.file);
        EXPECT_EQ(game.Dir().Read(std::string(c.file) + ".bad"), "kept before");
    }
    WorkingFolder game;
    std::vector<FdEntry> held = entries;
    // Entry 3 of SettingsEntries is "Screen.SCRS"; with no loose copy either, the read has nothing
    // to fall back on and throws.
    held.erase(held.begin() + 3);
    Archive a(held, 0);
    DataBlock keys(18, false);
    EXPECT_THROW(ReadConfiguration(*a.archive, keys), FatalExep);
}

// A settings file of the player's that the game cannot use, whole or not, starts the game with the
// archive's copy, else the built-in settings, and a warning naming the file and why; one it can use
// is taken as it is, silently. "Language.LCFG", which the game never writes, is not kept.
TEST(ConfigBlocks, PlayersSettingsTheGameCannotUseGiveTheArchivesCopy) {
    // Flags are fixed at 2; only depth, size and tag vary per case.
    const auto screen = [](uint16_t bits, uint16_t width, uint16_t height, const char* tag = "SCRC") {
        return SEBlock(tag, "", LeU16(2) + LeU16(bits) + LeU16(width) + LeU16(height));
    };
    const auto sound = [](const char* tag) {
        return SEBlock(tag, "", LeU16(0) + LeU16(3) + LeU16(4) + std::string(18, '\0'));
    };
    const std::string language7 = SEBlock("LCFG", "", LeU32(7));
    // A copy of "HighScores.HISC": one table of one score.
    const std::string highScores =
        SEBlock("HISC", std::string("Arcade\0Arcade game\0Ann\0", 23) + LeU32(500), LeU32(1));
    // Where the expected header comes from: the loose file as written, the archive's entry, or the
    // built-in defaults.
    enum Used { kLoose, kArchived, kBuiltIn };
    const struct {
        const char* file;
        std::string bytes;
        Used used;
        const char* why;  // the end of the warning
        bool archiveHasIt = true;
    } cases[] = {
        {"Screen.SCRS", screen(16, 640, 480), kLoose, ""},
        {"Screen.SCRS", screen(8, 1, 1), kLoose, ""},
        {"Screen.SCRS", screen(16, 8192, 8192), kLoose, ""},
        {"Screen.SCRS", screen(7, 640, 480), kArchived,
         "no screen mode the game shows: 640 x 480 at 7 bits per pixel"},
        {"Screen.SCRS", screen(9, 640, 480), kArchived, "640 x 480 at 9 bits per pixel"},
        {"Screen.SCRS", screen(15, 640, 480), kArchived, "640 x 480 at 15 bits per pixel"},
        {"Screen.SCRS", screen(17, 640, 480), kArchived, "640 x 480 at 17 bits per pixel"},
        {"Screen.SCRS", screen(32, 640, 480), kArchived, "640 x 480 at 32 bits per pixel"},
        {"Screen.SCRS", screen(16, 0, 0), kArchived, "0 x 0 at 16 bits per pixel"},
        {"Screen.SCRS", screen(16, 0, 480), kArchived, "0 x 480 at 16 bits per pixel"},
        {"Screen.SCRS", screen(16, 640, 0), kArchived, "640 x 0 at 16 bits per pixel"},
        {"Screen.SCRS", screen(16, 8193, 480), kArchived, "8193 x 480 at 16 bits per pixel"},
        {"Screen.SCRS", screen(16, 640, 8193), kArchived, "640 x 8193 at 16 bits per pixel"},
        {"Screen.SCRS", screen(16, 640, 480, "SNDS"), kArchived, "a block \"SNDS\", not \"SCRC\""},
        {"Screen.SCRS", screen(32, 640, 480), kBuiltIn, "at 32 bits per pixel", false},
        {"Language.LCFG", language7, kLoose, ""},
        {"Language.LCFG", "", kArchived, "Signature not found at position 0 in \"Language.LCFG\""},
        {"Language.LCFG", language7.substr(0, 8), kArchived, "truncated header"},
        {"Language.LCFG", "\x01\x02\xfe junk of no block \x7f", kArchived, "Signature not found"},
        {"Language.LCFG", SEBlock("HCFG", "", LeU32(7)), kArchived, "a block \"HCFG\", not \"LCFG\""},
        {"Language.LCFG", "", kBuiltIn, "Signature not found", false},
        {"Sound.SNDS", sound("SNDS"), kLoose, ""},
        {"Sound.SNDS", sound("ABCD"), kArchived, "a block \"ABCD\", not \"SNDS\""},
        {"Sound.SNDS", sound("SCRC"), kArchived, "a block \"SCRC\", not \"SNDS\""},
        {"Sound.SNDS", highScores, kArchived, "a block \"HISC\", not \"SNDS\""},
        {"Sound.SNDS", highScores, kBuiltIn, "a block \"HISC\", not \"SNDS\"", false},
    };
    const std::vector<FdEntry> entries = SettingsEntries();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " \"" + c.why + "\"" +
                     (c.archiveHasIt ? "" : ", none in the archive"));
        WorkingFolder game;
        game.Dir().Write(c.file, c.bytes);
        std::vector<FdEntry> held = entries;
        // The archive entry is looked up before it may be erased, so archived holds its bytes in
        // every case.
        const auto entry =
            std::find_if(held.begin(), held.end(), [&](const FdEntry& e) { return e.name == c.file; });
        const std::string archived = entry->data;
        if (!c.archiveHasIt) held.erase(entry);
        Archive a(held, 0);
        DataBlock keys(18, false);
        ScreenSettings() = ScreenSettingsBlock();
        SoundSettings() = SoundSettingsBlock();
        LanguageSettings() = LanguageBlock();
        ASSERT_NO_THROW(ReadConfiguration(*a.archive, keys));

        const std::string file = c.file;
        const bool isLanguage = file == "Language.LCFG";
        const DataBlock& block = file == "Screen.SCRS" ? static_cast<const DataBlock&>(ScreenSettings())
                                 : isLanguage          ? static_cast<const DataBlock&>(LanguageSettings())
                                                       : SoundSettings();
        const std::string builtIn = file == "Screen.SCRS" ? HeaderOf(ScreenSettingsBlock::Defaults())
                                    : isLanguage          ? HeaderOf(LanguageBlock::Defaults())
                                                          : HeaderOf(SoundSettingsBlock::Defaults());
        // A loose file taken as it is shows its own header from two bytes in, the same offset used
        // for the archive's copy.
        const std::string used = c.used == kLoose      ? c.bytes.substr(2, block.HeaderSize())
                                 : c.used == kArchived ? archived.substr(2, block.HeaderSize())
                                                       : builtIn;
        EXPECT_EQ(HeaderOf(block), used);
        // A usable loose file is taken silently: the log stays empty and nothing is kept.
        if (c.used == kLoose) {
            EXPECT_EQ(game.Log(), "");
            continue;
        }
        // The language warning has no ".bad" clause, since that file is never written and so never
        // kept.
        const std::string warning =
            "\"" + file + "\" is damaged; the default settings are used" +
            (isLanguage ? std::string(": ")
                        : ", the file is kept as \"" + file + ".bad\" when the settings are next written: ");
        const size_t at = game.Log().find(warning);
        ASSERT_NE(at, std::string::npos) << game.Log();
        // The reason is searched for only after the warning's start, so it must belong to that
        // warning.
        EXPECT_NE(game.Log().find(c.why, at), std::string::npos) << game.Log();
        KeepDamagedFile(c.file);
        // KeepDamagedFile makes a ".bad" copy for screen and sound files only.
        EXPECT_EQ(std::filesystem::exists(game.Dir().Absolute() / (file + ".bad")), !isLanguage);
        if (!isLanguage) {
            EXPECT_EQ(game.Dir().Read(file + ".bad"), c.bytes);
        }
    }
}

TEST(ConfigBlocks, MissingFileIsTheArchivesError) {
    // The default search mode reads archive entries only, and the archive holds no "Screen.SCRS".
    Archive a(std::vector<FdEntry>{{"Other", "x"}});
    ScreenSettingsBlock screen;
    EXPECT_THROW(ReadConfigBlock(*a.archive, String("Screen.SCRS"), screen), FatalExep);
}

TEST(VersionBlock, FreshAndPrinted) {
    VersionBlock block;
    EXPECT_TRUE(block.HasTag("VERS"));
    // A fresh version block carries its 18-byte header and no payload.
    EXPECT_EQ(block.HeaderSize(), 18u);
    EXPECT_EQ(block.PayloadSize(), 0u);

    TempDir dir;
    // Both versions are shared, so they are saved here and put back after the log check.
    VersionWords saved = ProgramVersion().Words();
    ProgramVersion().SetWords({1, 11, 0, 'b'});
    VersionWords data = DataVersion().Words();
    DataVersion().SetWords({1, 10, 2, 'a'});
    std::string file = (dir / "vondrel.log").string();
    WriteLog(file.c_str(), "text");
    // The prefix prints program then data version with the build as two digits: build 0 gives
    // "1.11.00b", build 2 gives "1.10.02a".
    EXPECT_NE(dir.Read("vondrel.log").find("> [v 1.11.00b/1.10.02a] : text\n"), std::string::npos);
    ProgramVersion().SetWords(saved);
    DataVersion().SetWords(data);
}
