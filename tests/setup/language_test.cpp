/*
 * Tests how the setup tool reads the language list, stores the chosen language number, and guards
 * the stored file. Parse turns list text into name and number entries, which Shown gives back in
 * case-free name order. Find and IndexOfNumber look entries up in that list, and the selector maps
 * a chosen row back to a number through them. WriteLanguageFile, ReadLanguageFile and
 * StoredLanguage each handle the sixteen-byte file on their own, and the selector and installer
 * write it through the working folder or the install folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "foundation/exceptions.h"
#include "setup/language_choice.h"
#include "setup/language_file.h"
#include "setup/language_list.h"
#include "setup/language_selector.h"
#include "setup/setup_words.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/working_folder.h"

namespace {

using Pairs = std::vector<std::pair<std::string, int32_t>>;

// Flattens the list in its shown order, so each case checks both the entries and their sorting.
Pairs ShownPairs(const LanguageList& list) {
    Pairs pairs;
    for (const LanguageChoice& c : list.Shown()) pairs.emplace_back(c.name, c.number);
    return pairs;
}

// These are the exact files expected for numbers 1 and 2; they serve both as inputs and as the
// bytes a writer must leave.
const std::string kLanguageOne("\x53\x45\x4C\x43\x46\x47\x0E\x00\x00\x00\x00\x00\x01\x00\x00\x00", 16);
const std::string kLanguageTwo("\x53\x45\x4C\x43\x46\x47\x0E\x00\x00\x00\x00\x00\x02\x00\x00\x00", 16);

}  // namespace

// Each line is read with scanf-style %i rules, and the rest of the line is the name. The
// whitespace after the number stays in the name, so "1 English" gives " English". A line with no
// number takes the previous number, starting from 1. A number alone on a line only sets that
// previous number. Names longer than 99 characters are cut, and the rest of that line is dropped,
// as the "Next" case shows.
TEST(LanguageList, LinesAsPercentIReadsThem) {
    struct Case {
        const char* what;
        std::string text;
        Pairs shown;
    } cases[] = {
        {"blank kept, sorted", "1 English\n2 Deutsch\n", {{" Deutsch", 2}, {" English", 1}}},
        {"no final line end", "1 English\n2 Deutsch", {{" Deutsch", 2}, {" English", 1}}},
        {"carriage returns", "1 English\r\n2 Deutsch\r\n", {{" Deutsch", 2}, {" English", 1}}},
        {"first number absent", "English\n", {{"English", 1}}},
        {"absent keeps previous", "7 A\nB\n", {{" A", 7}, {"B", 7}}},
        {"hex octal sign", "0x10 Hex\n010 Oct\n-3 Neg\n", {{" Hex", 16}, {" Neg", -3}, {" Oct", 8}}},
        {"number runs into name", "5Five\n", {{"Five", 5}}},
        {"number alone, then a name", "3\nThree\n", {{"Three", 3}}},
        {"blank lines skipped", "\n\n1 A\n\n\n2 B\n\n", {{" A", 1}, {" B", 2}}},
        {"case-free order", "1 b\n2 A\n3 C\n", {{" A", 2}, {" b", 1}, {" C", 3}}},
        {"duplicates shown twice", "1 Same\n2 Same\n", {{" Same", 1}, {" Same", 2}}},
        {"huge number clamped", "99999999999 Big\n", {{" Big", INT32_MAX}}},
        {"long line cut to 99",
         "1" + std::string(300, 'x') + "\n2 Next\n",
         {{" Next", 2}, {std::string(99, 'x'), 1}}},
        {"empty file", "", {}},
    };
    // SCOPED_TRACE labels any failure with the case name, because all cases share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownPairs(LanguageList::Parse(c.text)), c.shown);
    }
}

// The shown order here is " Other"(3), " Same"(1), " Same"(2), so number 3 sits at index 0. Find
// returns the number from the file's first line with that name, not from the last one.
TEST(LanguageList, FindTakesTheFirstLineOfAName) {
    const LanguageList list = LanguageList::Parse("1 Same\n2 Same\n3 Other\n");
    EXPECT_EQ(list.Find(" Same"), 1);
    EXPECT_EQ(list.Find(" Other"), 3);
    EXPECT_EQ(list.Find("Missing"), std::nullopt);
    EXPECT_EQ(list.IndexOfNumber(3), 0u);
    EXPECT_EQ(list.IndexOfNumber(9), std::nullopt);
}

// The missing-file error is the list-missing text in the language the Words were built for, so
// each language is checked against its own raw text.
TEST(LanguageList, MissingFileIsTheBoxText) {
    TempDir dir;
    for (int32_t language : {kEnglish, kDeutsch}) {
        EXPECT_EQ(ErrorMessage([&] {
                      LanguageList::ReadFile((dir.Absolute() / "Language.lng").string(), Words(language));
                  }),
                  RawText(Text::LanguageListMissing, language));
    }
    // The English text is also pinned literally, because the selector test below expects this
    // exact message.
    EXPECT_EQ(std::string(RawText(Text::LanguageListMissing, kEnglish)),
              "Unable to open file \"Language.lng\"");
}

// A round trip writes 2, checks the bytes, then stores -1 to show that negative numbers survive.
// StoredLanguage returns nullopt for a damaged or absent file, where ReadLanguageFile would fall
// back or throw.
TEST(LanguageFile, WritesSixteenBytesAndReadsThemBack) {
    TempDir dir;
    const std::string path = (dir / "Language.LCFG").string();
    ASSERT_TRUE(WriteLanguageFile(path, 2));
    EXPECT_EQ(dir.Read("Language.LCFG"), kLanguageTwo);
    EXPECT_EQ(ReadLanguageFile(path.c_str(), 1), 2);
    ASSERT_TRUE(WriteLanguageFile(path, -1));
    EXPECT_EQ(ReadLanguageFile(path.c_str(), 1), -1);
    EXPECT_EQ(StoredLanguage(path), -1);
    dir.Write("Language.LCFG", "damaged");
    EXPECT_EQ(StoredLanguage(path), std::nullopt);
    EXPECT_EQ(StoredLanguage(path + "-absent"), std::nullopt);
}

// A missing file gives the fallback; a file that is there is read as one block, and a damaged one
// is an engine error naming it.
TEST(LanguageFile, MissingGivesTheFallbackDamagedAnError) {
    TempDir dir;
    // Only an absent file gives the fallback; each case below writes bytes that exist.
    EXPECT_EQ(ReadLanguageFile((dir / "absent").c_str(), 1), 1);
    struct Case {
        const char* what;
        std::string bytes;
        int32_t language;  // 0: an error
    } cases[] = {
        {"two", kLanguageTwo, 2},
        {"other tag, read as it is", std::string("SEHCFG\x0E\x00\x00\x00\x00\x00\x05\x00\x00\x00", 16), 5},
        {"not a block", "hello", 0},
        {"empty", "", 0},
        {"truncated", kLanguageTwo.substr(0, 10), 0},
        {"payload past the end", std::string("SELCFG\x0E\x00\xFF\xFF\x00\x00\x05\x00\x00\x00", 16), 0},
    };
    const std::string path = (dir / "Language.LCFG").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("Language.LCFG", c.bytes);
        if (c.language != 0) {
            EXPECT_EQ(ReadLanguageFile(path.c_str(), 1), c.language);
        } else {
            const std::string error = ErrorMessage([&] { ReadLanguageFile(path.c_str(), 1); });
            // The error only has to contain the path, so the wording of the message is left free.
            EXPECT_NE(error.find(path), std::string::npos) << error;
        }
    }
}

// choice is a row in the sorted shown list, and nullopt means the user cancelled. Status 1 with no
// file covers both a cancel and an empty list.
TEST(LanguageSelector, WritesTheChosenLanguageOrNothing) {
    struct Case {
        const char* what;
        std::optional<size_t> choice;
        std::string list;
        int status;
        std::string file;  // empty: untouched
    } cases[] = {
        {"Deutsch sorts first", 0, "1 English\n2 Deutsch\n", 0, kLanguageTwo},
        {"English", 1, "1 English\n2 Deutsch\n", 0, kLanguageOne},
        {"duplicate maps to the first", 1, "1 Same\n2 Same\n", 0, kLanguageOne},
        {"cancel", std::nullopt, "1 English\n2 Deutsch\n", 1, ""},
        {"empty list", 0, "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("Language.lng", c.list);
        // The selector reads Language.lng and writes Language.LCFG in the working folder, so the
        // case switches into dir for its run.
        WorkingFolder here(dir.Absolute());
        ScriptedSetupUi ui;
        ui.choice = c.choice;
        EXPECT_EQ(RunLanguageSelector(ui), c.status);
        EXPECT_EQ(std::filesystem::exists(dir.Absolute() / "Language.LCFG"), !c.file.empty());
        if (!c.file.empty()) {
            EXPECT_EQ(dir.Read("Language.LCFG"), c.file);
        }
    }
}

TEST(LanguageSelector, ErrorsLeaveTheOldFile) {
    TempDir dir;
    WorkingFolder here(dir.Absolute());
    ScriptedSetupUi missing;
    // With no list file, the selector reports the list-missing text, using the title|text form
    // that ScriptedSetupUi records.
    EXPECT_EQ(RunLanguageSelector(missing), 1);
    EXPECT_EQ(missing.errors, (std::vector<std::string>{"Error|Unable to open file \"Language.lng\""}));

    dir.Write("Language.lng", "1 English\n");
    std::filesystem::create_directory(dir.Absolute() / "Language.LCFG");  // cannot be replaced by a file
    ScriptedSetupUi blocked;
    EXPECT_EQ(RunLanguageSelector(blocked), 1);
    // The text the tool was given, then the file and the system's reason.
    EXPECT_EQ(blocked.errors,
              (std::vector<std::string>{"Error|Cannot open file for writting. \"" +
                                        (dir.Absolute() / "Language.LCFG").string() + "\": Is a directory"}));
    // The failed write leaves the directory in place rather than removing it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Absolute() / "Language.LCFG"));

    // A pipe (or a device) is neither kept aside nor written: the reason says what it is.
    std::filesystem::remove(dir.Absolute() / "Language.LCFG");
    // The FIFO sits where the file would go; the selector must neither open it for writing nor
    // move it aside.
    ASSERT_EQ(mkfifo((dir.Absolute() / "Language.LCFG").c_str(), 0644), 0);
    ScriptedSetupUi pipe;
    EXPECT_EQ(RunLanguageSelector(pipe), 1);
    EXPECT_EQ(pipe.errors, (std::vector<std::string>{"Error|Cannot open file for writting. \"" +
                                                     (dir.Absolute() / "Language.LCFG").string() +
                                                     "\": not a regular file"}));
    // The FIFO is still there after the error.
    EXPECT_TRUE(std::filesystem::is_fifo(dir.Absolute() / "Language.LCFG"));
}

namespace {

using LanguageWrite = SetupHome;

}  // namespace

// Tonvik and setup write "Language.LCFG" straight over one that is a language file as they write
// it; anything else there is the player's and is kept as "Language.LCFG.bad" first (".bad2" beside
// an earlier copy, which stays). A link in Tonvik's folder stays: its target is written, and kept
// beside itself. The uninstaller leaves the copies.
TEST_F(LanguageWrite, WhatIsNotALanguageFileIsKeptAsBadFirst) {
    const struct {
        const char* what;
        std::string bytes;
        bool kept;
        bool earlier = false;  // "Language.LCFG.bad" is there already
        bool link = false;     // a link into another folder (Tonvik's folder only)
    } cases[] = {
        {"a language file", kLanguageOne, false},
        {"bytes after its block", kLanguageOne + "more", true},
        {"a block of another kind", std::string("SEHCFG\x0E\x00\x00\x00\x00\x00\x01\x00\x00\x00", 16), true},
        {"no block", "no block here", true},
        {"no block, an earlier copy there", "no block here", true, true},
        {"a link to bytes after its block", kLanguageOne + "more", true, false, true},
    };
    ScriptedSetupUi first;
    // The first install creates the installed folder, which later setup cases write into and
    // Uninstall finally removes.
    ASSERT_EQ(Install(first), 0);
    // Every case is run once through the selector in Tonvik's folder and once through the
    // installer.
    for (const bool tonvik : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tonvik ? ", Tonvik" : ", setup"));
            // Link cases only apply to Tonvik's folder.
            if (c.link && !tonvik) continue;
            const TempDir gameFolder, dotfiles;
            const std::filesystem::path folder = tonvik ? gameFolder.Absolute() : installed;
            // For a link, the real file lives in dotfiles, so the written bytes and the kept copy
            // are expected beside the target, not the link.
            const std::filesystem::path file = (c.link ? dotfiles.Absolute() : folder) / "Language.LCFG";
            // The installed folder persists across iterations, so copies left by earlier cases are
            // cleared first.
            std::filesystem::remove(folder / "Language.LCFG.bad");
            std::filesystem::remove(folder / "Language.LCFG.bad2");
            std::ofstream(file, std::ios::binary) << c.bytes;
            if (c.link) std::filesystem::create_symlink(file, folder / "Language.LCFG");
            if (c.earlier) std::ofstream(folder / "Language.LCFG.bad") << "earlier";
            ScriptedSetupUi ui;
            if (tonvik) {
                std::ofstream(folder / "Language.lng") << "1 English\n2 Deutsch\n";
                const WorkingFolder here(folder);
                EXPECT_EQ(RunLanguageSelector(ui), 0);
            } else {
                EXPECT_EQ(Install(ui), 0);
            }
            // Both writers are expected to leave the bytes for number 2 in the real file.
            EXPECT_EQ(ReadFile(file), kLanguageTwo);
            EXPECT_EQ(std::filesystem::is_symlink(folder / "Language.LCFG"), c.link);
            // With an earlier copy already present, the new one goes to ".bad2"; otherwise it goes
            // to ".bad".
            const std::filesystem::path copy = file.string() + (c.earlier ? ".bad2" : ".bad");
            EXPECT_EQ(std::filesystem::exists(copy), c.kept);
            if (c.kept) {
                EXPECT_EQ(ReadFile(copy), c.bytes);
            }
            if (c.earlier) {
                EXPECT_EQ(ReadFile(folder / "Language.LCFG.bad"), "earlier");
            }
        }
    }
    // The copies are the player's, as the language file is: the uninstaller leaves them.
    ScriptedSetupUi remove;
    EXPECT_EQ(Uninstall(remove), 0);
    // The tree left after uninstalling holds the language file and the copies from the last setup
    // cases.
    EXPECT_EQ(Tree(installed),
              (std::vector<std::string>{"Language.LCFG", "Language.LCFG.bad", "Language.LCFG.bad2"}));
}
