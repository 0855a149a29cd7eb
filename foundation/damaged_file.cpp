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

std::string CopyName(const char* name) {
    return std::string(name) + ".bad";
}

// Copies the file at path whole to name's copy; what went wrong, or nothing.
std::string CopyWhole(const std::string& path, const char* name) {
    const std::optional<std::string> bytes = ReadWholeFile(path, kMostKept);
    if (!bytes) return std::strerror(errno);
    try {
        FW copy;
        copy.Create(String(CopyName(name).c_str()));
        copy.RawWrite(bytes->data(), static_cast<uint32_t>(bytes->size()));
        copy.Close();
    } catch (const FileWriteError& error) {
        return std::string(error.message.View());
    }
    return {};
}

}  // namespace

void ReportDamagedFile(const char* name, const std::string& instead, const char* when, const String& reason) {
    const std::optional<std::string> path = FindDiskFile(name);
    const std::optional<FileId> id = path ? IdOf(*path) : std::nullopt;
    if (id) {
        std::lock_guard<std::mutex> lock(MarkedMutex());
        Marked().insert_or_assign(name, *id);
    }
    const std::string kept = id ? ", the file is kept as \"" + CopyName(name) + "\" when " + when : "";
    const std::string line =
        "\"" + std::string(name) + "\" is damaged; " + instead + kept + ": " + std::string(reason.View());
    WriteLog(kLogFile, line.c_str());
}

void KeepDamagedFile(const char* name) {
    std::optional<FileId> marked;
    {
        std::lock_guard<std::mutex> lock(MarkedMutex());
        const auto found = Marked().find(name);
        if (found == Marked().end()) return;
        marked = found->second;
    }
    const std::optional<std::string> path = FindDiskFile(name);
    // The copy is a courtesy to the player: one that cannot be made is logged, does not stop the
    // write, and is tried again before the next while the damaged file is still there.
    std::string failure;
    if (path && IdOf(*path) == marked) failure = CopyWhole(*path, name);
    if (failure.empty()) {
        ForgetDamagedFile(name);
        return;
    }
    const std::string line =
        "\"" + std::string(name) + "\" could not be kept as \"" + CopyName(name) + "\": " + failure;
    WriteLog(kLogFile, line.c_str());
}

void ForgetDamagedFile(const char* name) {
    std::lock_guard<std::mutex> lock(MarkedMutex());
    Marked().erase(name);
}
