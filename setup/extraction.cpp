#include "setup/extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/code_page.h"
#include "platform/whole_file.h"
#include "setup/entry_name.h"
#include "setup/file_identity.h"
#include "setup/folder_handle.h"
#include "setup/install_folder.h"
#include "setup/install_list.h"
#include "setup/journal.h"
#include "setup/kept_files.h"

namespace {

// The piece an entry is copied in: a FUSE drive (exFAT, FAT, NTFS) pays for every write call.
constexpr uint32_t kCopyBlock = 64 * 1024;

using Name = FolderHandle::Name;

// The archive keeps no file modes: the programs are made runnable by name.
bool IsProgram(const Name& parts) {
    if (parts.size() != 1) return false;
    for (const char* program : kGamePrograms) {
        if (FD::CompareNames(parts[0].c_str(), program) == 0) return true;
    }
    return false;
}

// The name as the journal writes it: '/' between the components.
std::string OnDisk(const Name& parts) {
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    return path;
}

// Why setup does not write through a name it was refused.
Text Refusal(const Reached& reached) {
    return OnAnotherMount(reached) ? Text::RefusedMount : Text::RefusedLink;
}

[[noreturn]] void Throw(const std::string& text) {
    ThrowFatal("%s", text.c_str());
}

// The temporary a file of this run is written under, through the install folder's handle; each
// failure names the file it is written for, with the system's reason.
class OutFile {
  public:
    OutFile(FolderHandle& folder, const Name& temporary, mode_t mode, std::string shown, const Words& words)
        : shown_(std::move(shown)), words_(words) {
        Reached reached;
        fd_ = folder.Open(temporary, O_WRONLY | O_CREAT | O_EXCL, mode, reached);
        if (reached.state == Reach::Refused) Throw(words_.Say(Refusal(reached), {shown_}));
        if (fd_ < 0)
            Throw(words_.Say(Text::CannotCreate,
                             {shown_, WhyNotMade(temporary.back(), reached.error, words_)}));
    }
    ~OutFile() {
        if (fd_ >= 0) close(fd_);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    void Write(std::string_view bytes) {
        if (!WriteAll(fd_, bytes)) Failed();
        digest_.Update(bytes);
    }
    // What it holds, taken as it was written.
    std::string Identity() const { return digest_.Identity(); }
    // Whole on the disk before it is put at its name.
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
    ContentDigest digest_;
};

class Extraction {
  public:
    Extraction(const std::string& folder, InstallControl& control, const ExtractionTexts& texts,
               Journal& journal)
        : folder_(folder), handle_(folder), control_(control), texts_(texts), journal_(journal) {
        const Reached& opened = handle_.Opened();
        if (opened.state != Reach::Found)
            Throw(texts_.words.Say(Text::CannotEnter,
                                   {folder_, std::strerror(opened.error != 0 ? opened.error : ENOENT)}));
    }
    ~Extraction() {
        if (listFd_ >= 0) close(listFd_);
    }
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    bool Run(BlockReader& reader, const EntryHook& afterEntry, const CommitStep& commit) {
        FD::File archive(&reader, 2, 10);
        const auto entries = CheckedEntries(archive, reader.Name().Text());
        OpenList(entries);
        const auto count = static_cast<uint32_t>(entries.size());
        std::vector<uint8_t> block(kCopyBlock);
        for (uint32_t i = 0; i < count; ++i) {
            const char* name = archive.EntryAt(i).name;
            control_.BeginEntry(name);
            const bool there = Place(entries[i]);
            // A name the archive gives twice is listed once.
            if (ours_.count(OnDisk(entries[i])) == 0) AddToList(std::string(name) + "\n");
            EntryBlockReader entry(&archive);
            entry.Open(name);
            PutFile(entries[i], there, IsProgram(entries[i]) ? 0755 : 0644, [&](OutFile& out) {
                for (uint32_t n = entry.Read(block.data(), kCopyBlock); n != 0;
                     n = entry.Read(block.data(), kCopyBlock))
                    out.Write({reinterpret_cast<const char*>(block.data()), n});
            });
            control_.SetPercent(static_cast<int32_t>(uint64_t{i} * 100 / count));
            if (afterEntry) afterEntry(i);
            if (control_.AbortRequested()) return false;
        }
        // Every file written, and every file kept aside, keeps its name after a power cut once the
        // install is recorded.
        CloseList();
        if (commit) {
            commit([this](const std::string& name, std::string_view bytes) { PlaceUnlisted(name, bytes); });
        }
        control_.SetPercent(100);
        return true;
    }

