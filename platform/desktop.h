// The desktop's application menu: entries that start the game and its tools or open its documents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DesktopEntry {
    std::string fileName;  // fixed ASCII name, "vondrel.desktop"
    std::string name;      // shown in the menu, UTF-8
    std::string comment;
    std::vector<std::string> command;  // program and arguments, each passed as one word
    std::string workingFolder;
    std::string icon;  // the picture the menu shows for it: an image file's absolute path; empty: none
    // A program's absolute path that must be there and runnable for the entry to be shown (TryExec=),
    // so that menus hide an entry whose drive is away or cannot run it; empty: none.
    std::string tryExec;
};

class Desktop {
  public:
    virtual ~Desktop() = default;
    // False when the entry could not be written (or cannot be expressed safely).
    virtual bool Add(const DesktopEntry& entry) = 0;
    // False when the entry is there and could not be removed.
    virtual bool Remove(const std::string& fileName) = 0;
    // The working folder the entry of that file name starts in (its Path=), which names the install
    // it belongs to; nothing when no such entry is there, it names none, or it cannot be read.
    virtual std::optional<std::string> WorkingFolder(const std::string& fileName) = 0;
    // Where the entries are kept, for messages.
    virtual std::string Location() const = 0;
};

// freedesktop ".desktop" files in one applications folder ("<data home>/applications").
class XdgDesktop final : public Desktop {
  public:
    explicit XdgDesktop(std::string applicationsFolder);

    bool Add(const DesktopEntry& entry) override;
    // Removes the entry's file alone: the folder is every program's.
    bool Remove(const std::string& fileName) override;
    std::optional<std::string> WorkingFolder(const std::string& fileName) override;
    std::string Location() const override { return folder_; }

    const std::string& Folder() const { return folder_; }

  private:
    std::string folder_;
};

// The text of a ".desktop" file for entry; empty when a value holds a control character, which
// the format cannot carry, or the program's name holds a '%', which the launchers that check the
// program before they read the Exec line's escapes (GLib's) never find.
std::string DesktopFileText(const DesktopEntry& entry);
// The working folder (Path=) of the text of a ".desktop" file, its escapes read; nothing when its
// main group names none.
std::optional<std::string> DesktopFileWorkingFolder(std::string_view text);
