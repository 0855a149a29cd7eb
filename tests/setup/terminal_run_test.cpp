// The setup tools as a user meets them on the terminal: typed answers, command-line flags and
// Ctrl-C, with what they print, what they leave on disk and their exit status.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "setup/command_line.h"
#include "setup/interrupt_watch.h"
#include "setup/language_choice.h"
#include "setup/language_selector.h"
#include "setup/setup_texts.h"
#include "setup/setup_words.h"
#include "setup/terminal_ui.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/working_folder.h"
#include "tools/setup_content.h"

namespace {

using Args = std::vector<std::string>;

struct Outcome {
    int status;
    std::string output;
    std::string errors;
};

std::string LanguageFile(char number) {
    return std::string("\x53\x45\x4C\x43\x46\x47\x0E\x00\x00\x00\x00\x00", 12) + number +
           std::string(3, '\0');
}

class TerminalSetup : public SetupHome {
  protected:
    // Runs a tool through the terminal front-end with the words of its command line and the input.
    // inputFd: the descriptor the front-end watches for Enter while a worker runs (the lines
    // themselves come from input).
    template <class Tool>
    Outcome OnTerminal(const Args& words, const std::string& input, Tool tool, int interruptFd = -1,
                       int inputFd = -1) {
        const ParsedOptions parsed = ParseSetupOptions(words, {"lang", "dir", "accept-license", "yes"});
        EXPECT_EQ(parsed.error, "");
        std::istringstream in(input);
        std::ostringstream out, err;
        TerminalUi ui(parsed.options, in, out, err, inputFd, interruptFd);
        const int status = tool(ui);
        return {status, out.str(), err.str()};
    }
    Outcome Setup(const Args& words, const std::string& input, const WorkerHook& hook = {},
                  int interruptFd = -1, int inputFd = -1) {
        return OnTerminal(
            words, input, [&](SetupUi& ui) { return Install(ui, hook); }, interruptFd, inputFd);
    }
    Outcome Remove(const Args& words, const std::string& input) {
        return OnTerminal(words, input, [&](SetupUi& ui) { return Uninstall(ui); });
    }
    // Tonvik in the setup folder, which holds "Language.lng".
    Outcome Tonvik(const Args& words, const std::string& input) {
        WorkingFolder here(source);
        return OnTerminal(words, input, [&](SetupUi& ui) { return RunLanguageSelector(ui); });
    }
    void ExpectNothingInstalled() {
        EXPECT_FALSE(std::filesystem::exists(installed));
        EXPECT_FALSE(store.Read());
        EXPECT_FALSE(std::filesystem::exists(applications));
    }
};

}  // namespace

TEST_F(TerminalSetup, OneNumberNamesOneLanguage) {
    struct Case {
        Args words;
        const char* input;
        char written;
    } cases[] = {
        {{}, "2\n", 2},           {{}, "1\n", 1},
        {{}, "7\n1\n", 1},  // a number the list lacks asks again
        {{"--lang", "2"}, "", 2}, {{"--lang", "1"}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words) + c.input);
        const Outcome run = Tonvik(c.words, c.input);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(ReadFile(source / "Language.LCFG"), LanguageFile(c.written));
    }
    // The installer: the number chosen is the install's "Language.LCFG" and the language it speaks.
    const Outcome typed = Setup({}, "1\ny\n\n");
    EXPECT_NE(typed.output.find("setup 1 en: setup 3 en\n"), std::string::npos) << typed.errors;
    EXPECT_EQ(ReadFile(installed / "Language.LCFG"), LanguageFile(1));
}

