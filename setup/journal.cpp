#include "setup/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/exceptions.h"
#include "platform/whole_file.h"
#include "setup/entry_name.h"
#include "setup/install_folder.h"
#include "setup/kept_files.h"

namespace {

const char* const kHeader = "Vondrel setup journal 1";
// A run of a few thousand files writes a few hundred kilobytes; anything far larger is not ours.
constexpr size_t kMaxJournalBytes = 16 << 20;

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

std::string LineOf(const JournalEntry& entry) {
    std::vector<std::string> fields = {NameOf(entry.step).name};
    fields.insert(fields.end(), entry.values.begin(), entry.values.end());
    return EncodeLine(fields);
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
        // The record as it was, whole, or "none".
        if (s.step == Step::Record && (fields.size() == 2 || (fields.size() == 1 && fields[0] != "none")))
            return std::nullopt;
        return JournalEntry{s.step, std::move(fields)};
    }
    return std::nullopt;
}

// A file's path below the install folder as the tools write it: the archive's names, '/'-separated.
bool IsToolsName(const std::string& relative) {
    return EntryComponents(relative) && relative.find('\\') == std::string::npos;
}

// Checks each entry of a journal as it is read against what a run of the tools could have written.
class StepCheck {
  public:
    explicit StepCheck(const std::string& homeFolder) : home_(homeFolder) {}

    // Why entry (the index-th) could not follow the entries before it; nothing when it could.
    std::optional<Text> Next(const JournalEntry& entry, size_t index) {
        const std::vector<std::string>& v = entry.values;
        if (index == 0) {
            if (entry.step != Step::Folder) return Text::JournalNoFolder;
            const FolderCheck check = CheckInstallFolder(v[0], home_);
            if (check.refusal || v[0].back() != '/') return Text::JournalBadFolder;
            folder_ = v[0];
            return std::nullopt;
        }
        marked_.push_back(false);
        // Nothing follows committed; once undoing began, only its marks follow.
        if (committed_ || (undone_ && entry.step != Step::Undone)) return Text::JournalOutOfOrder;
        switch (entry.step) {
            case Step::Folder:
                return Text::JournalOutOfOrder;
            case Step::Committed:
                // Only right after the record.
                if (lastStep_ != Step::Record) return Text::JournalOutOfOrder;
                committed_ = true;
                break;
            case Step::List:
                if (list_ || record_) return Text::JournalOutOfOrder;
                list_ = true;
                break;
            case Step::Record:
                if (record_) return Text::JournalOutOfOrder;
                record_ = true;
                break;
            case Step::Undone: {
                const unsigned long long undone = std::stoull(v[0]);
                if (undone == 0 || undone >= index || marked_[undone - 1] ||
                    steps_[undone - 1] == Step::Undone)
                    return Text::JournalOutOfOrder;
                marked_[undone - 1] = true;
                undone_ = true;
                break;
            }
            case Step::Made: {
                if (record_) return Text::JournalOutOfOrder;
                const std::optional<MadeFolder> made = MadeFolderOf(folder_, v[0]);
                if (!made || (made->onTheWay && CheckInstallFolder(v[0], home_).refusal))
                    return Text::JournalStrayPath;
                break;
            }
            case Step::Kept:
                if (record_) return Text::JournalOutOfOrder;
                if (!IsToolsName(v[0]) || !IsKeptPathOf(v[0], v[1])) return Text::JournalStrayPath;
                break;
            case Step::Wrote:
                if (record_) return Text::JournalOutOfOrder;
                if (!IsToolsName(v[0])) return Text::JournalStrayPath;
                break;
        }
        steps_.push_back(entry.step);
        lastStep_ = entry.step;
        return std::nullopt;
    }

  private:
    const std::string& home_;
    std::string folder_;
    bool list_ = false, record_ = false, committed_ = false, undone_ = false;
    Step lastStep_ = Step::Folder;
    std::vector<Step> steps_;   // of the entries after the folder
    std::vector<bool> marked_;  // each marked undone already
};

}  // namespace

// Each byte a value writes escaped, and the letter after the backslash that stands for it.
constexpr std::pair<char, char> kEscapes[] = {{'\\', '\\'}, {'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}};

std::string EncodeLine(const std::vector<std::string>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0) line.push_back('\t');
        for (char c : values[i]) {
            const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                              [c](const auto& e) { return e.first == c; });
            if (escape != std::end(kEscapes)) line.push_back('\\');
            line.push_back(escape != std::end(kEscapes) ? escape->second : c);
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
        const char letter = line[i];
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                          [letter](const auto& e) { return e.second == letter; });
        if (escape == std::end(kEscapes)) return std::nullopt;
        values.back().push_back(escape->first);
    }
    return values;
}

