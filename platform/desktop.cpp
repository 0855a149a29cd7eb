#include "platform/desktop.h"

#include <unistd.h>

#include <cerrno>

#include "platform/whole_file.h"

namespace {

// An entry is a few hundred bytes; anything far larger is no entry of the tools.
constexpr size_t kMaxEntryBytes = 64 * 1024;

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

// A string value as the format escapes it: "\s" a blank, "\n", "\t", "\r", "\\"; any other
// backslash stands as it is.
std::string StringOfValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        char meant = '\0';
        if (value[i] == '\\') {
            switch (next) {
                case 's':
                    meant = ' ';
                    break;
                case 'n':
                    meant = '\n';
                    break;
                case 't':
                    meant = '\t';
                    break;
                case 'r':
                    meant = '\r';
                    break;
                case '\\':
                    meant = '\\';
                    break;
                default:
                    break;
            }
        }
        if (meant == '\0') {
            out.push_back(value[i]);
        } else {
            out.push_back(meant);
            ++i;
        }
    }
    return out;
}

bool SafeFileName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    return name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0;
}

}  // namespace

std::string DesktopFileText(const DesktopEntry& entry) {
    if (HasControl(entry.name) || HasControl(entry.comment) || HasControl(entry.workingFolder) ||
        HasControl(entry.icon) || HasControl(entry.tryExec))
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
    if (!entry.tryExec.empty()) text += "TryExec=" + StringValue(entry.tryExec) + "\n";
    text += "Exec=" + StringValue(exec) + "\n";
    if (!entry.workingFolder.empty()) text += "Path=" + StringValue(entry.workingFolder) + "\n";
    if (!entry.icon.empty()) text += "Icon=" + StringValue(entry.icon) + "\n";
    // Every program started from the menu shows windows of its own.
    text += "Terminal=false\n";
    text += "Categories=Game;\n";
    return text;
}

std::optional<std::string> DesktopFileWorkingFolder(std::string_view text) {
    bool inMainGroup = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) continue;
        // Blanks around the '=' are no part of the key or the value.
        std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (key != "Path") continue;
        if (value.empty()) return std::nullopt;
        return StringOfValue(value);
    }
    return std::nullopt;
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

std::optional<std::string> XdgDesktop::WorkingFolder(const std::string& fileName) {
    if (!SafeFileName(fileName)) return std::nullopt;
    const std::optional<std::string> text = ReadWholeFile(folder_ + "/" + fileName, kMaxEntryBytes);
    return text ? DesktopFileWorkingFolder(*text) : std::nullopt;
}
