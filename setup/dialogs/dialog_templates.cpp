#include "setup/dialogs/dialog_templates.h"

// A drop-down list's height counts its list, dropped; closed, it is as high as its font needs.
const DialogTemplate& SetupInstallDialog() {
    static const DialogTemplate dialog = {
        "Install",
        284,
        65,
        true,
        {{kIdStatic, ControlKind::Static, "Enter directory name for installation", 7, 7, 210, 8},
         {kIdFolder, ControlKind::Edit, "", 7, 26, 195, 14},
         {kIdBrowse, ControlKind::Button, "...", 203, 26, 15, 14},
         {kIdInstall, ControlKind::DefaultButton, "Install", 227, 7, 50, 14},
         {kIdCancel, ControlKind::Button, "Cancel", 227, 26, 50, 14},
         {kIdBar, ControlKind::ProgressBar, "Custom1", 7, 46, 270, 12, true}}};
    return dialog;
}

namespace {

// setup's and Tonvik's language dialogs differ in their list's id and in where they stand.
DialogTemplate LanguageDialog(int list, bool centred) {
    return {"Set language",
            121,
            49,
            centred,
            {{kIdStatic, ControlKind::Static, "Select your language", 4, 4, 71, 8},
             {list, ControlKind::DropDownList, "", 4, 16, 114, 30},
             {kIdCancel, ControlKind::Button, "Cancel", 53, 33, 30, 11},
             {kIdOk, ControlKind::DefaultButton, "OK", 87, 33, 30, 11}}};
}

}  // namespace

const DialogTemplate& SetupLanguageDialog() {
    static const DialogTemplate dialog = LanguageDialog(kIdSetupLanguages, true);
    return dialog;
}

const DialogTemplate& SetupLicenseDialog() {
    static const DialogTemplate dialog = {"License agreement",
                                          307,
                                          214,
                                          true,
                                          {{kIdLicense, ControlKind::ReadOnlyText, "", 7, 7, 293, 177},
                                           {kIdOk, ControlKind::DefaultButton, "I agree", 99, 193, 50, 14},
                                           {kIdCancel, ControlKind::Button, "Disagree", 154, 193, 50, 14}}};
    return dialog;
}

const DialogTemplate& UninstallProgressDialog() {
    static const DialogTemplate dialog = {
        "Uninstallation progress",
        153,
        47,
        true,
        // The text stands in the middle, as its place does, however long it is in the language shown.
        {{kIdStatic, ControlKind::CentredStatic, "Uninstalling", 60, 17, 36, 8},
         // Held, as the setup tools' dialogs hold their bar, though the uninstaller never shows it.
         {kIdBar, ControlKind::ProgressBar, "Custom1", 7, 33, 139, 7, true}}};
    return dialog;
}

const DialogTemplate& SelectorLanguageDialog() {
    static const DialogTemplate dialog = LanguageDialog(kIdSelectorLanguages, false);
    return dialog;
}
