#include "platform/install_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/whole_file.h"

namespace {

// A record is a few hundred bytes; anything far larger is not ours.
constexpr size_t kMaxRecordBytes = 64 * 1024;

// Values are kept on one line each; a line end inside one would forge further keys.
bool FitsOnOneLine(const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

IniInstallStore::IniInstallStore(std::string configHome)
    : folder_(std::move(configHome) + "/Dorn/Vondrel"), file_(folder_ + "/install.ini") {}

std::optional<InstallRecord> IniInstallStore::Read() {
    const std::optional<std::string> content = ReadWholeFile(file_, kMaxRecordBytes);
    InstallRecord record;
    if (!content) return errno == EFBIG ? std::optional<InstallRecord>(record) : std::nullopt;
    size_t start = 0;
    while (start < content->size()) {
        size_t end = content->find('\n', start);
        if (end == std::string::npos) end = content->size();
        std::string line = content->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // The first of a repeated key counts, as a reader of the original file would see it.
        if (key == "path" && record.path.empty()) record.path = std::move(value);
        if (key == "DisplayName" && record.displayName.empty()) record.displayName = std::move(value);
        if (key == "UninstallString" && record.uninstallCommand.empty())
            record.uninstallCommand = std::move(value);
        if (key == "RunId" && record.run.empty()) record.run = std::move(value);
    }
    return record;
}

int IniInstallStore::ReadError() {
    const int fd = OpenRegularFile(file_);
    if (fd < 0) return NotThere(errno) ? 0 : errno;
    close(fd);
    return 0;
}

std::optional<std::string> IniInstallStore::Bytes() {
    return ReadWholeFile(file_, kMaxRecordBytes);
}

bool IniInstallStore::Write(const InstallRecord& record) {
    if (!FitsOnOneLine(record.path) || !FitsOnOneLine(record.displayName) ||
        !FitsOnOneLine(record.uninstallCommand) || !FitsOnOneLine(record.run)) {
        errno = EINVAL;
        return false;
    }
    const std::string text = "[Vondrel]\npath=" + record.path + "\nDisplayName=" + record.displayName +
                             "\nUninstallString=" + record.uninstallCommand + "\n" +
                             (record.run.empty() ? std::string() : "RunId=" + record.run + "\n");
    return ReplaceFile(file_, text, 0644);
}

bool IniInstallStore::Remove() {
    RemoveLeftoverTemporaries(file_);
    if (unlink(file_.c_str()) != 0 && errno != ENOENT) return false;
    // Only emptied folders go; another program of the maker may keep its own there.
    rmdir(folder_.c_str());
    rmdir(folder_.substr(0, folder_.rfind('/')).c_str());
    return true;
}

void IniInstallStore::RemoveLeftovers() {
    RemoveLeftoverTemporaries(file_);
}
