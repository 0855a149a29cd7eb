#include "foundation/log_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/version_block.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// While one lives, a file grows to at most `bytes` (writes past it fail with EFBIG, as on a full disk).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit tight = saved_;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    void (*previous_)(int);
    rlimit saved_{};
};

class LogWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = (dir_ / "vondrel.log").string();
        SetLogClock([] {
            std::tm t{};
            t.tm_mday = 5;
            t.tm_mon = 2;
            t.tm_year = 100;  // 2000
            t.tm_hour = 14;
            t.tm_min = 7;
            t.tm_sec = 9;
            return t;
        });
    }
    void TearDown() override { SetLogClock({}); }
    TempDir temp_;
    const std::filesystem::path& dir_ = temp_.Path();
    std::string file_;
};

}  // namespace

TEST_F(LogWriterTest, LineFormat) {
    WriteLog(file_.c_str(), "first");
    WriteLog(file_.c_str(), "second\n");
    std::string prefix = "<05/03/00 14:07:09> [v 0.00.00";
    std::string text = ReadAll(file_);
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_NE(text.find("] : first\n<05/03/00"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 11), " : second\n\n");
}

TEST_F(LogWriterTest, MissingFolderIsSkipped) {
    EXPECT_NO_THROW(WriteLog((dir_ / "no" / "such.log").c_str(), "x"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

TEST_F(LogWriterTest, AnUnknownVersionLetterLeavesNoByteBehind) {
    // Before the archive version is read its letter is 0 (other tests of this program read one).
    const VersionWords read = DataVersion().Words();
    DataVersion().SetWords({0, 0, 0, 0});
    WriteLog(file_.c_str(), "early");
    DataVersion().SetWords(read);
    const std::string text = ReadAll(file_);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_NE(text.find("/0.00.00] : early\n"), std::string::npos) << text;
}

// Only lines with a text: an error's empty call stack adds no line of its own.
TEST_F(LogWriterTest, ALineTheFileDoesNotTakeGoesToStandardError) {
    const std::string unwritable = (dir_ / "no" / "such.log").string();
    testing::internal::CaptureStderr();
    WriteLog(unwritable.c_str(), "the error");
    WriteLog(unwritable.c_str(), "");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown.rfind(unwritable + ": <05/03/00 14:07:09> [v ", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.find("] : ")), "] : the error\n") << shown;
}

// A disk that takes a line only in part: the part is cut off again and the line told on standard
// error, so the next line starts a line of its own. A line that fits is written whole, untold.
TEST_F(LogWriterTest, ALineTheDiskTakesOnlyInPartIsCutOff) {
    // The limit holds for the file standard error is captured in too: it must take a whole line.
    WriteLog(file_.c_str(), std::string(400, '.').c_str());
    const size_t padded = ReadAll(file_).size();
    WriteLog(file_.c_str(), "first");
    const std::string first = ReadAll(file_).substr(padded);
    const auto line = [&](const std::string& text) {
        return first.substr(0, first.size() - 6) + text + "\n";
    };
    struct Case {
        const char* what;
        size_t room;  // bytes the disk takes of the line
        bool kept;
    };
    const Case cases[] = {
        {"no room", 0, false},
        {"one byte", 1, false},
        {"all but the line end", line("Error").size() - 1, false},
        {"room for the line", line("Error").size(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = ReadAll(file_);
        testing::internal::CaptureStderr();
        {
            const FileSizeLimit limit(before.size() + c.room);
            WriteLog(file_.c_str(), "Error");
        }
        const std::string shown = testing::internal::GetCapturedStderr();
        WriteLog(file_.c_str(), "after");
        EXPECT_EQ(ReadAll(file_), before + (c.kept ? line("Error") : "") + line("after"));
        EXPECT_EQ(shown.find("] : Error\n") != std::string::npos, !c.kept) << shown;
    }
}

TEST_F(LogWriterTest, ThreadsNeverInterleave) {
    std::string line(2000, 'a');
    std::string other(2000, 'b');
    std::thread t1([&] {
        for (int i = 0; i < 200; ++i) WriteLog(file_.c_str(), line.c_str());
    });
    std::thread t2([&] {
        for (int i = 0; i < 200; ++i) WriteLog(file_.c_str(), other.c_str());
    });
    t1.join();
    t2.join();
    std::ifstream in(file_);
    std::string l;
    int lines = 0;
    while (std::getline(in, l)) {
        ++lines;
        auto body = l.substr(l.find(" : ") + 3);
        EXPECT_TRUE(body == line || body == other);
    }
    EXPECT_EQ(lines, 400);
}