// Whatever the list's order, the default is the first name shown: the names sort without case,
// each with the blank that follows its number.
TEST_F(TerminalSetup, TheFirstNameShownIsTheDefault) {
    struct Case {
        const char* list;
        const char* shown;  // the list as Tonvik prints it
        char first;
    } cases[] = {
        {"1 English\n2 Deutsch\n", "  2) Deutsch\n  1) English\n", 2},
        {"2 Deutsch\n1 English\n", "  2) Deutsch\n  1) English\n", 2},
        {"1 English\n9 Zulu\n", "  1) English\n  9) Zulu\n", 1},
        {"1 English\n5 alpha\n", "  5) alpha\n  1) English\n", 5},
    };
    // Said in the language chosen (a language without texts of its own speaks English).
    const auto said = [](char number) -> std::string {
        if (number == 2) return "Sprache wählen: Die Sprache von Vondrel ist jetzt Deutsch.\n";
        return std::string("Set language: The language of Vondrel is now ") +
               (number == 1 ? "English" : "alpha") + ".\n";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        SetupFolderOptions options;
        options.languages = c.list;
        RebuildSetupFolder(options);
        for (const Args& words : {Args{}, Args{"--yes"}}) {
            SCOPED_TRACE(::testing::PrintToString(words));
            std::filesystem::remove(source / "Language.LCFG");
            const Outcome run = Tonvik(words, "\n");
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(ReadFile(source / "Language.LCFG"), LanguageFile(c.first));
            if (words.empty()) {
                EXPECT_EQ(run.output, std::string("Set language\n") + c.shown + "Select your language [" +
                                          std::to_string(c.first) + "]: " + said(c.first));
            }
        }
    }
    // setup --yes takes the same default: " Deutsch" sorts before " English".
    RebuildSetupFolder({});
    const Outcome byDefault = Setup({"--yes"}, "");
    EXPECT_NE(byDefault.output.find("setup 1 de: setup 3 de\n"), std::string::npos) << byDefault.errors;
    EXPECT_EQ(ReadFile(installed / "Language.LCFG"), LanguageFile(2));
}

// "Extracting <entry>" on a line of its own for every entry, in the order of the install list, in
// the language chosen, each shown as a path is, with '/'.
TEST_F(TerminalSetup, SetupPrintsALineForEveryEntry) {
    for (const char* language : {"1", "2"}) {
        SCOPED_TRACE(language);
        const Outcome run = Setup({"--yes", "--lang", language}, "");
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string word = language[0] == '1' ? "Extracting " : "Entpacke ";
        std::string printed;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            const std::string shown = line.substr(line.rfind('\r') + 1);  // what stays on the screen
            if (shown.rfind(word, 0) == 0) printed += shown.substr(word.size()) + "\n";
        }
        EXPECT_EQ(printed, ShownPath(ListedNames(installed / "uninst.lst")));
        EXPECT_NE(printed.find("Misc/Sub/File.dat\n"), std::string::npos);
        // The bar is whole once the install is recorded.
        EXPECT_NE(run.output.find(ProgressLine(100)), std::string::npos);
    }
}

TEST_F(TerminalSetup, ExitStatusSaysWhetherItWasDone) {
    const std::pair<Args, const char*> refused[] = {
        {{"--lang", "5"}, ""},  // no such language
        {{}, ""},               // end of input at the language
        {{}, "q\n"},
        {{}, "\nn\n"},  // licence declined
        {{}, "\n"},     // end of input at the licence
        {{}, "\nj\n"},  // end of input at the folder
        {{"--dir", "Games", "--yes"}, ""},
    };
    for (const auto& [words, input] : refused) {
        SCOPED_TRACE(::testing::PrintToString(words) + input);
        EXPECT_EQ(Setup(words, input).status, 1);
        ExpectNothingInstalled();
    }
    for (const auto& [words, input] : {refused[0], refused[1], refused[2]}) {
        EXPECT_EQ(Tonvik(words, input).status, 1);
        EXPECT_FALSE(std::filesystem::exists(source / "Language.LCFG"));
    }
    ASSERT_EQ(Setup({}, "\nj\n\n").status, 0);
    for (const char* input : {"n\n", ""}) {
        EXPECT_EQ(Remove({}, input).status, 1);
        EXPECT_TRUE(store.Read());
    }
    EXPECT_EQ(Remove({"--yes"}, "").status, 0);
    EXPECT_EQ(Remove({"--yes"}, "").status, 1);  // nothing installed any more
}

