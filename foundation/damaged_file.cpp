#include "foundation/damaged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "foundation/disk_path.h"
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

// The name the next copy of name is kept as, as far as a look tells; nothing when every one is
// taken.
std::optional<std::string> FreeCopyName(const char* name) {
    for (int number = 1; number <= kMostCopies; ++number)
        if (!NameTaken(CopyName(name, number))) return CopyName(name, number);
    return std::nullopt;
}

std::string FailedAs(const std::string& copyName, int error) {
    return " as \"" + copyName + "\": " + std::strerror(error);
}

std::string AllThere(const char* name) {
    return ": \"" + CopyName(name, 1) + "\" to \"" + CopyName(name, kMostCopies) + "\" are all there";
}

// Copies the file at path whole to the first copy of name that is not there; what went wrong, or
// nothing. The copy is written and synced under a temporary name, then put at the first free name
// by a rename that refuses a name that is there: a copy that another game in the same folder keeps
// meanwhile is passed, never written over. Where the system has no such rename, the bytes are
// written straight into a name made only where none is, so that no copy name ever holds less.
std::string CopyWhole(const std::string& path, const char* name) {
    const std::optional<std::string> copyName = FreeCopyName(name);
    if (!copyName) return AllThere(name);
    const std::optional<std::string> bytes = ReadWholeFile(path, kMostKept);
    if (!bytes) return FailedAs(*copyName, errno);
    const std::string firstCopy = DiskPathForCreate(CopyName(name, 1));
    RemoveLeftoverTemporaries(firstCopy);
    const std::string temporary = firstCopy + ".tmp" + std::to_string(getpid());
    if (!WriteNewFile(temporary, *bytes, 0644)) return FailedAs(*copyName, errno);
    bool renames = true;
    for (int number = 1; number <= kMostCopies; ++number) {
        const std::string copy = CopyName(name, number);
        const std::string copyPath = DiskPathForCreate(copy);
        bool kept = false;
        if (renames) {
            const NoReplace renamed =
                RenameNoReplace(AT_FDCWD, temporary.c_str(), AT_FDCWD, copyPath.c_str());
            kept = renamed == NoReplace::Done;
            renames = renamed != NoReplace::NotAvailable;
            if (!renames) unlink(temporary.c_str());
        }
        if (!renames) kept = WriteNewFile(copyPath, *bytes, 0644);
        if (kept) return SyncFolderOf(copyPath) ? "" : FailedAs(copy, errno);
        if (errno != EEXIST) {
            const std::string failure = FailedAs(copy, errno);
            unlink(temporary.c_str());
            return failure;
        }
    }
    unlink(temporary.c_str());
    return AllThere(name);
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
