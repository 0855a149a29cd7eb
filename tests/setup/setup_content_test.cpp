#include "tools/setup_content.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/fd_file.h"
#include "platform/code_page.h"
#include "script/message_manager.h"
#include "setup/language_choice.h"
#include "setup/language_list.h"
#include "setup/menu_entries.h"
#include "setup/setup_texts.h"
#include "tests/setup/glib_entry/glib_entry.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/error_message.h"
#include "tools/content/demo_content.h"
#include "tools/content/demo_pictures.h"
#include "tools/content/png_writer.h"
#include "tools/release_folder.h"

namespace {

using Texts = std::map<uint32_t, std::string>;
using Files = std::map<std::string, std::string>;

// Every text of a message file in one language, read as the tools read it.
Texts MessagesOf(const std::string& file, int32_t language) {
    TempDir dir;
    FdWriter writer;
    writer.Group({{"file.mes", file}});
    const auto path = dir.Write("texts.fd", writer.Build());
    FileBlockReader reader;
    reader.Open(path.c_str());
    FD::File archive(&reader, 0, 10);
    LanguageBlock block;
    block.SetLanguage(static_cast<uint32_t>(language));
    MessageManager messages(nullptr, &archive, &block);
    MessageTable* table = messages.LoadFile("file.mes");
    Texts texts;
    for (uint32_t i = 0; i < table->End(); ++i) {
        if (const String* text = table->Get(i)) texts[i] = std::string(text->View());
    }
    return texts;
}

// Every entry of an archive file (a path relative to the working folder), read as setup reads it.
Files ArchiveFiles(const std::filesystem::path& path) {
    FileBlockReader reader;
    reader.Open(path.c_str());
    FD::File archive(&reader, 2, 10);
    std::map<std::string, std::string> files;
    for (uint32_t i = 0; i < archive.EntryCount(); ++i) {
        EntryBlockReader entry(&archive);
        entry.Open(archive.EntryAt(i).name);
        std::string& bytes = files[archive.EntryAt(i).name];
        char block[4096];
        for (uint32_t n = entry.Read(block, sizeof block); n != 0; n = entry.Read(block, sizeof block))
            bytes.append(block, n);
    }
    return files;
}

bool IsAscii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

TEST(SetupContent, EveryMessageOfTheToolsInBothLanguages) {
    struct Case {
        std::string text;
        std::vector<uint32_t> numbers;
        std::vector<uint32_t> sameInBoth;  // the game's name and file names
    } cases[] = {
        {SetupMessagesText(),
         {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
          15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29},
         {7, 22, 27}},
        {UninstallMessagesText(), {1, 5, 7, 8, 9, 10, 22, 28, 29, 30, 31, 32, 34}, {7}},
    };
    for (const Case& c : cases) {
        const Texts english = MessagesOf(c.text, kEnglish);
        const Texts deutsch = MessagesOf(c.text, kDeutsch);
        for (uint32_t number : c.numbers) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(english.count(number) && deutsch.count(number));
            EXPECT_TRUE(!english.at(number).empty() && IsAscii(english.at(number)));
            const bool same = std::count(c.sameInBoth.begin(), c.sameInBoth.end(), number) != 0;
            EXPECT_EQ(english.at(number) == deutsch.at(number), same) << english.at(number);
            // Umlauts in the game's code page, Windows-1252, never as UTF-8 (whose lead byte is 0xC3).
            EXPECT_EQ(deutsch.at(number).find('\xC3'), std::string::npos);
        }
    }
    const Texts setup = MessagesOf(SetupMessagesText(), kDeutsch);
    EXPECT_NE(setup.at(13).find("vollst\xE4ndiger"), std::string::npos);
    EXPECT_EQ(setup.at(12).back(), ' ');  // the folder's path follows directly
    // The uninstaller names the menu entries as the installer did.
    const Texts uninstall = MessagesOf(UninstallMessagesText(), kDeutsch);
    for (const auto& [inSetup, inUninstall] : {std::pair{7, 7}, {8, 8}, {9, 9}, {29, 32}, {19, 34}})
        EXPECT_EQ(setup.at(inSetup), uninstall.at(inUninstall));
    const LanguageList list = LanguageList::Parse(LanguageListText());
    EXPECT_EQ(list.Find(" English"), kEnglish);
    EXPECT_EQ(list.Find(" Deutsch"), kDeutsch);
}