// Ctrl-C, SIGTERM, or SIGHUP when the terminal window is closed, all end an install the same way:
// rolled back, with status 1.
TEST_F(TerminalSetup, InterruptDuringExtractionRollsBackAndEndsWithStatusOne) {
    struct Case {
        uint32_t atEntry;
        std::string folder;               // below the home folder
        std::vector<std::string> before;  // there before ('/' at the end: a folder)
        std::vector<std::string> after;   // left below the folder's first component
        int signal;
    } cases[] = {
        {0, ".local/share/Vondrel", {}, {".local/", ".local/share/"}, SIGINT},
        {4, "Games/New/Vondrel", {}, {}, SIGHUP},  // the folders made go
        {0, "Empty", {"Empty/"}, {"Empty/"}, SIGTERM},
        {9, "Mine", {"Mine/keep.txt"}, {"Mine/", "Mine/keep.txt"}, SIGHUP},  // after the last entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        for (const std::string& name : c.before) {
            if (name.back() == '/')
                std::filesystem::create_directories(home / name);
            else
                temp.Write("home/" + name, "mine");
        }
        InterruptWatch interrupts;
        const WorkerHook ctrlC = [at = c.atEntry, signal = c.signal](uint32_t index,
                                                                     const InstallControl& control) {
            if (index != at) return;
            std::raise(signal);
            // Held until the interrupt is seen; a front-end that misses it fails instead of hanging.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (control.State() != InstallState::Aborting && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
        };
        const Outcome run = Setup({"--yes", "--dir", (home / c.folder).string()}, "", ctrlC, interrupts.Fd());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("setup 4 de: setup 2 de\n"), std::string::npos) << run.output;
        const std::string top = c.folder.substr(0, c.folder.find('/')) + "/";
        std::vector<std::string> left = Tree(home);
        std::erase_if(left, [&](const std::string& name) { return name.rfind(top, 0) != 0; });
        EXPECT_EQ(left, c.after);
        EXPECT_FALSE(store.Read());
        EXPECT_FALSE(std::filesystem::exists(applications));
    }
}

TEST_F(TerminalSetup, RelativeFolderIsNamedInWordsInEachLanguage) {
    SetupFolderOptions options;
    options.setupMessages = SetupMessagesText();
    options.languages = LanguageListText();
    RebuildSetupFolder(options);
    const std::pair<const char*, const char*> cases[] = {
        {"1",
         "Setup error: The install folder must be a full path that begins with \"/\", for example "
         "/home/you/Games/Vondrel.\n"},
        {"2",
         "Fehler bei der Installation: Der Installationsordner muss ein vollständiger Pfad sein, der mit "
         "„/“ beginnt, zum Beispiel /home/sie/Spiele/Vondrel.\n"},
    };
    for (const auto& [language, error] : cases) {
        const Outcome run = Setup({"--lang", language, "--dir", "Games", "--accept-license"}, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, error);
        ExpectNothingInstalled();
    }
}

// Enter while the archive is extracted asks whether to cancel. The question says what each answer
// does, and the input ending there cancels the install, as it ends every other question.
TEST_F(TerminalSetup, EndOfInputAtTheCancelQuestionCancels) {
    int enter[2];
    ASSERT_EQ(pipe(enter), 0);
    // Keeps the watched descriptor readable; the line read comes from the input stream.
    ASSERT_EQ(write(enter[1], "\n", 1), 1);
    const WorkerHook holdUntilPaused = [](uint32_t index, const InstallControl& control) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (index == 0 && control.State() == InstallState::Running &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    };
    const Outcome run = Setup({"--lang", "1", "--accept-license", "--dir", installed.string()}, "\n",
                              holdUntilPaused, -1, enter[0]);
    close(enter[0]);
    close(enter[1]);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.output.find("setup 10 en: setup 11 en [y = stop and remove what was copied, n or c = go on]: \n"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1),
              "setup 4 en: setup 2 en\n");
    EXPECT_TRUE(Tree(installed).empty());
    EXPECT_FALSE(store.Read());
}

// An answer that is not taken says what is; the question is asked again.
TEST_F(TerminalSetup, RefusedAnswersSayWhatIsAccepted) {
    const Outcome language = Tonvik({}, "7\nDeutsch\n1\n");
    EXPECT_EQ(language.status, 0);
    const std::string hint = "Type one of the numbers listed, Enter for 2, or c to stop.\n";
    EXPECT_NE(language.output.find("[2]: " + hint + "Select your language [2]: " + hint), std::string::npos)
        << language.output;
    ASSERT_EQ(Setup({"--yes", "--lang", "1"}, "").status, 0);
    const Outcome remove = Remove({}, "\nmaybe\nn\n");
    EXPECT_EQ(remove.status, 1);
    // In Deutsch, j is yes, and y is not.
    const std::pair<Outcome, const char*> asked[] = {
        {remove,
         "[y = remove Vondrel, n or c = keep it]: Please type y, n or c [y = remove Vondrel, n or c = keep "
         "it]: Please type y, n or c"},
        {Setup({"--lang", "1"}, "\nok\nn\n"),
         "[y = setup 24 en, n or c = setup 25 en]: Please type y, n or c [y = setup 24 en, n or c = setup 25 "
         "en]: "},
        {Setup({"--lang", "2"}, "y\nj\n"),
         "[j = setup 24 de, n oder a = setup 25 de]: Bitte geben Sie j, n oder a ein [j = setup 24 de, n "
         "oder a = "
         "setup 25 de]: setup 18 de"},
    };
    for (const auto& [outcome, text] : asked)
        EXPECT_NE(outcome.output.find(text), std::string::npos) << outcome.output;
}

