/*
 * Tests the setup program's terminal side: the text of its progress bar, the parsing of
 * command-line flags, the prompts TerminalUi asks and how setup finds its data folder. Each test
 * feeds fixed input through string streams and compares the exact text written or the values
 * returned. A TerminalUi is built from parsed options plus input, output and error streams, so it
 * answers either from typed lines or, once the options say yes, from the options alone. The
 * data-folder test sets the working folder for each case and checks where EnterDataFolder leaves
 * it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "setup/command_line.h"
#include "setup/data_folder.h"
#include "setup/terminal_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/working_folder.h"

TEST(ProgressLine, TenCellsAndThePercent) {
    // Ten cells, one '#' per full ten percent: 9 fills none and 50 fills five; -5 is drawn as 0
    // and 250 as 100.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "[          ] 0%"},     {9, "[          ] 9%"},  {50, "[#####     ] 50%"},
        {100, "[##########] 100%"}, {-5, "[          ] 0%"}, {250, "[##########] 100%"},
    };
    for (const auto& [percent, line] : cases) EXPECT_EQ(ProgressLine(percent), line) << percent;
}

// Each entry gets a line of its own. On a terminal it stands where the bar stood, and the bar is
// drawn again below it; a file or a pipe gets plain lines, the bar's only when its percent changed.
TEST(ProgressLine, EachEntryIsNamedOnItsOwnLineAboveTheBar) {
    // Fifteen is the length of "[          ] 0%" (1 + 10 + 4), the bar a terminal erases before
    // the next name is written where it stood.
    const std::string cleared = "\r" + std::string(15, ' ') + "\r";
    const std::pair<bool, std::string> cases[] = {
        {true,
         "Extracting Misc\\Long.dat\n\r[          ] 0%" + cleared +
             "Extracting a\n\r[##        ] 25%\r[##        ] 25%\r[#####     ] 50%\r[##########] 100%\n"},
        {false,
         "Extracting Misc\\Long.dat\n[          ] 0%\nExtracting a\n[##        ] 25%\n[#####     ] 50%\n"
         "[##########] 100%\n"},
    };
    for (const auto& [terminal, shown] : cases) {
        std::istringstream input;
        std::ostringstream output, errors;
        // The last argument picks the terminal case: there a repeated 25% is drawn again, but a
        // file gets it only once.
        TerminalUi ui({}, input, output, errors, -1, -1, terminal);
        ui.ShowProgress(0, "Misc\\Long.dat");
        ui.ShowProgress(25, "a");
        ui.ShowProgress(25, "");
        ui.ShowProgress(50, "");
        ui.ShowProgress(100, "");
        ui.EndProgress();
        EXPECT_EQ(output.str(), shown) << terminal;
    }
}

TEST(SetupOptions, FlagsAndTheirErrors) {
    const std::vector<std::string> all = {"lang", "dir", "accept-license", "yes"};
    // The second argument lists the flags allowed; a real flag missing from it is reported as
    // unknown, as "--dir" is below.
    auto ok = ParseSetupOptions({"--lang", "2", "--dir", "/opt/g", "--accept-license", "--yes"}, all);
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.language, 2);
    EXPECT_EQ(ok.options.folder, "/opt/g");
    EXPECT_TRUE(ok.options.acceptLicense);
    EXPECT_TRUE(ok.options.yes);
    EXPECT_TRUE(ParseSetupOptions({"--help"}, {}).options.help);
    EXPECT_TRUE(ParseSetupOptions({"-h"}, {}).options.help);

    // Each bad command line gives exactly one error text; a value too big for a whole number is
    // refused like a word.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--lang"}, "--lang needs a value"},
        // A flag is no value: "--dir --yes" names no folder.
        {{"--dir", "--yes"}, "--dir needs a value"},
        {{"--lang", "--yes"}, "--lang needs a value"},
        {{"--lang", "two"}, "--lang takes a whole number, not two"},
        {{"--lang", "99999999999"}, "--lang takes a whole number, not 99999999999"},
        {{"--dir", "/x", "extra"}, "unknown option: extra"},
        {{"--verbose"}, "unknown option: --verbose"},
    };
    for (const auto& [words, error] : bad) EXPECT_EQ(ParseSetupOptions(words, all).error, error);
    EXPECT_EQ(ParseSetupOptions({"--dir", "/x"}, {"yes"}).error, "unknown option: --dir");
}

TEST(TerminalUi, PromptsTakeDefaultsNumbersAndEndOfInput) {
    // Lines are read in order: empty takes the default, "7" and "English" are refused before "1",
    // "maybe" is refused before "y", and the end of input answers the last four calls.
    std::istringstream input("\n2\n7\nEnglish\n1\n\nmaybe\ny\n/opt/game\nn\n");
    std::ostringstream output, errors;
    TerminalUi ui({}, input, output, errors, -1);
    const std::vector<ShownLanguage> languages = {{" Deutsch", 2}, {" English", 1}};
    // The default, then each language by the number it is listed under; other answers ask again.
    EXPECT_EQ(ui.ChooseLanguage("Set language", "Select your language", languages, 1), 1u);
    // Typing Deutsch's number 2 gives its position 0.
    EXPECT_EQ(ui.ChooseLanguage("Set language", "Select your language", languages, 1), 0u);
    EXPECT_EQ(ui.ChooseLanguage("Set language", "Select your language", languages, 1), 1u);
    EXPECT_EQ(ui.AskFolder({"Title", "Folder", "Install", "Cancel"}, "/home/u/.local/share/Vondrel"),
              "/home/u/.local/share/Vondrel");
    EXPECT_TRUE(ui.ShowLicense("Licence", "text", "I agree", "Disagree"));
    EXPECT_EQ(ui.AskFolder({"Title", "Folder", "Install", "Cancel"}, "/d"), "/opt/game");
    EXPECT_EQ(ui.Ask("Cancel", "Stop?", {"stop", "go on"}), Answer::No);
    EXPECT_EQ(ui.Ask("Cancel", "Stop?", {"stop", "go on"}), Answer::Unanswered);  // end of input
    EXPECT_EQ(ui.AskFolder({"Title", "Folder", "Install", "Cancel"}, "/d"), std::nullopt);
    EXPECT_EQ(ui.ChooseLanguage("Set language", "Select your language", languages, 1), std::nullopt);
    EXPECT_NE(output.str().find("Set language\n  2) Deutsch\n  1) English\nSelect your language [1]: "),
              std::string::npos);
}

TEST(TerminalUi, UnattendedAnswersComeFromTheOptions) {
    std::istringstream input;
    std::ostringstream output, errors;
    SetupOptions options;
    options.yes = true;
    // With yes set and empty input, nothing is read: the default position is used, the licence is
    // accepted, the default folder is kept and Ask gives Yes.
    TerminalUi ui(options, input, output, errors, -1);
    const std::vector<ShownLanguage> languages = {{" Deutsch", 2}, {" English", 1}};
    EXPECT_EQ(ui.ChooseLanguage("t", "p", languages, 0), 0u);
    EXPECT_EQ(ui.ChooseLanguage("t", "p", languages, 1), 1u);
    EXPECT_TRUE(ui.ShowLicense("c", "text", "a", "d"));
    EXPECT_EQ(ui.AskFolder({"t", "p", "i", "c"}, "/default"), "/default");
    EXPECT_EQ(ui.Ask("c", "q", {"y", "n"}), Answer::Yes);

    // A language option picks the entry carrying that number, whatever default is passed; 5
    // matches none, so the result is nullopt and the error names it, with no output written.
    options.language = 1;
    TerminalUi english(options, input, output, errors, -1);
    EXPECT_EQ(english.ChooseLanguage("t", "p", languages, 0), 1u);
    options.language = 5;
    TerminalUi unknown(options, input, output, errors, -1);
    EXPECT_EQ(unknown.ChooseLanguage("t", "p", {{" English", 1}}, 0), std::nullopt);
    EXPECT_EQ(errors.str(), "No language numbered 5 in Language.lng\n");
    EXPECT_EQ(output.str(), "");
}

// Started from elsewhere (a file manager), setup finds "data.fd" beside its own program; the working
// folder's own comes first.
TEST(DataFolder, TheWorkingFolderElseTheProgramsOwn) {
    TempDir dir;
    dir.Write("release/data.fd", "archive");
    dir.Write("release/setup", "program");
    dir.Write("here/data.fd", "archive");
    std::filesystem::create_directories(dir.Absolute() / "elsewhere");
    const std::string program = (dir.Absolute() / "release/setup").string();
    struct Case {
        const char* from;
        std::string program;
        bool found;
        const char* in;  // the working folder after
    } cases[] = {
        {"here", program, true, "here"},
        {"elsewhere", program, true, "release"},
        {"elsewhere", "setup", false, "elsewhere"},
        {"elsewhere", (dir.Absolute() / "elsewhere/setup").string(), false, "elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.program);
        WorkingFolder from(dir.Absolute() / c.from);
        EXPECT_EQ(EnterDataFolder(c.program), c.found);
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.Absolute() / c.in));
    }
    // RunningProgram names the binary running the tests, so its last path part is checked.
    EXPECT_EQ(RunningProgram().substr(RunningProgram().rfind('/') + 1), "setup_tests");
}