TEST(ReleaseFolder, HoldsEveryFileSetupAndUninstallNeed) {
    TempDir dir;
    const auto program = [](const std::string& name) { return "\177ELF " + name; };
    for (const char* name : {"setup", "uninstall", "Tonvik", "Vondrel"})
        dir.Write(std::string("programs/") + name, program(name));
    WriteReleaseFolder((dir.Absolute() / "release").string(), (dir.Absolute() / "programs").string());
    Files beside;
    for (const char* name : {"setup", "Language.lng", kLicenseFile})
        beside[name] = dir.Read(std::string("release/") + name);
    const Files data = ArchiveFiles(dir / "release/data.fd");
    dir.Write("main.fd", data.count("main.fd") ? data.at("main.fd") : "");
    const Files game = ArchiveFiles(dir / "main.fd");

    struct Case {
        const Files& where;
        std::string name;
        std::string bytes;  // empty: any
    };
    std::vector<Case> cases = {
        // Beside "data.fd": what setup reads before it opens the archive.
        {beside, "setup", program("setup")},
        {beside, "Language.lng", LanguageListText()},
        {beside, kLicenseFile, LicenseText()},
        // The programs under the names extraction makes executable and the menu entries start.
        {data, "Vondrel", program("Vondrel")},
        {data, "Tonvik", program("Tonvik")},
        {data, "uninstall", program("uninstall")},
        {data, "setup.mes", SetupMessagesText()},
        {data, "Language.lng", LanguageListText()},
        {data, "main.fd", ""},
        {game, "uninstall.mes", UninstallMessagesText()},
    };
    // The documents the menu entries open, in both languages, and the icon they show.
    for (int32_t language : {kEnglish, kDeutsch}) {
        for (uint32_t document : {20u, 21u, 27u})
            cases.push_back({data, MessagesOf(SetupMessagesText(), language).at(document), ""});
    }
    cases.push_back({data, kGameIconFile, GameIconPng()});
    for (const FdEntry& file : DemoLooseFiles()) cases.push_back({data, file.name, file.data});
    for (const FdEntry& entry : DemoArchiveEntries()) cases.push_back({game, entry.name, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.where.count(c.name));
        EXPECT_FALSE(c.where.at(c.name).empty());
        if (!c.bytes.empty()) {
            EXPECT_EQ(c.where.at(c.name), c.bytes);
        }
    }
    // The documents a text editor opens from the menu are UTF-8, the licence's umlauts too; the
    // licence setup shows beside the archive is in the game's code page, in which setup reads it.
    for (int32_t language : {kEnglish, kDeutsch}) {
        for (uint32_t document : {20u, 21u, 27u}) {
            const std::string name = MessagesOf(SetupMessagesText(), language).at(document);
            EXPECT_TRUE(IsUtf8(data.at(name))) << name;
        }
    }
    EXPECT_NE(data.at(kLicenseFile).find("eine Ausgabe enth\xC3\xA4lt dann"), std::string::npos);
    EXPECT_NE(data.at("LiesMich.txt").find("k\xC3\xA4mpfen"), std::string::npos);
    EXPECT_NE(beside.at(kLicenseFile).find("eine Ausgabe enth\xE4lt dann"), std::string::npos);
    EXPECT_EQ(CodePageConverter().ToUtf8(beside.at(kLicenseFile)), data.at(kLicenseFile));
    EXPECT_NE(std::filesystem::status(dir.Absolute() / "release/setup").permissions() &
                  std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);

    std::filesystem::remove(dir.Absolute() / "programs/Tonvik");
    EXPECT_EQ(ErrorMessage([&] {
                  WriteReleaseFolder((dir.Absolute() / "again").string(),
                                     (dir.Absolute() / "programs").string());
              }),
              "Cannot read " + (dir.Absolute() / "programs/Tonvik").string());
}

// The desktop's image loader reads a PNG back pixel for pixel, transparency too, in one stored
// block of data or across several (64 x 255 fill one exactly; a row more needs a second). The game's
// icon is the ship on a see-through square.
TEST(PngFile, TheDesktopsLoaderReadsItBackAsDrawn) {
    for (const auto& [width, height] : {std::pair{1u, 1u}, {64u, 255u}, {64u, 256u}, {300u, 250u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        RgbaImage image{width, height, {}};
        for (uint32_t i = 0; i < width * height; ++i)
            image.pixels.push_back(i * 2654435761u | (i % 3 == 0 ? 0 : 0xFF));
        const std::optional<LoadedPicture> loaded = LoadPicture(PngFile(image));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->width, static_cast<int>(width));
        EXPECT_EQ(loaded->height, static_cast<int>(height));
        EXPECT_TRUE(loaded->pixels == image.pixels);
    }
    EXPECT_EQ(ErrorMessage([] { PngFile({2, 2, {1, 2, 3}}); }), "A 2x2 picture of 3 pixels is no PNG");

    const std::optional<LoadedPicture> icon = LoadPicture(GameIconPng());
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 64);
    ASSERT_EQ(icon->height, 64);
    const auto alpha = [&](int x, int y) { return icon->pixels[static_cast<size_t>(y * 64 + x)] & 0xFF; };
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) EXPECT_EQ(alpha(x, y), 0u);
    EXPECT_EQ(alpha(32, 32), 0xFFu);  // the hull
    EXPECT_EQ(alpha(8, 50), 0xFFu);   // a wing
}
