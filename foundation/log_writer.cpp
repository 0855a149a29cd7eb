#include "foundation/log_writer.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "foundation/fw.h"
#include "foundation/version_words.h"

namespace {

constexpr uint8_t kAppendText = 3;  // FW flags: append, text

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

std::function<std::tm()>& LogClock() {
    static std::function<std::tm()> clock;
    return clock;
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Appends the line through the game's writer, which cuts a failed append back: the next line never
// starts on a torn one. False when the line is not in the file.
bool AppendLine(const char* fileName, const std::string& line) noexcept {
    try {
        FW file;
        file.Create(String(fileName), kAppendText);
        file.RawWrite(line.data(), static_cast<uint32_t>(line.size()));
        file.Close();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void SetLogClock(std::function<std::tm()> clock) {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogClock() = std::move(clock);
}

void WriteLog(const char* fileName, const char* text) {
    std::lock_guard<std::mutex> lock(LogMutex());
    std::tm t = LogClock() ? LogClock()() : LocalNow();
    VersionWords p = ProgramVersionWords();
    VersionWords d = DataVersionWords();
    // The archive's version letter is unknown until its version block is read: no letter then.
    const char programLetter[2] = {static_cast<char>(p.letter), '\0'};
    const char dataLetter[2] = {static_cast<char>(d.letter), '\0'};
    char stamp[128];
    std::snprintf(stamp, sizeof stamp,
                  "<%02i/%02i/%02i %02i:%02i:%02i> [v %i.%02i.%02i%s/%i.%02i.%02i%s] : ", t.tm_mday,
                  t.tm_mon + 1, t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec, p.major, p.minor, p.build,
                  programLetter, d.major, d.minor, d.build, dataLetter);
    const bool written = AppendLine(fileName, std::string(stamp) + text + "\n");
    // A line the file does not take still reaches whoever started the program; a line without a
    // text (an empty call stack) tells them nothing. A standard error that is gone takes nothing
    // either (the programs ignore SIGPIPE), and the game goes on.
    if (!written && text[0] != '\0') std::fprintf(stderr, "%s: %s%s\n", fileName, stamp, text);
}
