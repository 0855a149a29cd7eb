#include "setup/journal.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "foundation/exceptions.h"
#include "platform/whole_file.h"
#include "setup/entry_name.h"
#include "setup/file_identity.h"
#include "setup/install_folder.h"
#include "setup/install_list.h"
#include "setup/kept_files.h"

namespace {

// The header of each version, version 1 first; a new journal is of the last.
const char* const kHeaders[] = {"Vondrel setup journal 1", "Vondrel setup journal 2",
                                "Vondrel setup journal 3", "Vondrel setup journal 4"};
constexpr int kVersion = 4;
// A run of a few thousand files writes a few hundred kilobytes; anything far larger is not ours.
constexpr size_t kMaxJournalBytes = 16 << 20;

// How many values a step takes in a version; least above most: no step of that version.
struct Shape {
    size_t least, most;
};
constexpr Shape kNone = {1, 0};

struct StepName {
    Step step;
    const char* name;
    Shape shapes[kVersion];  // in versions 1 to 4
};

const StepName kSteps[] = {
    {Step::Folder, "folder", {{1, 1}, {1, 1}, {3, 3}, {5, 5}}},
    {Step::Made, "made", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
    {Step::List, "list", {{1, 1}, kNone, kNone, kNone}},
    {Step::Kept, "kept", {{2, 2}, {3, 3}, {2, 2}, {2, 2}}},
    {Step::Wrote, "wrote", {{1, 2}, {2, 2}, {2, 2}, {2, 2}}},
    {Step::Written, "written", {kNone, {2, 2}, {2, 2}, {2, 2}}},
    {Step::Record, "record", {{1, 3}, {1, 3}, {1, 3}, {1, 4}}},
    {Step::Recorded, "recorded", {kNone, {1, 1}, {1, 1}, {1, 1}}},
    {Step::Committed, "committed", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {Step::Undone, "undone", {{1, 1}, kNone, kNone, kNone}},
    {Step::Forgets, "forgets", {kNone, kNone, kNone, {3, 3}}},
};

// The kinds of install a run forgets, as its "forgets" line names them.
const std::pair<ForgetKind, const char*> kForgottenKinds[] = {
    {ForgetKind::None, "none"},
    {ForgetKind::Gone, "gone"},
    {ForgetKind::Refused, "refused"},
    {ForgetKind::Unreachable, "unreachable"},
};

std::optional<ForgetKind> ForgetKindNamed(const std::string& name) {
    for (const auto& [kind, kindName] : kForgottenKinds) {
        if (name == kindName) return kind;
    }
    return std::nullopt;
}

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
    return IsDecimalNumber(value, 15);
}

// Whether identity is of the form the journal's version gives.
bool IsIdentity(const std::string& identity, int version) {
    return version == 2 ? IsNumberIdentity(identity) : IsContentIdentity(identity);
}

// The entry of one decoded line of a journal of version; nothing when it is not one.
std::optional<JournalEntry> EntryOf(std::vector<std::string> fields, int version) {
    if (fields.empty()) return std::nullopt;
    for (const StepName& s : kSteps) {
        if (fields[0] != s.name) continue;
        fields.erase(fields.begin());
        const Shape shape = s.shapes[version - 1];
        if (fields.size() < shape.least || fields.size() > shape.most) return std::nullopt;
        if (s.step == Step::List && fields[0] != "none" && !IsCount(fields[0])) return std::nullopt;
        if (s.step == Step::Undone && !IsCount(fields[0])) return std::nullopt;
        // The record as it was, whole (with the id of its run, where it names one), or "none".
        if (s.step == Step::Record && (fields.size() == 2 || (fields.size() == 1 && fields[0] != "none") ||
                                       (fields.size() == 4 && !IsRunId(fields[3]))))
            return std::nullopt;
        // An identity is the last value of the lines that give one.
        const bool identifies =
            s.step == Step::Written || s.step == Step::Recorded || (s.step == Step::Kept && version == 2);
        if (identifies && !IsIdentity(fields.back(), version)) return std::nullopt;
        if (s.step == Step::Folder && version >= 3 &&
            (!IsRunId(fields[1]) || (fields[2] != "none" && !IsRunId(fields[2]))))
            return std::nullopt;
        // Where its drive was mounted, and which drive it was.
        if (s.step == Step::Folder && version >= 4 &&
            (fields[3].empty() || (fields[3] != "none" && fields[3][0] != '/') || fields[4].empty()))
            return std::nullopt;
        // What it forgets: an install's folder and its kind, or none of either; a journal set aside.
        if (s.step == Step::Forgets) {
            const std::optional<ForgetKind> kind = ForgetKindNamed(fields[1]);
            if (!kind || (*kind == ForgetKind::None) != (fields[0] == "none") || fields[2].empty() ||
                (fields[2] != "none" && fields[2][0] != '/'))
                return std::nullopt;
        }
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
            case Step::Forgets:
                // Right after the folder.
                if (index != 1) return Text::JournalOutOfOrder;
                break;
            case Step::Committed:
                // Only right after the record.
                if (lastStep_ != Step::Record && lastStep_ != Step::Recorded) return Text::JournalOutOfOrder;
                committed_ = true;
                break;
            case Step::Recorded:
                if (lastStep_ != Step::Record) return Text::JournalOutOfOrder;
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
                if (!IsToolsName(v[0]) || (v.size() == 2 && !IsTemporaryPathOf(v[0], v[1])))
                    return Text::JournalStrayPath;
                ++unidentified_[v[0]];
                break;
            case Step::Written: {
                // Only of a file written, once.
                const auto wrote = unidentified_.find(v[0]);
                if (record_ || wrote == unidentified_.end() || wrote->second == 0)
                    return Text::JournalOutOfOrder;
                --wrote->second;
                break;
            }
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
    std::vector<Step> steps_;                               // of the entries after the folder
    std::vector<bool> marked_;                              // each marked undone already
    std::unordered_map<std::string, size_t> unidentified_;  // files written, by name, without identity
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
    fileSize_ = static_cast<off_t>(content.size());
    // An unfinished last line is a step that never began.
    content.resize(content.rfind('\n') == std::string::npos ? 0 : content.rfind('\n') + 1);
    if (content.empty()) return;
    size_t start = content.find('\n') + 1;
    const auto header = std::find(std::begin(kHeaders), std::end(kHeaders), content.substr(0, start - 1));
    if (header == std::end(kHeaders)) damaged(Text::JournalForeign);
    version_ = static_cast<int>(header - std::begin(kHeaders)) + 1;
    StepCheck check(homeFolder);
    while (start < content.size()) {
        const size_t end = content.find('\n', start);
        auto fields = DecodeLine(std::string_view(content).substr(start, end - start));
        start = end + 1;
        auto entry = fields ? EntryOf(std::move(*fields), version_) : std::nullopt;
        if (!entry) damaged(Text::JournalBadLine);
        if (const std::optional<Text> why = check.Next(*entry, entries_.size())) damaged(*why);
        Add(std::move(*entry));
        ends_.push_back(static_cast<off_t>(start));
    }
    size_ = static_cast<off_t>(content.size());
}

void Journal::Add(JournalEntry entry) {
    const std::vector<std::string>& v = entry.values;
    const size_t index = entries_.size();
    identities_.emplace_back(entry.step == Step::Kept && version_ == 2 ? v[2] : std::string());
    identifies_.push_back(index);
    if (entry.step == Step::Wrote) unidentified_[v[0]].push_back(index);
    // The latest file of the name written without its identity: a name the archive gives twice is
    // written whole once before the next begins.
    const auto wrote = entry.step == Step::Written ? unidentified_.find(v[0]) : unidentified_.end();
    if (wrote != unidentified_.end() && !wrote->second.empty()) {
        identifies_[index] = wrote->second.back();
        wrote->second.pop_back();
    }
    // Right after the record's line.
    if (entry.step == Step::Recorded && index != 0) identifies_[index] = index - 1;
    if (identifies_[index] != index) identities_[identifies_[index]] = v.back();
    entries_.push_back(std::move(entry));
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

std::string Journal::RunId() const {
    return entries_.empty() || entries_[0].values.size() < 3 ? std::string() : entries_[0].values[1];
}

std::string Journal::FoundRunId() const {
    const bool found = !entries_.empty() && entries_[0].values.size() >= 3 && entries_[0].values[2] != "none";
    return found ? entries_[0].values[2] : std::string();
}

std::optional<JournalDrive> Journal::FolderDrive() const {
    if (entries_.empty() || entries_[0].values.size() < 5 || entries_[0].values[3] == "none")
        return std::nullopt;
    const std::string& identity = entries_[0].values[4];
    return JournalDrive{entries_[0].values[3], identity == "none" ? std::string() : identity};
}

JournalForgets Journal::Forgets() const {
    if (entries_.size() < 2 || entries_[1].step != Step::Forgets) return {};
    const std::vector<std::string>& v = entries_[1].values;
    return {v[0] == "none" ? std::string() : v[0], *ForgetKindNamed(v[1]),
            v[2] == "none" ? std::string() : v[2]};
}

std::vector<std::string> ForgetsValues(const JournalForgets& forgets) {
    const auto kind = std::find_if(std::begin(kForgottenKinds), std::end(kForgottenKinds),
                                   [&](const auto& named) { return named.first == forgets.kind; });
    return {forgets.folder.empty() ? "none" : forgets.folder, kind->second,
            forgets.waiting.empty() ? "none" : forgets.waiting};
}

bool Journal::Committed() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const JournalEntry& e) { return e.step == Step::Committed; });
}

void Journal::Reserve(size_t bytes) {
    const off_t header = size_ == 0 ? static_cast<off_t>(std::strlen(kHeaders[kVersion - 1]) + 1) : 0;
    const off_t length = header + static_cast<off_t>(bytes);
    int result = fallocate(fd_, FALLOC_FL_KEEP_SIZE, size_, length);
    while (result != 0 && errno == EINTR) result = fallocate(fd_, FALLOC_FL_KEEP_SIZE, size_, length);
    if (result != 0 && errno != EOPNOTSUPP && errno != ENOSYS) Failed(errno);
}

size_t Journal::Append(Step step, std::vector<std::string> values) {
    JournalEntry entry{step, std::move(values)};
    const bool first = size_ == 0;
    const std::string line =
        (first ? std::string(kHeaders[kVersion - 1]) + "\n" : std::string()) + LineOf(entry);
    // What a killed run left of a line would join this one; a shrink needs no room.
    const bool cut = fileSize_ == size_ || ftruncate(fd_, size_) == 0;
    // A journal a power cut could lose by its name would leave a run nobody settles.
    if (!cut || !WriteAll(fd_, line) || fdatasync(fd_) != 0 || (first && !SyncFolderOf(path_))) {
        const std::string text = words_.Say(Text::JournalNotWritten, {path_, std::strerror(errno)});
        // A part of the line would join the next one: the journal ends where it ended.
        fileSize_ = ftruncate(fd_, size_) == 0 ? size_ : fileSize_ + static_cast<off_t>(line.size());
        ThrowFatal("%s", text.c_str());
    }
    size_ += static_cast<off_t>(line.size());
    fileSize_ = size_;
    if (first) version_ = kVersion;
    Add(std::move(entry));
    ends_.push_back(size_);
    const size_t index = entries_.size() - 1;
    if (afterAppend) afterAppend(index, entries_.back());
    return index;
}

std::vector<size_t> Journal::Pending() const {
    std::vector<bool> undone(entries_.size(), false);
    for (const JournalEntry& entry : entries_) {
        if (entry.step == Step::Undone) undone[std::stoull(entry.values[0])] = true;
    }
    std::vector<size_t> pending;
    for (size_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i].step != Step::Undone && !undone[i]) pending.push_back(i);
    }
    return pending;
}

