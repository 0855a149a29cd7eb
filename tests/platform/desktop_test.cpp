#include "platform/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

DesktopEntry Entry(std::vector<std::string> command) {
    DesktopEntry entry;
    entry.fileName = "vondrel.desktop";
    entry.name = "Vondrel";
    entry.command = std::move(command);
    return entry;
}

}  // namespace

TEST(DesktopFileText, ExecWordsAreQuotedAndEscaped) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/g/Vondrel"}, "Exec=\"/g/Vondrel\"\n"},
        {{"xdg-open", "/my games/Read me.txt"}, "Exec=\"xdg-open\" \"/my games/Read me.txt\"\n"},
        {{"/g/$HOME`x`\"q\""}, "Exec=\"/g/\\\\$HOME\\\\`x\\\\`\\\\\"q\\\\\"\"\n"},
        {{"/g/back\\slash"}, "Exec=\"/g/back\\\\\\\\slash\"\n"},
        {{"xdg-open", "/g/100%f"}, "Exec=\"xdg-open\" \"/g/100%%f\"\n"},
    };
    for (const auto& [command, exec] : cases) {
        const std::string text = DesktopFileText(Entry(command));
        EXPECT_NE(text.find(exec), std::string::npos) << text;
    }
}

// A string value carries the format's escapes: a blank at either end (a reader would drop it) and
// the backslash; '%' and quotes are themselves there, as they are no Exec line.
TEST(DesktopFileText, StringValuesKeepTheirBlanksAndBackslashes) {
    DesktopEntry entry = Entry({"/g/Vondrel"});
    entry.name = " Vondrel ";
    entry.workingFolder = "/g/ x /";
    entry.icon = "/g/ 100% \"it's\"\\x /Vondrel.png";
    entry.tryExec = "/g/ 100% \\x /Vondrel";
    const std::string text = DesktopFileText(entry);
    for (const char* line :
         {"\nName=\\sVondrel\\s\n", "\nPath=/g/ x /\n", "\nIcon=/g/ 100% \"it's\"\\\\x /Vondrel.png\n",
          "\nTryExec=/g/ 100% \\\\x /Vondrel\n"})
        EXPECT_NE(text.find(line), std::string::npos) << text;
}

// A launcher that looks for the program as the Exec line spells it would miss a program whose name
// holds a '%' (the line doubles it): such an entry is not written, so that it is reported.
TEST(DesktopFileText, AProgramNamedWithAPercentMakesNoEntry) {
    EXPECT_EQ(DesktopFileText(Entry({"/g/100%/Vondrel"})), "");
    EXPECT_EQ(DesktopFileText(Entry({"/g/100%/Vondrel", "x"})), "");
    EXPECT_NE(DesktopFileText(Entry({"env", "/g/100%/Vondrel"})), "");
}

TEST(DesktopFileText, ControlCharactersMakeNoEntry) {
    EXPECT_EQ(DesktopFileText(Entry({"/g/a\nExec=evil"})), "");
    DesktopEntry name = Entry({"/g/Vondrel"});
    name.name = "Two\nLines";
    EXPECT_EQ(DesktopFileText(name), "");
    DesktopEntry icon = Entry({"/g/Vondrel"});
    icon.icon = "/g/a\tb/Vondrel.png";
    EXPECT_EQ(DesktopFileText(icon), "");
    DesktopEntry tryExec = Entry({"/g/Vondrel"});
    tryExec.tryExec = "/g/a\nb/Vondrel";
    EXPECT_EQ(DesktopFileText(tryExec), "");
    EXPECT_EQ(DesktopFileText(Entry({})), "");
}

