#include "platform/desktop.h"

#include <unistd.h>

#include <cerrno>

#include "platform/whole_file.h"

namespace {

bool HasControl(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// A string value: the format's own escapes for the backslash, and for a blank at either end, which
// a reader would take for the space around the '='.
std::string StringValue(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            out += "\\\\";
        else if (text[i] == ' ' && (i == 0 || i + 1 == text.size()))
            out += "\\s";
        else
            out.push_back(text[i]);
    }
    return out;
}

// One word of Exec, always quoted, with the characters that are special inside quotes escaped and
// '%' doubled so that no word is read as a field code.
std::string ExecWord(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
        if (c == '%') out.push_back('%');
        out.push_back(c);
    }
    return out + "\"";
}

bool SafeFileName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    return name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0;
}

}  // namespace

std::string DesktopFileText(const DesktopEntry& entry) {
    if (HasControl(entry.name) || HasControl(entry.comment) || HasControl(entry.workingFolder) ||
        HasControl(entry.icon))
        return {};
    // GLib looks for the program as the line spells it, "%%" and all, and loads no entry it misses.
    if (entry.command.empty() || entry.command[0].find('%') != std::string::npos) return {};
    std::string exec;
    for (const std::string& word : entry.command) {
        if (HasControl(word)) return {};
        if (!exec.empty()) exec.push_back(' ');
        exec += ExecWord(word);
    }
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + StringValue(entry.name) + "\n";
    if (!entry.comment.empty()) text += "Comment=" + StringValue(entry.comment) + "\n";
    text += "Exec=" + StringValue(exec) + "\n";
    if (!entry.workingFolder.empty()) text += "Path=" + StringValue(entry.workingFolder) + "\n";
    if (!entry.icon.empty()) text += "Icon=" + StringValue(entry.icon) + "\n";
    // Every program started from the menu shows windows of its own.
    text += "Terminal=false\n";
    text += "Categories=Game;\n";
    return text;
}

XdgDesktop::XdgDesktop(std::string applicationsFolder) : folder_(std::move(applicationsFolder)) {}

bool XdgDesktop::Add(const DesktopEntry& entry) {
    if (!SafeFileName(entry.fileName)) return false;
    const std::string text = DesktopFileText(entry);
    if (text.empty()) return false;
    return ReplaceFile(folder_ + "/" + entry.fileName, text, 0644);
}

bool XdgDesktop::Remove(const std::string& fileName) {
    if (!SafeFileName(fileName)) return true;  // no such entry can have been made
    // The entry alone (and what a killed write of it left): the folder is every program's, and stays.
    const std::string path = folder_ + "/" + fileName;
    RemoveLeftoverTemporaries(path);
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}
