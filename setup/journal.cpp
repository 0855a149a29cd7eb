#include "setup/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/exceptions.h"
#include "platform/whole_file.h"

namespace {

const char* const kHeader = "Vondrel setup journal 1";
// A run of a few thousand files writes a few hundred kilobytes; anything far larger is not ours.
constexpr off_t kMaxJournalBytes = 16 << 20;

struct StepName {
    Step step;
    const char* name;
    size_t least;  // values
    size_t most;
};

const StepName kSteps[] = {
    {Step::Folder, "folder", 1, 1},       {Step::Made, "made", 1, 1},     {Step::List, "list", 1, 1},
    {Step::Kept, "kept", 2, 2},           {Step::Wrote, "wrote", 1, 1},   {Step::Record, "record", 1, 3},
    {Step::Committed, "committed", 0, 0}, {Step::Undone, "undone", 1, 1},
};

const StepName& NameOf(Step step) {
    return *std::find_if(std::begin(kSteps), std::end(kSteps),
                         [&](const StepName& s) { return s.step == step; });
}

// A count or a size the journal holds: decimal digits, well below what an off_t or an index holds.
bool IsCount(const std::string& value) {
    return !value.empty() && value.size() <= 15 &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The entry of one decoded line; nothing when it is not one.
std::optional<JournalEntry> EntryOf(std::vector<std::string> fields) {
    if (fields.empty()) return std::nullopt;
    for (const StepName& s : kSteps) {
        if (fields[0] != s.name) continue;
        fields.erase(fields.begin());
        if (fields.size() < s.least || fields.size() > s.most) return std::nullopt;
        if (s.step == Step::List && fields[0] != "none" && !IsCount(fields[0])) return std::nullopt;
        if (s.step == Step::Undone && !IsCount(fields[0])) return std::nullopt;
        return JournalEntry{s.step, std::move(fields)};
    }
    return std::nullopt;
}

}  // namespace

std::string EncodeLine(const std::vector<std::string>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0) line.push_back('\t');
        for (char c : values[i]) {
            switch (c) {
                case '\\':
                    line += "\\\\";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                default:
                    line.push_back(c);
            }
        }
    }
    return line + "\n";
}

std::optional<std::vector<std::string>> DecodeLine(std::string_view line) {
    std::vector<std::string> values(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\n' || c == '\r') return std::nullopt;
        if (c == '\t') {
            values.emplace_back();
            continue;
        }
        if (c != '\\') {
            values.back().push_back(c);
            continue;
        }
        if (++i == line.size()) return std::nullopt;
        switch (line[i]) {
            case '\\':
                values.back().push_back('\\');
                break;
            case 't':
                values.back().push_back('\t');
                break;
            case 'n':
                values.back().push_back('\n');
                break;
            case 'r':
                values.back().push_back('\r');
                break;
            default:
                return std::nullopt;
        }
    }
    return values;
}

Journal::Journal(std::string path, const Words& words) : path_(std::move(path)), words_(words) {
    const auto fail = [&](int error) {
        const std::string text = words_.Say(Text::JournalNotWritten, {path_, std::strerror(error)});
        if (fd_ >= 0) close(fd_);
        ThrowFatal("%s", text.c_str());
    };
    const auto damaged = [&](Text why) {
        const std::string text = words_.Say(Text::JournalDamaged, {path_, words_.Say(why)});
        close(fd_);
        ThrowFatal("%s", text.c_str());
    };
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) fail(errno);
    struct stat st;
    if (fstat(fd_, &st) != 0) fail(errno);
    if (!S_ISREG(st.st_mode)) damaged(Text::JournalNotAFile);
    if (st.st_size > kMaxJournalBytes) damaged(Text::JournalTooLarge);
    std::string content(static_cast<size_t>(st.st_size), '\0');
    if (pread(fd_, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) fail(errno);
    // An unfinished last line is a step that never began.
    content.resize(content.rfind('\n') == std::string::npos ? 0 : content.rfind('\n') + 1);
    if (content.empty()) {
        const std::string header = std::string(kHeader) + "\n";
        // A journal a power cut could lose by its name would leave a run nobody settles.
        if (ftruncate(fd_, 0) != 0 || !WriteAll(fd_, header) || fdatasync(fd_) != 0 || !SyncFolderOf(path_))
            fail(errno);
        size_ = static_cast<off_t>(header.size());
        return;
    }
    size_t start = content.find('\n') + 1;
    if (content.compare(0, start - 1, kHeader) != 0) damaged(Text::JournalForeign);
    while (start < content.size()) {
        const size_t end = content.find('\n', start);
        auto fields = DecodeLine(std::string_view(content).substr(start, end - start));
        start = end + 1;
        auto entry = fields ? EntryOf(std::move(*fields)) : std::nullopt;
        if (!entry) damaged(Text::JournalBadLine);
        if (entries_.empty() != (entry->step == Step::Folder)) damaged(Text::JournalNoFolder);
        entries_.push_back(std::move(*entry));
    }
    size_ = static_cast<off_t>(content.size());
    if (st.st_size != size_ && ftruncate(fd_, size_) != 0) fail(errno);
}

Journal::~Journal() {
    if (fd_ >= 0) close(fd_);
}

std::string Journal::Folder() const {
    return entries_.empty() ? std::string() : entries_[0].values[0];
}

bool Journal::Committed() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const JournalEntry& e) { return e.step == Step::Committed; });
}

size_t Journal::Append(Step step, std::vector<std::string> values) {
    std::vector<std::string> fields = {NameOf(step).name};
    fields.insert(fields.end(), values.begin(), values.end());
    const std::string line = EncodeLine(fields);
    if (!WriteAll(fd_, line) || fdatasync(fd_) != 0) {
        const std::string text = words_.Say(Text::JournalNotWritten, {path_, std::strerror(errno)});
        // A part of the line would join the next one: the journal ends where it ended.
        [[maybe_unused]] const int cut = ftruncate(fd_, size_);
        ThrowFatal("%s", text.c_str());
    }
    size_ += static_cast<off_t>(line.size());
    entries_.push_back({step, std::move(values)});
    const size_t index = entries_.size() - 1;
    if (afterAppend) afterAppend(index, entries_.back());
    return index;
}

bool Journal::Remove() {
    return unlink(path_.c_str()) == 0 || errno == ENOENT;
}
