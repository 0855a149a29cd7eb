#include "foundation/damaged_file.h"

#include <fcntl.h>
#include <sys/stat.h>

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

// No file of the game's comes near this; a larger one is not copied where it cannot be renamed.
constexpr size_t kMostKept = 64 * 1024 * 1024;

std::mutex& MarkedMutex() {
    static std::mutex m;
    return m;
}

// The files marked damaged, each by the file it was when found (one replaced since is another).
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
    if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The path of what a write of name replaces, and so what is kept: the link's target where a link
// stands there.
std::string KeptPath(const char* name) {
    const std::string path = DiskPathForCreate(name);
    return path.empty() ? path : LinkTarget(path);
}

bool Taken(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool RegularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name the next copy of path is kept as, as far as a look tells; nothing when every one is
// taken.
std::optional<std::string> FreeCopyName(const std::string& path) {
    for (int number = 1; number <= kMostDamagedCopies; ++number)
        if (!Taken(DamagedCopyName(path, number))) return DamagedCopyName(path, number);
    return std::nullopt;
}

std::string FailedAs(const std::string& copyName, int error) {
    return " as \"" + copyName + "\": " + std::strerror(error);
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
    const std::string path = KeptPath(name);
    if (IdOf(path) != marked) return std::nullopt;
    return path;
}

void Unmark(const char* name) {
    std::lock_guard<std::mutex> lock(MarkedMutex());
    Marked().erase(name);
}

void Mark(const char* name, FileId id) {
    std::lock_guard<std::mutex> lock(MarkedMutex());
    Marked().insert_or_assign(name, id);
}

// Logs "\"<name>\" is damaged; <instead>..." (or "cannot be read") and marks what stands at name to
// be kept.
void Report(const char* name, bool unreadable, const std::string& instead, const char* when,
            const String& reason) {
    const std::string path = when != nullptr ? KeptPath(name) : std::string();
    const std::optional<FileId> id = IdOf(path);
    if (id) Mark(name, *id);
    const bool aFile = id && RegularFile(path);
    const std::optional<std::string> copyName = aFile ? FreeCopyName(path) : std::nullopt;
    const std::string kept = copyName ? ", the file is kept as \"" + *copyName + "\" when " + when
                             : id && !aFile
                                 ? std::string(", it is left as it is and not written when ") + when
                                 : "";
    const std::string line = "\"" + std::string(name) + "\" " +
                             (unreadable ? "cannot be read" : "is damaged") + "; " + instead + kept + ": " +
                             std::string(reason.View());
    WriteLog(kLogFile, line.c_str());
}

}  // namespace

std::string DamagedCopyName(const std::string& path, int number) {
    return path + ".bad" + (number > 1 ? std::to_string(number) : "");
}

// A rename that refuses a name that is there takes the copy's name, so a copy another program keeps
// meanwhile is passed, never written over. Where the system has no such rename, the file's bytes are
// written straight into a name made only where none is, so that no copy name ever holds less; that
// copy needs the file to be readable.
std::string KeepAside(const std::string& path, std::string& kept) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return FailedAs(DamagedCopyName(path, 1), errno);
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
        return ": \"" + path + "\" is not a file";
    }
    std::optional<std::string> bytes;
    for (int number = 1; number <= kMostDamagedCopies; ++number) {
        const std::string copy = DamagedCopyName(path, number);
        bool done = false;
        if (!bytes) {
            const NoReplace renamed = RenameNoReplace(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str());
            done = renamed == NoReplace::Done;
            if (renamed == NoReplace::NotAvailable) {
                bytes = ReadWholeFile(path, kMostKept);
                if (!bytes) return FailedAs(copy, errno);
            }
        }
        if (bytes) done = WriteNewFile(copy, *bytes, 0644);
        // The write that follows syncs the folder, which holds both names.
        if (done) {
            kept = copy;
            return "";
        }
        if (errno != EEXIST) return FailedAs(copy, errno);
    }
    errno = EEXIST;
    return ": \"" + DamagedCopyName(path, 1) + "\" to \"" + DamagedCopyName(path, kMostDamagedCopies) +
           "\" are all there";
}

void ReportDamagedFile(const char* name, const std::string& instead, const char* when, const String& reason) {
    Report(name, false, instead, when, reason);
}

void ReportUnreadableFile(const char* name, const std::string& instead, const char* when,
                          const String& reason) {
    Report(name, true, instead, when, reason);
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
    // What is not a file stays as it is, and marked: the write refuses it, and it was warned of.
    if (path && !RegularFile(*path)) return;
    // Keeping is a courtesy to the player: a file that cannot be kept is logged, does not stop the
    // write, and is tried again before the next while it is still there.
    std::string kept;
    const std::string failure = path ? KeepAside(*path, kept) : std::string();
    if (failure.empty()) {
        Unmark(name);
        if (!kept.empty()) {
            const std::string line = "\"" + std::string(name) + "\" is kept as \"" + kept + "\"";
            WriteLog(kLogFile, line.c_str());
        }
        return;
    }
    const std::string line = "\"" + std::string(name) + "\" could not be kept" + failure;
    WriteLog(kLogFile, line.c_str());
}

void ForgetDamagedFile(const char* name) {
    Unmark(name);
}

void WarnNotWritten(const char* name, const std::string& reason) {
    if (ReportedDamaged(name)) return;
    if (const std::optional<FileId> id = IdOf(KeptPath(name))) Mark(name, *id);
    const std::string line = "\"" + std::string(name) + "\" is not written and is left as it is: " + reason;
    WriteLog(kLogFile, line.c_str());
}