void Journal::CutAfter(size_t index) {
    const off_t end = ends_.at(index);
    if (ftruncate(fd_, end) != 0 || fdatasync(fd_) != 0) {
        const std::string text = words_.Say(Text::JournalNotWritten, {path_, std::strerror(errno)});
        ThrowFatal("%s", text.c_str());
    }
    std::vector<JournalEntry> kept(
        std::make_move_iterator(entries_.begin()),
        std::make_move_iterator(entries_.begin() + static_cast<std::ptrdiff_t>(index) + 1));
    entries_.clear();
    identities_.clear();
    identifies_.clear();
    unidentified_.clear();
    for (JournalEntry& entry : kept) Add(std::move(entry));
    ends_.resize(index + 1);
    size_ = fileSize_ = end;
}

bool Journal::Remove() {
    // Earlier releases wrote a journal anew beside it.
    RemoveLeftoverTemporaries(path_);
    return unlink(path_.c_str()) == 0 || errno == ENOENT;
}

size_t StepBytesOfRun(const std::string& folder, const std::vector<std::string>& names) {
    // Escaped, a value takes at most twice its bytes; the step's name and tabs take the rest.
    const auto line = [](size_t valueBytes) { return 2 * valueBytes + 16; };
    // A file kept, written and identified: its name in each line, a name beside it in two, its
    // identity in one.
    const auto file = [&](size_t name) {
        return 2 * line(2 * name + kMostAddedBytes) + line(name + kMostIdentityBytes);
    };
    size_t bytes = file(std::strlen(kListName));
    const size_t depth = AbsoluteComponents(folder).value_or(std::vector<std::string>{}).size();
    bytes += depth * line(folder.size());
    for (const std::string& name : names) {
        const size_t folders = static_cast<size_t>(
            std::count_if(name.begin(), name.end(), [](char c) { return c == '\\' || c == '/'; }));
        bytes += folders * line(folder.size() + name.size());
        bytes += file(name.size());
    }
    return bytes;
}
