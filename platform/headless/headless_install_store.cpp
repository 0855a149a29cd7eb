/*
 * Keeps the install record and the menu entries in public fields for tests. failWrites makes the
 * writing calls fail and leaves the state untouched.
 */
#include "platform/headless/headless_install_store.h"

#include <cerrno>
#include <string>

bool HeadlessInstallStore::Write(const InstallRecord& value) {
    if (failWrites) {
        errno = EIO;
        return false;
    }
    record = value;
    ++writes_;
    return true;
}

std::optional<std::string> HeadlessInstallStore::Bytes() {
    if (!record) return std::nullopt;
    // The text differs after every successful write, even of an equal record, so each write reads
    // as a new record.
    return "write " + std::to_string(writes_);
}

bool HeadlessInstallStore::Remove() {
    // Removing when nothing is stored succeeds even while writes fail, as Desktop::Remove fails
    // only for an entry that is there.
    if (failWrites && record) {
        errno = EIO;
        return false;
    }
    record.reset();
    return true;
}

bool HeadlessDesktop::Remove(const std::string& fileName) {
    // Likewise an absent entry is removed without failing.
    if (failWrites && entries.count(fileName) != 0) return false;
    entries.erase(fileName);
    return true;
}

std::optional<std::string> HeadlessDesktop::WorkingFolder(const std::string& fileName) {
    const auto entry = entries.find(fileName);
    if (entry == entries.end() || entry->second.workingFolder.empty()) return std::nullopt;
    return entry->second.workingFolder;
}

bool HeadlessDesktop::Add(const DesktopEntry& entry) {
    if (failWrites) return false;
    entries[entry.fileName] = entry;
    return true;
}