TEST(XdgDesktop, AddsAndRemovesEntriesByFixedName) {
    TempDir dir;
    XdgDesktop desktop((dir.Absolute() / "applications").string());
    DesktopEntry entry = Entry({"/g/Vondrel"});
    entry.workingFolder = "/g";
    entry.comment = "Vondrel";
    entry.icon = "/g/Vondrel.png";
    ASSERT_TRUE(desktop.Add(entry));
    EXPECT_EQ(dir.Read("applications/vondrel.desktop"),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Vondrel\nComment=Vondrel\n"
              "Exec=\"/g/Vondrel\"\nPath=/g\nIcon=/g/Vondrel.png\nTerminal=false\nCategories=Game;\n");
    struct stat st {};
    stat((dir.Absolute() / "applications/vondrel.desktop").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    entry.fileName = "vondrel-second.desktop";
    ASSERT_TRUE(desktop.Add(entry));
    desktop.Remove("vondrel.desktop");
    EXPECT_FALSE(std::filesystem::exists(dir.Absolute() / "applications/vondrel.desktop"));
    // The folder, every program's, stays when its last entry goes.
    desktop.Remove("vondrel-second.desktop");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Absolute() / "applications"));

    for (const char* bad : {"../escape.desktop", "noext", ".desktop"}) {
        entry.fileName = bad;
        EXPECT_FALSE(desktop.Add(entry)) << bad;
    }
}

// A menu entry (or record) whose writer was killed left its temporary file: the next write or the
// removal of that entry takes it away, but never a file another running writer still writes.
TEST(XdgDesktop, TemporaryFilesOfKilledWritersGo) {
    TempDir dir;
    XdgDesktop desktop(dir.Absolute().string());
    // No process has so high a number; the parent of this one is alive.
    const std::string dead = "vondrel.desktop.tmp999999999",
                      alive = "vondrel.desktop.tmp" + std::to_string(getppid());
    for (const char* name :
         {"vondrel.desktop.tmp999999999", "other.desktop.tmp999999999", "vondrel.desktop.tmpx"})
        dir.Write(name, "left");
    dir.Write(alive, "being written");
    ASSERT_TRUE(desktop.Add(Entry({"/g/Vondrel"})));
    EXPECT_FALSE(std::filesystem::exists(dir.Absolute() / dead));
    EXPECT_TRUE(std::filesystem::exists(dir.Absolute() / alive));
    dir.Write(dead, "left again");
    EXPECT_TRUE(desktop.Remove("vondrel.desktop"));
    EXPECT_FALSE(std::filesystem::exists(dir.Absolute() / dead));
    EXPECT_TRUE(std::filesystem::exists(dir.Absolute() / "other.desktop.tmp999999999"));
    EXPECT_TRUE(std::filesystem::exists(dir.Absolute() / "vondrel.desktop.tmpx"));
}

// An entry names the install it belongs to by the folder it starts in: every folder an entry is
// written with reads back as it was (blanks at its ends, backslashes, '%'); Path= is read as the
// format has it (blanks around '=', escapes, only in the main group), and an entry that is not
// there or names no folder names none.
TEST(XdgDesktop, AnEntryNamesTheFolderItStartsIn) {
    TempDir dir;
    XdgDesktop desktop(dir.Absolute().string());
    for (const char* folder : {"/g", "/g/ x ", "/g/back\\slash\\s/100%", "/g/Spiele für \"alle\""}) {
        DesktopEntry entry = Entry({"env", "./Vondrel"});
        entry.workingFolder = folder;
        ASSERT_TRUE(desktop.Add(entry));
        EXPECT_EQ(desktop.WorkingFolder("vondrel.desktop"), std::optional<std::string>(folder));
    }
    const std::pair<const char*, std::optional<std::string>> texts[] = {
        {"[Desktop Entry]\nPath = /g/a\\sb\\\\c\\q\r\n", "/g/a b\\c\\q"},
        {"[Desktop Action x]\nPath=/elsewhere\n[Desktop Entry]\nName=x\nPath=/g\n", "/g"},
        {"[Desktop Entry]\nName=x\n[Desktop Action x]\nPath=/elsewhere\n", std::nullopt},
        {"[Desktop Entry]\nPath=\nPaths=/g\n", std::nullopt},
    };
    for (const auto& [text, folder] : texts) {
        dir.Write("vondrel.desktop", text);
        EXPECT_EQ(desktop.WorkingFolder("vondrel.desktop"), folder) << text;
    }
    EXPECT_EQ(desktop.WorkingFolder("vondrel-license.desktop"), std::nullopt);
    EXPECT_EQ(desktop.WorkingFolder("../vondrel.desktop"), std::nullopt);
}
