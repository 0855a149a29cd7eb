#include "setup/extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/code_page.h"
#include "platform/whole_file.h"
#include "setup/entry_name.h"
#include "setup/install_folder.h"
#include "setup/install_list.h"
#include "setup/journal.h"
#include "setup/kept_files.h"

namespace {

constexpr uint32_t kCopyBlock = 1024;
// Files are placed from the working folder, the install folder: the engine takes relative names.
const std::string kHere;

// The archive keeps no file modes: the programs are made runnable by name.
bool IsProgram(const std::vector<std::string>& parts) {
    if (parts.size() != 1) return false;
    for (const char* program : kGamePrograms) {
        if (FD::CompareNames(parts[0].c_str(), program) == 0) return true;
    }
    return false;
}

[[noreturn]] void Throw(const std::string& text) {
    ThrowFatal("%s", text.c_str());
}

// A file this run writes, never through a link; each failure names the file and the system's
// reason.
class OutFile {
  public:
    OutFile(const std::string& path, const std::string& shown, mode_t mode, bool again, const Words& words)
        : shown_(shown), words_(words) {
        // A file this run wrote already (the archive names it twice) is written anew; any other is new.
        const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (again ? O_TRUNC : O_EXCL);
        fd_ = open(path.c_str(), flags, mode);
        if (fd_ < 0) Throw(words_.Say(Text::CannotCreate, {shown_, std::strerror(errno)}));
    }
    ~OutFile() {
        if (fd_ >= 0) close(fd_);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    void Write(std::string_view bytes) {
        if (!WriteAll(fd_, bytes)) Failed();
    }
    // On the disk before the record says the file is installed.
    void Close() {
        const int fd = fd_;
        fd_ = -1;
        const bool synced = fdatasync(fd) == 0;
        if (close(fd) != 0 || !synced) Failed();
    }

  private:
    [[noreturn]] void Failed() { Throw(words_.Say(Text::CannotWrite, {shown_, std::strerror(errno)})); }

    std::string shown_;
    const Words& words_;
    int fd_ = -1;
};

class Extraction {
  public:
    Extraction(const std::string& folder, InstallControl& control, const ExtractionTexts& texts,
               Journal& journal)
        : folder_(folder), control_(control), texts_(texts), journal_(journal) {}
    ~Extraction() {
        if (list_ >= 0) close(list_);
    }
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    bool Run(BlockReader& reader, const EntryHook& afterEntry, const CommitStep& commit) {
        FD::File archive(&reader, 2, 10);
        const auto entries = CheckedEntries(archive, reader.Name().Text());
        OpenList();
        const auto count = static_cast<uint32_t>(entries.size());
        for (uint32_t i = 0; i < count; ++i) {
            const char* name = archive.EntryAt(i).name;
            control_.BeginEntry(name);
            const std::string path = Place(entries[i]);
            AddToList(name);
            EntryBlockReader entry(&archive);
            entry.Open(name);
            const bool again = !TakeOver(path);
            folders_.insert(path.substr(0, path.rfind('/') + 1));
            OutFile out(path, folder_ + path, IsProgram(entries[i]) ? 0755 : 0644, again, texts_.words);
            uint8_t block[kCopyBlock];
            for (uint32_t n = entry.Read(block, kCopyBlock); n != 0; n = entry.Read(block, kCopyBlock))
                out.Write({reinterpret_cast<const char*>(block), n});
            out.Close();
            control_.SetPercent(static_cast<int32_t>(uint64_t{i} * 100 / count));
            if (afterEntry) afterEntry(i);
            if (control_.AbortRequested()) return false;
        }
        CloseList();
        // Every file written, and every file kept aside, keeps its name after a power cut once the
        // install is recorded.
        for (const std::string& folder : folders_) {
            if (!SyncFolderOf(folder.empty() ? "./" : folder))
                Throw(texts_.words.Say(Text::CannotWrite, {folder_ + folder, std::strerror(errno)}));
        }
        if (commit) {
            commit([this](const std::string& name, std::string_view bytes) { PlaceUnlisted(name, bytes); });
        }
        control_.SetPercent(100);
        return true;
    }