Journal::Journal(std::string path, const Words& words, const std::string& homeFolder)
    : path_(std::move(path)), words_(words) {
    const auto damaged = [&](Text why) {
        const std::string text = words_.Say(Text::JournalDamaged, {path_, words_.Say(why)});
        close(fd_);
        ThrowFatal("%s", text.c_str());
    };
    Open();
    struct stat st;
    if (fstat(fd_, &st) != 0) Failed(errno);
    if (!S_ISREG(st.st_mode)) damaged(Text::JournalNotAFile);
    std::optional<std::string> read = ReadWhole(fd_, kMaxJournalBytes);
    if (!read && errno == EFBIG) damaged(Text::JournalTooLarge);
    if (!read) Failed(errno);
    std::string& content = *read;
    // An unfinished last line is a step that never began.
    content.resize(content.rfind('\n') == std::string::npos ? 0 : content.rfind('\n') + 1);
    if (content.empty()) {
        const std::string header = std::string(kHeader) + "\n";
        // A journal a power cut could lose by its name would leave a run nobody settles.
        if (ftruncate(fd_, 0) != 0 || !WriteAll(fd_, header) || fdatasync(fd_) != 0 || !SyncFolderOf(path_))
            Failed(errno);
        size_ = static_cast<off_t>(header.size());
        return;
    }
    size_t start = content.find('\n') + 1;
    if (content.compare(0, start - 1, kHeader) != 0) damaged(Text::JournalForeign);
    StepCheck check(homeFolder);
    while (start < content.size()) {
        const size_t end = content.find('\n', start);
        auto fields = DecodeLine(std::string_view(content).substr(start, end - start));
        start = end + 1;
        auto entry = fields ? EntryOf(std::move(*fields)) : std::nullopt;
        if (!entry) damaged(Text::JournalBadLine);
        if (const std::optional<Text> why = check.Next(*entry, entries_.size())) damaged(*why);
        entries_.push_back(std::move(*entry));
    }
    size_ = static_cast<off_t>(content.size());
    if (st.st_size != size_ && ftruncate(fd_, size_) != 0) Failed(errno);
}

void Journal::Open() {
    // Not waiting: a pipe or a device at the name is refused as not a file, never waited on.
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) Failed(errno);
}

void Journal::Failed(int error) {
    const std::string text = words_.Say(Text::JournalNotWritten, {path_, std::strerror(error)});
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    ThrowFatal("%s", text.c_str());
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
    JournalEntry entry{step, std::move(values)};
    const std::string line = LineOf(entry);
    if (!WriteAll(fd_, line) || fdatasync(fd_) != 0) {
        const std::string text = words_.Say(Text::JournalNotWritten, {path_, std::strerror(errno)});
        // A part of the line would join the next one: the journal ends where it ended.
        [[maybe_unused]] const int cut = ftruncate(fd_, size_);
        ThrowFatal("%s", text.c_str());
    }
    size_ += static_cast<off_t>(line.size());
    entries_.push_back(std::move(entry));
    const size_t index = entries_.size() - 1;
    if (afterAppend) afterAppend(index, entries_.back());
    return index;
}

std::vector<JournalEntry> Journal::Pending() const {
    std::vector<bool> undone(entries_.size(), false);
    for (const JournalEntry& entry : entries_) {
        if (entry.step == Step::Undone) undone[std::stoull(entry.values[0])] = true;
    }
    std::vector<JournalEntry> pending;
    for (size_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i].step != Step::Undone && !undone[i]) pending.push_back(entries_[i]);
    }
    return pending;
}

void Journal::Rewrite(const std::vector<JournalEntry>& steps) {
    std::string text = std::string(kHeader) + "\n" + LineOf(entries_.at(0));
    for (const JournalEntry& entry : steps) text += LineOf(entry);
    if (!ReplaceFile(path_, text, 0600)) {
        const std::string message = words_.Say(Text::JournalNotWritten, {path_, std::strerror(errno)});
        ThrowFatal("%s", message.c_str());
    }
    // The old file is gone from the name: appending goes on in the new one.
    close(fd_);
    fd_ = -1;
    Open();
    entries_.resize(1);
    entries_.insert(entries_.end(), steps.begin(), steps.end());
    size_ = static_cast<off_t>(text.size());
}

bool Journal::Remove() {
    RemoveLeftoverTemporaries(path_);
    return unlink(path_.c_str()) == 0 || errno == ENOENT;
}
