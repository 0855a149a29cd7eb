#include "foundation/damaged_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "foundation/disk_path.h"
#include "foundation/fw.h"
#include "foundation/log_writer.h"
#include "platform/whole_file.h"

namespace {

// No file of the game's comes near this; a larger one is not copied.
constexpr size_t kMostKept = 64 * 1024 * 1024;
// Copies of one file kept at most: "<name>.bad" and "<name>.bad2" to "<name>.bad<this>".
constexpr int kMostCopies = 99;

std::mutex& MarkedMutex() {
    static std::mutex m;
    return m;
}

// The files marked damaged, each by the file it was when found: one replaced since is another.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};
std::map<std::string, FileId>& Marked() {
    static std::map<std::string, FileId> files;
    return files;
}

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::string CopyName(const char* name, int number) {
    return std::string(name) + ".bad" + (number > 1 ? std::to_string(number) : "");
}

// Whether anything on disk has the name, in any letter case; a name that cannot be looked at is
// taken too, so that no copy kept is ever written over.
bool NameTaken(const std::string& name) {
    const std::string path = DiskPathForCreate(name);
    struct stat st;
    return path.empty() || lstat(path.c_str(), &st) == 0 || !NotThere(errno);
}

// The name the next copy of name is kept as; nothing when every one is taken.
std::optional<std::string> FreeCopyName(const char* name) {
    for (int number = 1; number <= kMostCopies; ++number)
        if (!NameTaken(CopyName(name, number))) return CopyName(name, number);
    return std::nullopt;
}

// Copies the file at path whole to the next free copy of name; what went wrong, or nothing.
std::string CopyWhole(const std::string& path, const char* name) {
    const std::optional<std::string> copyName = FreeCopyName(name);
    if (!copyName)
        return ": \"" + CopyName(name, 1) + "\" to \"" + CopyName(name, kMostCopies) + "\" are all there";
    const std::string failed = " as \"" + *copyName + "\": ";
    const std::optional<std::string> bytes = ReadWholeFile(path, kMostKept);
    if (!bytes) return failed + std::strerror(errno);
    try {
        FW copy;
        copy.Create(String(copyName->c_str()));
        copy.RawWrite(bytes->data(), static_cast<uint32_t>(bytes->size()));
        copy.Close();
    } catch (const FileWriteError& error) {
        return failed + std::string(error.message.View());
    }
    return {};
}

// The path of name when it is marked damaged and is still the file that was found so.
std::optional<std::string> MarkedPath(const char* name) {
    std::optional<FileId> marked;
    {
        std::lock_guard<std::mutex> lock(MarkedMutex());
        const auto found = Marked().find(name);
        if (found == Marked().end()) return std::nullopt;
        marked = found->second;
    }
    std::optional<std::string> path = FindDiskFile(name);
    if (!path || IdOf(*path) != marked) return std::nullopt;
    return path;
}

}  // namespace

void ReportDamagedFile(const char* name, const std::string& instead, const char* when, const String& reason) {
    const std::optional<std::string> path = when != nullptr ? FindDiskFile(name) : std::nullopt;
    const std::optional<FileId> id = path ? IdOf(*path) : std::nullopt;
    if (id) {
        std::lock_guard<std::mutex> lock(MarkedMutex());
        Marked().insert_or_assign(name, *id);
    }
    const std::optional<std::string> copyName = id ? FreeCopyName(name) : std::nullopt;
    const std::string kept = copyName ? ", the file is kept as \"" + *copyName + "\" when " + when : "";
    const std::string line =
        "\"" + std::string(name) + "\" is damaged; " + instead + kept + ": " + std::string(reason.View());
    WriteLog(kLogFile, line.c_str());
}

bool ReportedDamaged(const char* name) {
    return MarkedPath(name).has_value();
}

void KeepDamagedFile(const char* name) {
    {
        std::lock_guard<std::mutex> lock(MarkedMutex());
        if (!Marked().contains(name)) return;
    }
    const std::optional<std::string> path = MarkedPath(name);
    // The copy is a courtesy to the player: one that cannot be made is logged, does not stop the
    // write, and is tried again before the next while the damaged file is still there.
    const std::string failure = path ? CopyWhole(*path, name) : std::string();
    if (failure.empty()) {
        ForgetDamagedFile(name);
        return;
    }
    const std::string line = "\"" + std::string(name) + "\" could not be kept" + failure;
    WriteLog(kLogFile, line.c_str());
}

void ForgetDamagedFile(const char* name) {
    std::lock_guard<std::mutex> lock(MarkedMutex());
    Marked().erase(name);
}
