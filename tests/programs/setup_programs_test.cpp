// The setup tools run as a user runs them on a terminal, in a temporary home: Ctrl-C (SIGINT) at
// each one's question ends it with status 1 and a last line of its own that says nothing changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_exit.h"
#include "tests/support/setup_folder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Far above what a run needs.
constexpr auto kRunLimit = std::chrono::seconds(60);

// A tool started in a folder with HOME and the XDG folders below home; its input is a pipe kept
// open (so only a signal ends a question), its output and errors one pipe.
class Tool {
  public:
    Tool(const std::string& program, const std::vector<std::string>& words, const fs::path& folder,
         const fs::path& home) {
        std::vector<std::string> env = {
            "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(), "PATH=/usr/bin:/bin"};
        std::vector<std::string> args = {program};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> envp, argv;
        for (std::string& e : env) envp.push_back(e.data());
        for (std::string& a : args) argv.push_back(a.data());
        envp.push_back(nullptr);
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        const std::string where = folder.string();
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            if (chdir(where.c_str()) != 0 || dup2(in[0], STDIN_FILENO) < 0 ||
                dup2(out[1], STDOUT_FILENO) < 0 || dup2(out[1], STDERR_FILENO) < 0)
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Tool() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
    }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // Reads the output until it ends with text; false after kRunLimit or at its end.
    bool WaitForOutputEnding(const std::string& text) {
        const auto deadline = steady_clock::now() + kRunLimit;
        while (!EndsWith(text) && steady_clock::now() < deadline) {
            if (!ReadSome()) return false;
        }
        return EndsWith(text);
    }
    // Sends SIGINT every few milliseconds until the tool ends, as a user presses Ctrl-C again when
    // nothing happens: one that comes just before the tool waits for input is seen only at the next,
    // and those that come while it ends must not end it by the signal. The exit status as Wait
    // gives it.
    int Interrupt() {
        const auto deadline = steady_clock::now() + kRunLimit;
        while (status_ < 0 && steady_clock::now() < deadline) {
            kill(pid_, SIGINT);
            status_ = WaitForChild(pid_, std::chrono::milliseconds(5));
        }
        return Wait();
    }
    // The exit status (128 + the signal's number when a signal ended it) once the output has ended;
    // -1 when it runs past kRunLimit.
    int Wait() {
        const auto deadline = steady_clock::now() + kRunLimit;
        while (steady_clock::now() < deadline && ReadSome()) {
        }
        if (status_ < 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
            status_ = WaitForChild(pid_, std::max(left, std::chrono::milliseconds(0)));
        }
        return status_;
    }
    const std::string& Output() const { return seen_; }
    // Types text on the tool's input.
    void Send(const std::string& text) {
        [[maybe_unused]] const ssize_t sent = write(input_, text.data(), text.size());
    }
    // Reads the output until it holds text; false after kRunLimit or at its end.
    bool WaitForOutput(const std::string& text) {
        const auto deadline = steady_clock::now() + kRunLimit;
        while (seen_.find(text) == std::string::npos && steady_clock::now() < deadline) {
            if (!ReadSome()) return false;
        }
        return seen_.find(text) != std::string::npos;
    }
    // Ends the tool by the signal, as SIGKILL or a closed terminal does.
    int Kill(int signal) {
        kill(pid_, signal);
        return Wait();
    }

  private:
    bool EndsWith(const std::string& text) const {
        return seen_.size() >= text.size() &&
               seen_.compare(seen_.size() - text.size(), text.size(), text) == 0;
    }
    // False at the end of the output.
    bool ReadSome() {
        pollfd p{output_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int status_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string seen_;
};

}  // namespace

TEST(SetupPrograms, CtrlCAtEachQuestionEndsWithStatusOneOnALineOfItsOwn) {
    TempDir temp;
    const fs::path source = temp.Absolute() / "source";
    const fs::path home = temp.Absolute() / "home";
    WriteSetupFolder(source);
    fs::create_directories(home);
    {
        Tool install(SETUP_PROGRAM, {"--yes"}, source, home);
        ASSERT_EQ(install.Wait(), 0) << install.Output();
    }
    const std::string installed = (home / ".local/share/Vondrel").string() + "/";
    struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> words;
        fs::path folder;
        const char* prompt;  // what the output ends with while the question waits
        std::string last;    // the last line after Ctrl-C
    } cases[] = {
        {"setup, language",
         SETUP_PROGRAM,
         {},
         source,
         "Select your language [2]: ",
         "Setup: Vondrel has not been installed."},
        {"setup, licence",
         SETUP_PROGRAM,
         {"--lang", "1"},
         source,
         "[y = setup 24 en, n or c = setup 25 en]: ",
         "setup 4 en: This setup did not finish; the install of Vondrel in " + installed +
             " stands as it was."},
        {"Tonvik",
         TONVIK_PROGRAM,
         {},
         source,
         "Select your language [2]: ",
         "Set language: The language was not changed."},
        {"uninstall",
         UNINSTALL_PROGRAM,
         {},
         temp.Absolute(),
         "n oder a = behalten]: ",
         "Deinstallation: Es wurde nichts entfernt; Vondrel bleibt in " + installed + " installiert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tool tool(c.program, c.words, c.folder, home);
        ASSERT_TRUE(tool.WaitForOutputEnding(c.prompt)) << tool.Output();
        EXPECT_EQ(tool.Interrupt(), 1) << tool.Output();
        EXPECT_TRUE(tool.Output().ends_with(std::string(c.prompt) + "\n" + c.last + "\n")) << tool.Output();
    }
    EXPECT_FALSE(fs::exists(source / "Language.LCFG"));
    EXPECT_TRUE(fs::exists(home / ".config/Dorn/Vondrel/install.ini"));
    EXPECT_TRUE(fs::exists(installed + "main.fd"));
}

namespace {

// A setup folder and an empty home, with the tools run there. The archive is about as large as the
// release's, so that a run can be stopped on its way.
class SetupProgram : public ::testing::Test {
  protected:
    SetupProgram() {
        SetupFolderOptions options;
        for (char i = 0; i < 24; ++i)
            options.extra.push_back(
                {"Big\\" + std::to_string(10 + i), std::string(2 << 20, static_cast<char>('a' + i))});
        WriteSetupFolder(source, options);
        fs::create_directories(home);
    }
    // Every file and folder below the home folder, sorted.
    std::vector<std::string> Home() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(home))
            names.push_back(entry.path().lexically_relative(home).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Run(const char* program, const std::vector<std::string>& words, const fs::path& folder) {
        Tool tool(program, words, folder, home);
        const int status = tool.Wait();
        output_ = tool.Output();
        return status;
    }

    TempDir temp;
    const fs::path source = temp.Absolute() / "source";
    const fs::path home = temp.Absolute() / "home";
    const fs::path installed = home / ".local/share/Vondrel";
    std::string output_;
};

}  // namespace

// SIGKILL, or SIGHUP as a terminal window closes, in the middle of a first install and of a
// reinstall. After SIGKILL the next setup or uninstall undoes what the run had done before anything
// else; SIGHUP rolls back at once. Then the tools run as ever.
TEST_F(SetupProgram, KilledOrHungUpSetupIsUndone) {
    for (int signal : {SIGKILL, SIGHUP}) {
        for (bool reinstall : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (reinstall ? " reinstall" : " first install"));
            if (reinstall) {
                ASSERT_EQ(Run(SETUP_PROGRAM, {"--yes", "--lang", "1"}, source), 0) << output_;
            }
            const std::vector<std::string> before = Home();
            {
                Tool setup(SETUP_PROGRAM, {"--yes", "--lang", "1"}, source, home);
                ASSERT_TRUE(setup.WaitForOutput("Extracting ")) << setup.Output();
                // Seldom, the run has ended before the signal comes: it then ends as ever.
                const int status = setup.Kill(signal);
                if (status == 0) continue;
                EXPECT_EQ(status, signal == SIGKILL ? 128 + SIGKILL : 1) << setup.Output();
            }
            if (signal == SIGHUP) {
                EXPECT_EQ(Home(), before);
            } else {
                // The next run settles the killed one first: undone, or finished when it had
                // recorded the install. Then what is installed is what it removes.
                const int status = Run(UNINSTALL_PROGRAM, {"--yes"}, temp.Absolute());
                const bool undone = output_.find("did not finish was undone") != std::string::npos;
                EXPECT_TRUE(undone || output_.find("ended after it had installed") != std::string::npos)
                    << output_;
                EXPECT_EQ(status, undone && !reinstall ? 1 : 0) << output_;
            }
            EXPECT_EQ(Run(SETUP_PROGRAM, {"--yes", "--lang", "1"}, source), 0) << output_;
            EXPECT_EQ(Run(UNINSTALL_PROGRAM, {"--yes"}, temp.Absolute()), 0) << output_;
            EXPECT_EQ(Home(), (std::vector<std::string>{".config", ".local", ".local/share",
                                                        ".local/share/applications"}));
        }
    }
}

// While a setup waits at its cancel question, another setup or uninstall of the user says that one
// runs and ends with 1; the first one's answer then rolls back only what it wrote.
TEST_F(SetupProgram, TwoRunsAtOnce) {
    Tool first(SETUP_PROGRAM, {"--lang", "1", "--accept-license", "--dir", installed.string()}, source, home);
    first.Send("\n");  // Enter while it extracts: it asks whether to cancel
    ASSERT_TRUE(first.WaitForOutput("go on]: ")) << first.Output();
    for (const auto& [program, words] :
         {std::pair{SETUP_PROGRAM, std::vector<std::string>{"--yes", "--lang", "1"}},
          {UNINSTALL_PROGRAM, {"--yes"}}}) {
        EXPECT_EQ(Run(program, words, source), 1);
        EXPECT_NE(output_.find("Another setup or uninstall of Vondrel is running"), std::string::npos)
            << output_;
    }
    first.Send("y\n");
    EXPECT_EQ(first.Wait(), 1);
    EXPECT_EQ(Home(), (std::vector<std::string>{".config"}));
}

// Started from another folder, setup finds "data.fd" beside itself; where there is none, it says
// where to run it. A flag given where a value belongs is a wrong command line.
TEST_F(SetupProgram, StartedFromAnotherFolderOrWithAFlagForAValue) {
    fs::copy_file(SETUP_PROGRAM, source / "setup");
    EXPECT_EQ(Run((source / "setup").c_str(), {"--yes"}, temp.Absolute()), 0) << output_;
    EXPECT_TRUE(fs::exists(installed / "main.fd"));
    EXPECT_EQ(Run(SETUP_PROGRAM, {"--yes"}, temp.Absolute()), 1);
    EXPECT_NE(output_.find("run setup in the folder that holds data.fd"), std::string::npos) << output_;
    EXPECT_EQ(Run(SETUP_PROGRAM, {"--dir", "--yes"}, source), 2);
    EXPECT_NE(output_.find("--dir needs a value"), std::string::npos) << output_;
    EXPECT_EQ(Run(SETUP_PROGRAM, {"-h"}, source), 0);
    EXPECT_EQ(output_.rfind("usage: setup", 0), 0u) << output_;
}