// Every question left without an answer (or answered with a cancel word, or no) ends the tool with
// status 1 and a last line of its own that says nothing was done, and what stands.
TEST_F(TerminalSetup, EveryQuestionLeftUnansweredEndsOnALineOfItsOwn) {
    struct Case {
        const char* what;
        char tool;  // s: setup, u: uninstall, t: Tonvik
        Args words;
        const char* input;
        std::string end;  // the output's end
    } cases[] = {
        {"setup, language",
         's',
         {},
         "",
         "Select your language [2]: \nSetup: Vondrel has not been installed.\n"},
        {"setup, q", 's', {}, "q\n", "Select your language [2]: Setup: Vondrel has not been installed.\n"},
        {"setup, unknown --lang", 's', {"--lang", "9"}, "", "Setup: Vondrel has not been installed.\n"},
        {"setup, licence", 's', {}, "\n", "setup 25 de]: \n"},
        {"setup, folder", 's', {}, "\nj\n", "/Vondrel]: \n"},
        {"Tonvik", 't', {}, "", "Select your language [2]: \nSet language: The language was not changed.\n"},
        {"Tonvik, q", 't', {}, "q\n", "[2]: Set language: The language was not changed.\n"},
        {"uninstall", 'u', {}, "", "keep it]: \n"},
        {"uninstall, no", 'u', {}, "n\n", "keep it]: "},
    };
    ASSERT_EQ(Setup({"--yes", "--lang", "1"}, "").status, 0);
    const std::string standing = installed.string() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // setup meets the standing install only once it has a folder, after these questions.
        const Outcome run = c.tool == 's'   ? Setup(c.words, c.input)
                            : c.tool == 't' ? Tonvik(c.words, c.input)
                                            : Remove(c.words, c.input);
        EXPECT_EQ(run.status, 1);
        std::string end = c.end;
        if (c.tool == 'u')
            end += "Uninstall: Nothing was removed; Vondrel stays installed in " + standing + ".\n";
        if (c.tool == 's' && c.words.empty() && c.input[0] == '\n')
            end += "setup 4 de: Diese Installation wurde nicht abgeschlossen; Vondrel bleibt in " + standing +
                   " installiert, wie es war.\n";
        ASSERT_GE(run.output.size(), end.size()) << run.output;
        EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(source / "Language.LCFG"));
    EXPECT_TRUE(store.Read());
}

// The same cancel words end every question, in each language: the licence, the folder, the
// question about the user's files, the uninstaller's and the language selector's.
TEST_F(TerminalSetup, TheCancelWordsEndEveryQuestion) {
    temp.Write("home/Mine/ReadMe.txt", "mine");
    const std::string mine = (home / "Mine").string();
    for (const char* language : {"1", "2"}) {
        for (const char* word : {"q", language[0] == '1' ? "c" : "a"}) {
            SCOPED_TRACE(std::string(language) + " " + word);
            const std::string cancel = std::string(word) + "\n";
            const Outcome license = Setup({"--lang", language}, cancel);
            const Outcome folder = Setup({"--lang", language, "--accept-license"}, cancel);
            const Outcome replace = Setup({"--lang", language, "--accept-license", "--dir", mine}, cancel);
            for (const Outcome* run : {&license, &folder, &replace}) {
                EXPECT_EQ(run->status, 1);
                EXPECT_EQ(run->output.find(language[0] == '1' ? "Please type" : "Bitte geben"),
                          std::string::npos)
                    << run->output;
                EXPECT_TRUE(run->errors.empty()) << run->errors;  // no folder refused
            }
            EXPECT_EQ(ReadFile(home / "Mine/ReadMe.txt"), "mine");
            ExpectNothingInstalled();
            EXPECT_EQ(Tonvik({}, cancel).status, 1);
        }
    }
    ASSERT_EQ(Setup({"--yes", "--lang", "2"}, "").status, 0);
    for (const char* word : {"q\n", "a\n"}) {
        EXPECT_EQ(Remove({}, word).status, 1);
        EXPECT_TRUE(store.Read());
    }
}

