#include "setup/menu_entries.h"

#include "setup/entry_name.h"
#include "setup/folder_handle.h"
#include "setup/setup_texts.h"
#include "setup/setup_words.h"

namespace {

// "setup.mes" numbers: the entry's shown name, and the document it opens (0: a program). The
// built-in name stands in for a name the message file lacks: the game is installed by then.
struct MenuItem {
    const char* fileName;
    uint32_t nameMessage;
    uint32_t documentMessage;
    const char* program;
    Text comment;  // the description the entry carries
    Text builtInName;
};

const MenuItem kItems[] = {
    {"vondrel.desktop", 7, 0, "Vondrel", Text::CommentGame, Text::NameGame},
    {"vondrel-release-notes.desktop", 8, 21, nullptr, Text::CommentReleaseNotes, Text::NameReleaseNotes},
    {"vondrel-whats-new.desktop", 9, 20, nullptr, Text::CommentWhatsNew, Text::NameWhatsNew},
    {"vondrel-license.desktop", 29, 27, nullptr, Text::CommentLicense, Text::NameLicense},
    {"vondrel-language.desktop", 19, 0, "Tonvik", Text::CommentLanguage, Text::NameLanguage},
    {"vondrel-uninstall.desktop", 26, 0, "uninstall", Text::CommentUninstall, Text::NameUninstall},
};

// The document's name relative to the folder, as the opener is given it from there
// ("./Docs/License.txt"); empty when the name would leave the folder or cannot be reached.
std::string DocumentName(FolderHandle& held, const std::string& name) {
    const auto parts = EntryComponents(name);
    if (!parts) return {};
    const Reach state = held.Find(*parts).state;
    if (state != Reach::Found && state != Reach::Missing) return {};
    std::string relative = ".";
    for (const std::string& part : *parts) relative += "/" + part;
    return relative;
}

// A folder's path as an entry's working folder names it: no '/' at the end, but for the root folder.
std::string_view WithoutEndSlash(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return folder;
}

}  // namespace

const std::vector<std::string>& MenuEntryFileNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const MenuItem& item : kItems) list.emplace_back(item.fileName);
        return list;
    }();
    return names;
}

RemovedEntries RemoveMenuEntries(Desktop& desktop, const std::string& folder, MenuEntriesOf which) {
    RemovedEntries entries;
    for (const MenuItem& item : kItems) {
        const bool uninstaller = item.program != nullptr && std::string_view(item.program) == "uninstall";
        if (which != MenuEntriesOf::All && uninstaller != (which == MenuEntriesOf::Uninstaller)) continue;
        const std::optional<std::string> startsIn = desktop.WorkingFolder(item.fileName);
        if (!startsIn || WithoutEndSlash(*startsIn) != WithoutEndSlash(folder)) continue;
        (desktop.Remove(item.fileName) ? entries.removed : entries.left).emplace_back(item.fileName);
    }
    return entries;
}

std::vector<DesktopEntry> MenuEntries(const std::string& folder, SetupTexts& texts, const Words& words) {
    const std::string workingFolder(WithoutEndSlash(folder));
    FolderHandle held(folder);
    const bool hasIcon = held.Find({kGameIconFile}).state == Reach::Found;
    std::vector<DesktopEntry> entries;
    for (const MenuItem& item : kItems) {
        DesktopEntry entry;
        entry.fileName = item.fileName;
        const std::optional<String> name = texts.Find(item.nameMessage);
        entry.name = name ? texts.Utf8(name->View()) : words.Say(item.builtInName);
        entry.comment = words.Say(item.comment);
        entry.workingFolder = workingFolder;
        if (hasIcon) entry.icon = folder + kGameIconFile;
        // A document lies on the install's drive too, but is no program a menu can try: the game's
        // program tells whether that drive is there.
        entry.tryExec = folder + (item.program != nullptr ? item.program : kItems[0].program);
        if (item.program != nullptr) {
            // Named from the entry's Path, through env: GLib, which most desktops' launchers use,
            // loads an entry only when it finds the Exec line's program as written, before the
            // line's "%%" is read as '%', so the program word holds nothing of the folder's name.
            entry.command = {"env", std::string("./") + item.program};
        } else {
            // Named from the entry's Path too: a launcher that reads the Exec line's escapes its
            // own way ("%%", quotes) never meets the folder's name there.
            const std::optional<String> named = texts.Find(item.documentMessage);
            const std::string document = named ? DocumentName(held, named->Text()) : std::string();
            if (document.empty()) continue;
            entry.command = {"xdg-open", document};
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
