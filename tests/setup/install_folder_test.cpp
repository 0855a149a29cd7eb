/*
 * Tests how the install folder code handles names and folders. It checks which entry names split
 * into path parts that stay inside the folder, and how install list text splits into lines. It
 * also checks which folders removal of listed names takes away. The last test fails chosen rmdir
 * calls through the disk call hook and must disarm it again.
 */
#include "setup/install_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "setup/entry_name.h"
#include "setup/install_list.h"
#include "tests/setup/disk_calls.h"
#include "tests/setup/setup_fixture.h"

TEST(EntryComponents, NamesThatStayInsideTheFolder) {
    using Parts = std::vector<std::string>;
    // Both separators split a name. Only a whole ".." part is refused, so "a..b" stays. Empty,
    // rooted, drive-lettered, doubled, trailing or "." parts and control characters give no parts.
    const std::pair<const char*, std::optional<Parts>> cases[] = {
        {"Vondrel", Parts{"Vondrel"}},
        {"Misc\\Sub\\File.dat", Parts{"Misc", "Sub", "File.dat"}},
        {"Misc/b.dat", Parts{"Misc", "b.dat"}},
        {"a..b", Parts{"a..b"}},
        {"", std::nullopt},
        {"..\\..\\x", std::nullopt},
        {"Misc\\..", std::nullopt},
        {"\\x", std::nullopt},
        {"/etc/x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"a\\\\b", std::nullopt},
        {"a\\", std::nullopt},
        {".\\a", std::nullopt},
        {"a\tb", std::nullopt},
        {"a\rb", std::nullopt},
    };
    for (const auto& [name, parts] : cases) EXPECT_EQ(EntryComponents(name), parts) << name;
}

TEST(InstallListLines, LinesReadWhole) {
    using Lines = std::vector<std::string>;
    // "\r\n" ends a line as "\n" does, and a last line without an end still counts. Empty text
    // gives no lines, but "\n\n" gives two empty ones.
    const std::pair<std::string, Lines> cases[] = {
        {"a\nb\\c\n", Lines{"a", "b\\c"}},
        {"a\r\nb", Lines{"a", "b"}},
        {"\n\n", Lines{"", ""}},
        {std::string(1000, 'x') + "\n", Lines{std::string(1000, 'x')}},
        {"", Lines{}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(InstallListLines(text), lines);
}

TEST(RemoveListedFolders, OnlyEmptiedParentsOfListedFilesGo) {
    TempDir dir;
    // Writing and then deleting a file leaves an empty folder chain for the listed name to clear.
    dir.Write("Misc/Sub/Deep/x", "");
    std::filesystem::remove(dir.Absolute() / "Misc/Sub/Deep/x");
    dir.Write("Keep/Sub/mine.txt", "mine");
    dir.Write("Unlisted/Empty/.keep", "");
    std::filesystem::remove(dir.Absolute() / "Unlisted/Empty/.keep");
    FolderHandle held(dir.Absolute().string() + "/");
    RemoveListedFolders(
        held, {"Misc\\Sub\\Deep\\gone.dat", "Keep\\Sub\\gone.dat", "Keep\\gone.dat", "..\\outside\\x"});
    // Keep/Sub still holds mine.txt, so it and Keep stay. Unlisted/Empty is empty but is no listed
    // name's parent. The "..\\outside" name is ignored.
    EXPECT_EQ(Tree(dir.Absolute()), (std::vector<std::string>{"Keep/", "Keep/Sub/", "Keep/Sub/mine.txt",
                                                              "Unlisted/", "Unlisted/Empty/"}));
}

// A folder that still holds a name is not empty, whatever the drive answers its removal (EEXIST,
// or EPERM as fusefat gives): it stays quietly. An empty one the drive refuses keeps the drive's
// reason, and is named. The install folder itself the same.
TEST(RemoveIfEmpty, AFolderThatHoldsANameIsNotEmptyWhateverTheDriveSays) {
    struct Disarmed {
        // Disarms the hook even when an assertion ends the test early, so later tests meet real
        // disk calls.
        ~Disarmed() { FailDiskCalls({}); }
    } disarmed;
    for (const int said : {EPERM, EEXIST}) {
        for (const bool holds : {true, false}) {
            SCOPED_TRACE(std::string(std::strerror(said)) + (holds ? ", holding a file" : ", empty"));
            TempDir dir;
            dir.Write(holds ? "Folder/mine.txt" : "Folder/x", "mine");
            if (!holds) std::filesystem::remove(dir.Absolute() / "Folder/x");
            FailDiskCalls([&](const SeenCall& call) {
                return call.call == DiskCall::Rmdir && call.path.ends_with("/Folder") ? said : 0;
            });
            FolderHandle held(dir.Absolute().string() + "/");
            const std::vector<Reached> stays = RemoveListedFolders(held, {"Folder\\gone.dat"});
            // A folder holding a file is not reported. An empty one the drive refused is reported
            // with the refused error code.
            EXPECT_EQ(stays.empty() ? 0 : stays[0].error, holds ? 0 : said);
            FolderHandle itself(dir.Absolute().string() + "/Folder/");
            const Reached removed = itself.RemoveIfEmpty({});
            EXPECT_EQ(removed.error, holds ? ENOTEMPTY : said);
            // Disarmed before the TempDir is destroyed, so its cleanup rmdir is not failed.
            FailDiskCalls({});
        }
    }
}