  private:
    // Every entry's components, or the error for the first name that leaves the folder.
    std::vector<std::vector<std::string>> CheckedEntries(const FD::File& archive,
                                                         const std::string& archivePath) {
        std::vector<std::vector<std::string>> entries;
        for (uint32_t i = 0; i < archive.EntryCount(); ++i) {
            const char* name = archive.EntryAt(i).name;
            auto parts = EntryComponents(name);
            if (!parts) {
                const std::string shown = codePage_.ToUtf8(std::string(name).substr(0, 260));
                Throw(texts_.words.Say(Text::HostileEntry, {archivePath, shown}));
            }
            entries.push_back(std::move(*parts));
        }
        return entries;
    }

    // The file's path from the working folder, its folders made (each journaled first).
    std::string Place(const std::vector<std::string>& parts) {
        const PlacedPath place = PlaceFile(kHere, parts, true, [this](const std::string& path) {
            journal_.Append(Step::Made, {folder_ + path});
        });
        if (place.state == PathState::Found || place.state == PathState::Missing) return place.path;
        const std::string path = folder_ + place.path;
        // A folder that is there as something else cannot be made either.
        if (place.state == PathState::CannotCreate || place.state == PathState::NotAFolder)
            Throw(texts_.folderError + path + ": " + std::strerror(errno));
        Throw(texts_.words.Say(Text::RefusedLink, {path}));
    }

    // Makes the file at path this run's, the journal first: a file that is there is kept aside. False
    // for a file this run wrote already, which is written again.
    bool TakeOver(const std::string& path) {
        if (!ours_.insert(path).second) return false;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            const std::string kept = FreeKeptPath(path);
            const auto cannot = [&](int error) {
                Throw(texts_.words.Say(Text::CannotReplace, {folder_ + path, std::strerror(error)}));
            };
            if (kept.empty()) cannot(EEXIST);
            journal_.Append(Step::Kept, {path, kept});
            if (!RenameNoReplace(path, kept)) cannot(errno);
        }
        journal_.Append(Step::Wrote, {path});
        return true;
    }

    void PlaceUnlisted(const std::string& name, std::string_view bytes) {
        const std::string path = Place({name});
        const bool again = !TakeOver(path);
        OutFile out(path, folder_ + path, 0644, again, texts_.words);
        out.Write(bytes);
        out.Close();
        if (!SyncFolderOf(path))
            Throw(texts_.words.Say(Text::CannotWrite, {folder_ + path, std::strerror(errno)}));
    }

    [[noreturn]] void ListFailed(const std::string& reason) {
        Throw(texts_.words.Say(Text::FileAndReason, {texts_.listError, folder_ + listPath_, reason}));
    }

    void OpenList() {
        const PlacedPath place = PlaceFile(kHere, {kListName}, false);
        listPath_ = place.path;
        if (place.state != PathState::Found && place.state != PathState::Missing)
            ListFailed(texts_.words.Say(Text::LinkStandsThere));
        struct stat st;
        const bool there = place.state == PathState::Found && stat(place.path.c_str(), &st) == 0;
        journal_.Append(Step::List, {there ? std::to_string(st.st_size) : "none"});
        list_ = open(place.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (list_ < 0) ListFailed(std::strerror(errno));
    }

    // Straight to the file, not buffered: a run killed after this leaves the line naming its file.
    void AddToList(const char* name) {
        const std::string line = std::string(name) + "\n";
        if (!WriteAll(list_, line)) ListFailed(std::strerror(errno));
    }

    // On the disk, whole and by its name, before the install is recorded.
    void CloseList() {
        const int fd = list_;
        list_ = -1;
        const bool synced = fsync(fd) == 0;
        if (close(fd) != 0 || !synced || !SyncFolderOf(listPath_)) ListFailed(std::strerror(errno));
    }

    std::string folder_;
    InstallControl& control_;
    const ExtractionTexts& texts_;
    Journal& journal_;
    CodePageConverter codePage_;
    int list_ = -1;
    std::string listPath_;
    std::set<std::string> ours_;     // the paths this run wrote
    std::set<std::string> folders_;  // the folders it wrote them into, "" or ending with '/'
};

}  // namespace

bool ExtractArchive(const std::string& folder, BlockReader& archive, InstallControl& control,
                    const ExtractionTexts& texts, Journal& journal, const EntryHook& afterEntry,
                    const CommitStep& commit) {
    Extraction extraction(folder, control, texts, journal);
    return extraction.Run(archive, afterEntry, commit);
}
