/*
 * Tells, for a journal's run, what now stands at the names it wrote or kept aside below the
 * install folder. The constructor reads the journal once. It maps each name to the content
 * identities written there and to the names its files were kept aside under, and it takes the
 * install record's identity. At compares the file at a name against those identities: first by
 * size, then by reading the file's content identity through ContentAt. KeptMayGo builds on At, and
 * SameBytes reads through the same folder handle. Journals before version 3 are judged by device
 * and file numbers only.
 */
#include "setup/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/install_store.h"
#include "setup/entry_name.h"
#include "setup/file_identity.h"
#include "setup/install_list.h"
#include "setup/journal.h"

FolderHandle::Name Below(const std::string& relative) {
    // A name that EntryComponents cannot split gives a default-constructed Name instead of an
    // error.
    return EntryComponents(relative, NameForm::OnDisk).value_or(FolderHandle::Name{});
}

RunFiles::RunFiles(const Journal& journal, FolderHandle& folder)
    : folder_(folder), version_(journal.Version()), run_(journal.RunId()), foundRun_(journal.FoundRunId()) {
    const std::vector<JournalEntry>& entries = journal.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string>& v = entries[i].values;
        // A name kept aside several times collects every kept name. A Wrote entry without an
        // identity is skipped. For Record, a later entry overwrites an earlier one, so the last
        // one wins.
        if (entries[i].step == Step::Kept) kept_[v[0]].push_back(v[1]);
        if (entries[i].step == Step::Wrote && !journal.IdentityOf(i).empty())
            written_[v[0]].push_back(journal.IdentityOf(i));
        if (entries[i].step == Step::Record) recorded_ = journal.IdentityOf(i);
    }
}

Held RunFiles::At(const std::string& relative) {
    struct stat st;
    Reached reached = folder_.Status(Below(relative), st);
    if (reached.state == Reach::Missing) return {Holding::Nothing, reached};
    // Refused means something stands at the name that cannot be taken as the run's file.
    if (reached.state == Reach::Refused) return {Holding::Other, reached};
    if (reached.state == Reach::CouldNot) return {Holding::CouldNot, reached};
    const auto found = written_.find(relative);
    // The empty list serves names the run never wrote. Then holds is false, and for version 3 and
    // later none_of gives Other.
    const std::vector<std::string> none;
    const std::vector<std::string>& wrote = found == written_.end() ? none : found->second;
    const auto holds = [&](const std::string& identity) {
        return std::find(wrote.begin(), wrote.end(), identity) != wrote.end();
    };
    // An earlier release's numbers confirm the very file; they cannot say that another one is there.
    if (version_ < 3) return {holds(NumberIdentity(st)) ? Holding::Runs : Holding::Unknown, reached};
    // Only a file whose size matches some identity written there is read. If the run wrote
    // identities of 10 and 20 bytes, a 15-byte file is Other at once, without a read.
    if (std::none_of(wrote.begin(), wrote.end(),
                     [&](const std::string& identity) { return IdentitySizeIs(identity, st.st_size); }))
        return {Holding::Other, reached};
    const std::optional<std::string> content = ContentAt(relative, reached);
    if (!content) return {Holding::CouldNot, reached};
    return {holds(*content) ? Holding::Runs : Holding::Other, reached};
}

bool RunFiles::KeptAside(const std::string& relative) {
    const auto kept = kept_.find(relative);
    return kept != kept_.end() &&
           std::any_of(kept->second.begin(), kept->second.end(), [&](const std::string& name) {
               // One kept name still found is enough.
               return folder_.Find(Below(name)).state == Reach::Found;
           });
}

bool RunFiles::KeptMayGo(const std::string& relative) {
    const Holding holding = At(relative).holding;
    return holding == Holding::Runs || holding == Holding::Unknown;
}

bool RunFiles::HoldsALaterRun() {
    const std::optional<InstallList> list = ReadInstallListOf(folder_);
    // No list, or a list with an empty run, is not a later run.
    return list && !list->run.empty() && list->run != run_ && list->run != foundRun_;
}

bool RunFiles::AnyKeptAside() {
    return std::any_of(kept_.begin(), kept_.end(), [&](const auto& kept) { return KeptAside(kept.first); });
}

std::optional<bool> RunFiles::SameBytes(const std::string& relative, const std::string& kept,
                                        Reached& reached) {
    struct stat named, aside;
    reached = folder_.Status(Below(relative), named);
    if (reached.state == Reach::CouldNot) return std::nullopt;
    // Missing or refused at either name gives false. Only a name that cannot be looked at gives
    // nothing.
    if (reached.state != Reach::Found) return false;
    reached = folder_.Status(Below(kept), aside);
    if (reached.state == Reach::CouldNot) return std::nullopt;
    if (reached.state != Reach::Found || named.st_size != aside.st_size) return false;
    const std::optional<std::string> one = ContentAt(relative, reached);
    // The kept file is read only when the first read succeeded, so reached tells of the read that
    // failed.
    const std::optional<std::string> other = one ? ContentAt(kept, reached) : std::nullopt;
    if (!other) return std::nullopt;
    // The two content identities are compared, not the files directly.
    return *one == *other;
}

Holding RunFiles::Record(InstallStore& store) const {
    // Only a recorded content identity can confirm the record. Without one, a pre-3 journal cannot
    // tell, and a later one counts the record as another's.
    if (IsContentIdentity(recorded_))
        return RecordIdentity(store) == recorded_ ? Holding::Runs : Holding::Other;
    return version_ < 3 ? Holding::Unknown : Holding::Other;
}

std::optional<std::string> RunFiles::ContentAt(const std::string& relative, Reached& reached) {
    const int fd = folder_.Open(Below(relative), O_RDONLY, 0, reached);
    if (fd < 0) {
        // An open that failed with any other state is turned into CouldNot with ENOENT, so callers
        // always get CouldNot with a reason.
        if (reached.state != Reach::CouldNot) reached = {Reach::CouldNot, ENOENT, reached.path};
        return std::nullopt;
    }
    std::optional<std::string> content = ReadContentIdentity(fd);
    // errno is taken before close, which could change it.
    if (!content) reached = {Reach::CouldNot, errno, reached.path};
    close(fd);
    return content;
}
