// The setup tools' dialogs as their templates lay them out: each control's id, kind, text,
// position and size in dialog units, in the order the user tabs through them. Texts a tool sets
// when it shows the dialog (from its message file) stand here as the templates hold them.
#pragma once

#include <vector>

enum class ControlKind {
    Static,         // a line of text
    CentredStatic,  // a line of text centred on the dialog's width, at the template's height
    Edit,           // a one-line text box
    Button,         // a push button
    DefaultButton,  // the push button Enter presses
    DropDownList,   // a sorted list to choose one item from
    ReadOnlyText,   // a multi-line text with a vertical scroll bar, read only
    ProgressBar,    // DProgressBar
};

struct ControlTemplate {
    int id;  // kNoId for a text nothing refers to
    ControlKind kind;
    const char* text;
    int x, y, width, height;
    bool hidden = false;
};

struct DialogTemplate {
    const char* title;
    int width, height;  // of the inside
    bool centred;       // on the screen; otherwise where the desktop places it
    std::vector<ControlTemplate> controls;
};

// Control ids. Escape, and the window's close button, press the control kIdCancel when the dialog
// has one. A dialog's prompt, which a tool sets, is kIdStatic.
constexpr int kNoId = -1;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdStatic = 1006;
constexpr int kIdFolder = 1001;
constexpr int kIdBrowse = 1002;
constexpr int kIdInstall = 1003;
constexpr int kIdBar = 1004;
constexpr int kIdSetupLanguages = 1005;
constexpr int kIdLicense = 1009;
constexpr int kIdSelectorLanguages = 1000;

// setup: the folder and the progress (101), the language (102), the licence (103).
const DialogTemplate& SetupInstallDialog();
const DialogTemplate& SetupLanguageDialog();
const DialogTemplate& SetupLicenseDialog();
// uninstall: the progress while it removes the game (101).
const DialogTemplate& UninstallProgressDialog();
// Tonvik: the language (103).
const DialogTemplate& SelectorLanguageDialog();