// The folder question asks again after a path setup cannot take: "~" is the home folder.
TEST_F(TerminalSetup, TheFolderIsAskedAgainUntilItIsOneSetupCanTake) {
    const Outcome run = Setup({"--lang", "1", "--accept-license"}, "Games\nn\n~/Games/Vondrel\n");
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors, "setup 5 en: setup 13 en\nsetup 5 en: setup 13 en\n");
    EXPECT_NE(
        run.output.find("Type a full path (\"~\" stands for your home folder), Enter for the folder shown, "
                        "or c to cancel.\nsetup 18 en\nsetup 17 en ["),
        std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(home / "Games/Vondrel/main.fd"));
    // A folder given with --dir is asked again too, unless nobody is asked.
    const Outcome given = Setup({"--lang", "1", "--accept-license", "--dir", "Games"}, "");
    EXPECT_EQ(given.status, 1);
    EXPECT_NE(given.output.find("setup 17 en ["), std::string::npos) << given.output;
    const Outcome unattended = Setup({"--yes", "--dir", "Games"}, "");
    EXPECT_EQ(unattended.status, 1);
    EXPECT_EQ(unattended.output.find("setup 17 de ["), std::string::npos) << unattended.output;
}

// A German run of every tool, with the release's own message files, meets no English text of the
// tools' own: every line is in the chosen language.
TEST_F(TerminalSetup, ARunInDeutschShowsNoEnglish) {
    SetupFolderOptions options;
    options.setupMessages = SetupMessagesText();
    options.uninstallMessages = UninstallMessagesText();
    options.languages = LanguageListText();
    RebuildSetupFolder(options);
    temp.Write("home/Mine/ReadMe.txt", "mine");
    const std::string mine = (home / "Mine").string();
    std::string shown;
    const auto keep = [&](const Outcome& run) { shown += run.output + run.errors; };
    keep(Setup({"--lang", "2", "--dir", mine}, "y\nj\nj\n"));      // licence, the user's files
    keep(Setup({"--lang", "2", "--yes", "--dir", "Games"}, ""));   // the folder refused
    keep(Setup({"--lang", "2", "--yes", "--dir", "/Other"}, ""));  // another folder refused
    keep(Remove({}, "nein?\nn\n"));                                // refused answer, then no
    {
        WorkingFolder here(home / "Mine");
        keep(OnTerminal({}, "2\n", [&](SetupUi& ui) { return RunLanguageSelector(ui); }));
    }
    keep(Remove({}, "j\n"));
    // Every tool was met: the user's file named, the game installed and removed.
    for (const char* met :
         {"angelegt hat: ReadMe.txt.", "Vondrel ist installiert.", "Vondrel wurde entfernt."})
        ASSERT_NE(shown.find(met), std::string::npos) << shown;
    for (Text text : AllTexts()) {
        const std::string english = RawText(text, kEnglish);
        if (english == RawText(text, kDeutsch)) continue;
        // Each run of the text's own words between its values.
        for (size_t start = 0; start < english.size();) {
            size_t end = english.find('{', start);
            if (end == std::string::npos) end = english.size();
            const std::string words = english.substr(start, end - start);
            if (words.size() >= 12) {
                EXPECT_EQ(shown.find(words), std::string::npos) << words;
            }
            start = english.find('}', end) == std::string::npos ? english.size() : english.find('}', end) + 1;
        }
    }
}

// "setup --yes --dir ~" cannot be asked again: it ends with 1, saying why the home folder is not
// taken, and writes nothing.
TEST_F(TerminalSetup, TheHomeFolderGivenWithYesIsRefusedAndNothingIsWritten) {
    const auto before = Snapshot(home);
    for (const char* folder : {"~", "~/"}) {
        const Outcome run = Setup({"--yes", "--lang", "1", "--dir", folder}, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("Setup does not install into " + home.string() +
                                  "/: it is your home folder, or holds it;"),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(Snapshot(home), before);
    }
}