  private:
    // Every entry's components, or the error for the first name that leaves the folder.
    std::vector<Name> CheckedEntries(const FD::File& archive, const std::string& archivePath) {
        std::vector<Name> entries;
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

    // Makes the file's folders (each journaled first); whether a file of its name is there.
    bool Place(const Name& parts) {
        if (parts.size() > 1) {
            const Reached made = handle_.Make(
                Name(parts.begin(), parts.end() - 1),
                [this](const std::string& below) { journal_.Append(Step::Made, {folder_ + below}); });
            if (made.state == Reach::Refused && (made.error == ELOOP || OnAnotherMount(made)))
                Throw(texts_.words.Say(Refusal(made), {made.path}));
            // A folder that is there as something else cannot be made either.
            if (made.state != Reach::Found) {
                const int error = made.error != 0                ? made.error
                                  : made.state == Reach::Missing ? ENOENT
                                                                 : ENOTDIR;
                Throw(texts_.folderError + made.path + ": " +
                      WhyNotMade(made.path.substr(made.path.rfind('/') + 1), error, texts_.words));
            }
        }
        const Reached file = handle_.Find(parts);
        if (file.state == Reach::Refused) Throw(texts_.words.Say(Refusal(file), {file.path}));
        if (file.state == Reach::CouldNot)
            Throw(texts_.words.Say(Text::CannotCreate, {file.path, std::strerror(file.error)}));
        return file.state == Reach::Found;
    }

    // A name beside parts' file that nothing has, of the form free gives; the whole path below the
    // folder, as the journal writes it. The error of a file that cannot be replaced when none is free.
    std::string FreeBeside(const Name& parts,
                           std::string (*free)(const std::string&,
                                               const std::function<bool(const std::string&)>&)) {
        Name probe = parts;
        const std::string name = free(OnDisk(parts), [&](const std::string& path) {
            probe.back() = path.substr(path.rfind('/') + 1);
            return handle_.Find(probe).state != Reach::Missing;
        });
        if (name.empty()) CannotReplace(parts, {Reach::CouldNot, EEXIST, {}});
        return name;
    }

    [[noreturn]] void CannotReplace(const Name& parts, const Reached& how) {
        const std::string shown = handle_.PathOf(parts);
        if (how.state == Reach::Refused) Throw(texts_.words.Say(Text::RefusedLink, {shown}));
        const int error = how.error != 0 ? how.error : ENOENT;
        Throw(texts_.words.Say(Text::CannotReplace, {shown, WhyNotMade(parts.back(), error, texts_.words)}));
    }

    // A file of this run on its way to its name: written whole under its temporary, then put there.
    struct Placing {
        Name parts, temporary, kept;
        bool first;  // the first time this run writes the name
        bool keep;   // the file there is to be kept aside
    };

    // Begins the file at parts: a file that is there (there) is to be kept aside as the undo's copy,
    // one this run wrote already (the archive names it twice) replaced, and the file written under a
    // temporary name beside it. The journal has each name before it is made.
    Placing BeginFile(const Name& parts, bool there) {
        const std::string path = OnDisk(parts);
        const bool first = ours_.insert(path).second;
        Placing placing{parts, parts, parts, first, first && there};
        if (placing.keep) {
            const std::string keptPath = FreeBeside(parts, FreeKeptPath);
            placing.kept.back() = keptPath.substr(keptPath.rfind('/') + 1);
            journal_.Append(Step::Kept, {path, keptPath});
        }
        const std::string temporaryPath = FreeBeside(parts, FreeTemporaryPath);
        placing.temporary.back() = temporaryPath.substr(temporaryPath.rfind('/') + 1);
        journal_.Append(Step::Wrote, {path, temporaryPath});
        return placing;
    }

    // Puts the file written whole under its temporary, and on the disk, at its name, once the
    // journal has its identity (what it holds): the name holds the old file or the new one, whole,
    // at every moment (on a drive without second names for a file it is missing for a moment, never
    // cut).
    void EndFile(const Placing& placing, const std::string& identity) {
        const Name& parts = placing.parts;
        journal_.Append(Step::Written, {OnDisk(parts), identity});
        bool oldStands = !placing.first;
        if (placing.keep) {
            const Reached linked = handle_.Link(parts, placing.kept.back());
            oldStands = linked.state == Reach::Found;
            if (!oldStands && (linked.state != Reach::CouldNot || !LinksUnavailable(linked.error)))
                CannotReplace(parts, linked);
            if (!oldStands) {
                const Reached aside = handle_.Rename(parts, placing.kept.back());
                if (aside.state != Reach::Found) CannotReplace(parts, aside);
            }
        }
        // A new name is never put over a file that came there since the look.
        const Reached placed = oldStands ? handle_.Replace(placing.temporary, parts.back())
                                         : handle_.Rename(placing.temporary, parts.back());
        if (placed.state != Reach::Found) CannotReplace(parts, placed);
    }

    // Writes the file at parts whole and puts it at its name (BeginFile, EndFile).
    void PutFile(const Name& parts, bool there, mode_t mode, const std::function<void(OutFile&)>& write) {
        const Placing placing = BeginFile(parts, there);
        OutFile out(handle_, placing.temporary, mode, handle_.PathOf(parts), texts_.words);
        write(out);
        out.Close();
        EndFile(placing, out.Identity());
    }

    void PlaceUnlisted(const std::string& name, std::string_view bytes) {
        const bool there = Place({name});
        PutFile({name}, there, 0644, [&](OutFile& out) { out.Write(bytes); });
        SyncFolders();
    }

    // The folders that gained a name, on the disk.
    void SyncFolders() {
        std::string failed;
        if (!handle_.SyncChanged(&failed))
            Throw(texts_.words.Say(Text::CannotWrite, {failed, std::strerror(errno)}));
    }

    [[noreturn]] void ListFailed(const std::string& reason) {
        Throw(texts_.words.Say(Text::FileAndReason, {texts_.listError, folder_ + kListName, reason}));
    }

    // The run's list is written as every file is, under its temporary: the line of the run, the
    // names of the list there that the run does not write (entries), each once, then a line before
    // each file.
    void OpenList(const std::vector<Name>& entries) {
        const Reached place = handle_.Find({kListName});
        if (place.state == Reach::Refused) ListFailed(texts_.words.Say(Text::LinkStandsThere));
        if (place.state == Reach::CouldNot) ListFailed(std::strerror(place.error));
        Reached opened;
        const std::optional<InstallList> held = ReadInstallListOf(handle_, &opened);
        if (!held) ListFailed(std::strerror(opened.error));
        std::set<Name> listed(entries.begin(), entries.end());
        std::string kept = RunLine(journal_.RunId());
        for (const std::string& name : NamesOnce(held->names, listed)) kept += name + "\n";
        list_ = BeginFile({kListName}, place.state == Reach::Found);
        listFd_ = handle_.Open(list_->temporary, O_WRONLY | O_CREAT | O_EXCL, 0644, opened);
        if (listFd_ < 0) ListFailed(std::strerror(opened.error));
        AddToList(kept);
    }

    // Straight to the run's list, not buffered: a line is there before the file it names.
    void AddToList(const std::string& lines) {
        if (!WriteAll(listFd_, lines)) ListFailed(std::strerror(errno));
        listDigest_.Update(lines);
    }

    // On the disk, whole and by its name, with every folder that gained a name, before the install
    // is recorded.
    void CloseList() {
        const int fd = listFd_;
        listFd_ = -1;
        const bool synced = fsync(fd) == 0;
        if (close(fd) != 0 || !synced) ListFailed(std::strerror(errno));
        EndFile(*list_, listDigest_.Identity());
        SyncFolders();
    }

    std::string folder_;
    FolderHandle handle_;
    InstallControl& control_;
    const ExtractionTexts& texts_;
    Journal& journal_;
    CodePageConverter codePage_;
    std::optional<Placing> list_;
    int listFd_ = -1;
    ContentDigest listDigest_;
    std::set<std::string> ours_;  // the names this run wrote, as the journal writes them
};

}  // namespace

bool ExtractArchive(const std::string& folder, BlockReader& archive, InstallControl& control,
                    const ExtractionTexts& texts, Journal& journal, const EntryHook& afterEntry,
                    const CommitStep& commit) {
    Extraction extraction(folder, control, texts, journal);
    return extraction.Run(archive, afterEntry, commit);
}
