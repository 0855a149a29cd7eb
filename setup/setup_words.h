// The setup tools' own words, built in for every language the release carries: what the message
// files have no number for (answer hints, refusals, the journal's reports, the endings), the fixed
// texts the tools show before or without a message file, and the uninstaller's texts for when
// "uninstall.mes" cannot be read. They are built in rather than numbered in the message files
// because they are needed exactly when those files are missing, damaged, of an older release, or
// not yet chosen. Texts are UTF-8; "{1}", "{2}", ... stand for the values a text is said with.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// id, English (language 1), Deutsch (language 2). English keeps the fixed texts the tools were
// given as they are.
#define VONDREL_SETUP_WORDS(X)                                                                                  \
    /* The language's code in a locale's name ("de" in "de_DE.UTF-8"). */                                       \
    X(LocaleCode, "en", "de")                                                                                   \
    X(ErrorCaption, "Error", "Fehler")                                                                          \
    X(SetupCaption, "Setup", "Installation")                                                                    \
    X(UninstallCaption, "Uninstall", "Deinstallation")                                                          \
    X(LanguageCaption, "Set language", "Sprache wählen")                                                        \
    X(LanguagePrompt, "Select your language", "Wählen Sie Ihre Sprache")                                        \
    X(ReplaceCaption, "Replace files", "Dateien ersetzen")                                                      \
    /* Answers: the words each answer takes, the first one shown. */                                            \
    X(YesWords, "y yes", "j ja")                                                                                \
    X(NoWords, "n no", "n nein")                                                                                \
    X(CancelWords, "c q cancel", "a q abbrechen")                                                               \
    X(AnswerChoices, "[y = {1}, n or c = {2}]", "[j = {1}, n oder a = {2}]")                                    \
    X(AnswerChoicesNo, "[y = {1}, n, c or Enter = {2}]", "[j = {1}, n, a oder Enter = {2}]")                    \
    X(AnswerAgain, "Please type y, n or c", "Bitte geben Sie j, n oder a ein")                                  \
    X(LanguageAgain, "Type one of the numbers listed, Enter for {1}, or c to stop.",                            \
      "Geben Sie eine der aufgeführten Nummern ein, Enter für {1}, oder a zum Abbrechen.")                      \
    X(NoSuchLanguage, "No language numbered {1} in Language.lng",                                               \
      "Language.lng führt keine Sprache Nummer {1}")                                                            \
    X(PagerPrompt, "-- Enter: more, q: to the end --", "-- Enter: weiter, q: bis zum Ende --")                  \
    X(FolderAgain,                                                                                              \
      "Type a full path (\"~\" stands for your home folder), Enter for the folder shown, or c to "              \
      "cancel.",                                                                                                \
      "Geben Sie einen vollständigen Pfad ein („~“ steht für Ihren Benutzerordner), Enter für den "      \
      "angezeigten "                                                                                            \
      "Ordner, oder a zum Abbrechen.")                                                                          \
    X(Extracting, "Extracting {1}", "Entpacke {1}")                                                             \
    X(ProgressHint, "(Enter: cancel)", "(Enter: abbrechen)")                                                    \
    /* The dialogs' own buttons and the folder chooser. */                                                      \
    X(ButtonOk, "OK", "OK")                                                                                     \
    X(ButtonYes, "Yes", "Ja")                                                                                   \
    X(ButtonNo, "No", "Nein")                                                                                   \
    X(ButtonCancel, "Cancel", "Abbrechen")                                                                      \
    X(SelectDirectory, "Select directory", "Verzeichnis auswählen")                                             \
    X(DisplayLost, "The display {1} went away: the dialogs cannot go on.",                                      \
      "Die Anzeige {1} ist nicht mehr erreichbar: Die Dialoge können nicht fortgesetzt werden.")                \
    X(DisplayFailed, "The display {1} reported an error ({2}): the dialogs cannot go on.",                      \
      "Die Anzeige {1} meldete einen Fehler ({2}): Die Dialoge können nicht fortgesetzt werden.")               \
    /* The installer. */                                                                                        \
    X(NotInstalled, "Vondrel has not been installed.", "Vondrel wurde nicht installiert.")                      \
    X(StandsAsItWas, "This setup did not finish; the install of Vondrel in {1} stands as it was.",              \
      "Diese Installation wurde nicht abgeschlossen; Vondrel bleibt in {1} installiert, wie es war.")           \
    X(OtherFolderRefused,                                                                                       \
      "Vondrel is installed in {1} already, and there can be one install only: install into that folder "       \
      "again, or remove it first with {1}uninstall.",                                                           \
      "Vondrel ist bereits in {1} installiert, und es kann nur eine Installation geben: Installieren Sie "      \
      "erneut in diesen Ordner, oder entfernen Sie Vondrel zuerst mit {1}uninstall.")                           \
    X(FolderRefused, "Setup does not install into {1}: {2}.", "Setup installiert nicht in {1}: {2}.")           \
    /* Why a folder is not one the tools install into (and so remove from). */                                  \
    X(FolderNotAbsolute, "it is not a full path that begins with /",                                            \
      "er ist kein vollständiger Pfad, der mit / beginnt")                                                      \
    X(FolderNotUtf8, "its name is not UTF-8 text, which the menu entries that start the game must be",          \
      "sein Name ist kein UTF-8-Text, der er für die Menüeinträge sein muss, die das Spiel starten")            \
    X(FolderControlCharacter,                                                                                   \
      "its name holds a line end, a tab or another control character, which no menu entry can hold",            \
      "sein Name enthält einen Zeilenumbruch, einen Tabulator oder ein anderes Steuerzeichen, das kein "       \
      "Menüeintrag aufnehmen kann")                                                                             \
    X(FolderGoesUp, "it goes up with \"..\": type the folder's own path",                                       \
      "er geht mit „..“ nach oben: Geben Sie den Pfad des Ordners selbst ein")                                  \
    X(FolderIsRoot, "it is the root folder; the game needs a folder of its own, which uninstall can remove",    \
      "er ist der Wurzelordner; das Spiel braucht einen eigenen Ordner, den uninstall entfernen kann")          \
    X(FolderHoldsHome,                                                                                          \
      "it is your home folder, or holds it; the game needs a folder of its own, which uninstall can remove",    \
      "er ist Ihr Benutzerordner oder enthält ihn; das Spiel braucht einen eigenen Ordner, den uninstall "     \
      "entfernen kann")                                                                                         \
    X(FolderNotReal,                                                                                            \
      "it is not the folder's own path: a link or a name such as /proc/self/cwd stands on the way, and "        \
      "what "                                                                                                   \
      "it leads to now need not be the install",                                                                \
      "er ist nicht der eigene Pfad des Ordners: Auf dem Weg steht eine Verknüpfung oder ein Name wie "        \
      "/proc/self/cwd, und wohin er jetzt führt, muss nicht die Installation sein")                             \
    X(UsersFiles,                                                                                               \
      "The folder {1} holds files of the names Vondrel installs that no install of Vondrel made: {2}.",         \
      "Der Ordner {1} enthält Dateien mit Namen, die Vondrel installiert, die aber keine Installation von "    \
      "Vondrel angelegt hat: {2}.")                                                                             \
    X(UsersFilesRefused,                                                                                        \
      "Setup replaces them only when you say so: move them elsewhere, or run setup without --yes to be "        \
      "asked.",                                                                                                 \
      "Setup ersetzt sie nur, wenn Sie zustimmen: Verschieben Sie sie, oder starten Sie setup ohne --yes, "     \
      "um gefragt zu werden.")                                                                                  \
    X(UsersFilesQuestion, "Installing replaces them, and uninstall would delete them later.",                   \
      "Die Installation ersetzt sie, und uninstall würde sie später löschen.")                                  \
    X(ReplaceYes, "replace them and install", "ersetzen und installieren")                                      \
    X(ReplaceNo, "install nothing", "nichts installieren")                                                      \
    X(CancelYes, "stop and remove what was copied", "abbrechen und das Kopierte entfernen")                     \
    X(CancelNo, "go on", "weitermachen")                                                                        \
    X(InstalledWithoutMenu,                                                                                     \
      "Vondrel is installed in {1}, but its menu entries {2} could not be written in {3}: start the game "      \
      "with {1}Vondrel, and remove it with {1}uninstall.",                                                      \
      "Vondrel ist in {1} installiert, aber seine Menüeinträge {2} konnten in {3} nicht geschrieben "         \
      "werden: "                                                                                                \
      "Starten Sie das Spiel mit {1}Vondrel, und entfernen Sie es mit {1}uninstall.")                           \
    X(RecordNotWritten,                                                                                         \
      "Cannot write the install record \"{1}\" ({2}): without it uninstall could not find the game to "         \
      "remove it, so the files copied are removed again",                                                       \
      "Der Installationseintrag „{1}“ kann nicht geschrieben werden ({2}): Ohne ihn fände uninstall das "  \
      "Spiel nicht, um es zu entfernen; die kopierten Dateien werden daher wieder entfernt")                    \
    X(HostileEntry, "Archive {1} holds the entry \"{2}\", which does not stay inside the install folder",       \
      "Das Archiv {1} enthält den Eintrag „{2}“, der nicht im Installationsordner bleibt")                      \
    X(RefusedLink,                                                                                              \
      "Refused to write through \"{1}\": a link or another kind of file stands in the install folder",          \
      "„{1}“ wird nicht beschrieben: Dort steht im Installationsordner eine Verknüpfung oder eine andere " \
      "Art "                                                                                                    \
      "Datei")                                                                                                  \
    X(RefusedMount,                                                                                             \
      "Refused to write into \"{1}\": another drive or folder is mounted there, inside the install folder",     \
      "In „{1}“ wird nicht geschrieben: Dort ist im Installationsordner ein anderes Laufwerk oder ein "     \
      "anderer Ordner eingehängt")                                                                              \
    X(CannotReplace, "Unable to replace file \"{1}\": {2}",                                                     \
      "Die Datei „{1}“ kann nicht ersetzt werden: {2}")                                                         \
    X(CannotCreate, "FW::Unable to create file \"{1}\": {2}",                                                   \
      "Die Datei „{1}“ kann nicht angelegt werden: {2}")                                                        \
    X(CannotWrite, "Error on writing into file \"{1}\": {2}",                                                   \
      "Fehler beim Schreiben in die Datei „{1}“: {2}")                                                          \
    X(FileAndReason, "{1} \"{2}\": {3}", "{1} „{2}“: {3}")                                                      \
    X(LinkStandsThere, "a link or another kind of file stands there",                                           \
      "dort steht eine Verknüpfung oder eine andere Art Datei")                                                 \
    X(MountedThere, "another drive or folder is mounted there: it is yours and stays as it is",                 \
      "dort ist ein anderes Laufwerk oder ein anderer Ordner von Ihnen eingehängt: Das bleibt, wie es ist")     \
    X(NotARegularFile, "not a regular file", "keine reguläre Datei")                                            \
    X(LicenseTooLarge, "Licence file {1} is too large", "Die Lizenzdatei {1} ist zu groß")                      \
    X(NoDataFile,                                                                                               \
      "There is no data.fd in the working folder nor beside setup: run setup in the folder that holds "         \
      "data.fd, Language.lng and the licence.",                                                                 \
      "Weder im Arbeitsordner noch neben setup liegt data.fd: Starten Sie setup in dem Ordner, der "            \
      "data.fd, "                                                                                               \
      "Language.lng und die Lizenz enthält.")                                                                   \
    /* The language list and the language selector. */                                                          \
    X(LanguageListMissing, "Unable to open file \"Language.lng\"",                                              \
      "Die Datei „Language.lng“ kann nicht geöffnet werden")                                                    \
    X(LanguageListEmpty, "Language.lng lists no language", "Language.lng führt keine Sprache auf")              \
    X(LanguageListTooLarge, "Language.lng is too large to be a language list",                                  \
      "Language.lng ist zu groß für eine Sprachliste")                                                          \
    X(LanguageUnchanged, "The language was not changed.", "Die Sprache wurde nicht geändert.")                  \
    X(LanguageNow, "The language of Vondrel is now {1}.", "Die Sprache von Vondrel ist jetzt {1}.")             \
    X(LanguageStays, "The language of Vondrel stays {1}.", "Die Sprache von Vondrel bleibt {1}.")               \
    X(LanguageNotWritten, "Cannot open file for writting.",                                                     \
      "Die Datei kann nicht zum Schreiben geöffnet werden.")                                                    \
    /* The room of the user's installs: its lock, its journal, its record. */                                   \
    X(Busy, "Another setup or uninstall of Vondrel is running: wait until it has ended, then try again.",       \
      "Eine andere Installation oder Deinstallation von Vondrel läuft gerade: Warten Sie, bis sie beendet "    \
      "ist, und versuchen Sie es dann erneut.")                                                                 \
    X(RoomNotWritable,                                                                                          \
      "Cannot write in {1}, where the install record \"{2}\" and setup's journal are kept: {3}",                \
      "In {1}, wo der Installationseintrag „{2}“ und das Protokoll von setup liegen, kann nicht "           \
      "geschrieben "                                                                                            \
      "werden: {3}")                                                                                            \
    X(RoomFileUnreadable,                                                                                       \
      "\"{1}\" cannot be read ({2}): setup and uninstall keep there what they know of the install of "          \
      "Vondrel, "                                                                                               \
      "so nothing was changed.",                                                                                \
      "„{1}“ kann nicht gelesen werden ({2}): Dort halten setup und uninstall fest, was sie über die "     \
      "Installation von Vondrel wissen; es wurde daher nichts geändert.")                                       \
    X(JournalNotWritten, "Cannot write setup's journal \"{1}\": {2}",                                           \
      "Das Protokoll von setup „{1}“ kann nicht geschrieben werden: {2}")                                       \
    X(JournalDamaged,                                                                                           \
      "The journal \"{1}\" of a setup that did not finish cannot be read ({2}), so nothing was changed: "       \
      "check "                                                                                                  \
      "the install folder it names yourself, then delete the journal.",                                         \
      "Das Protokoll „{1}“ einer nicht abgeschlossenen Installation kann nicht gelesen werden ({2}); es "   \
      "wurde "                                                                                                  \
      "nichts geändert: Prüfen Sie den darin genannten Installationsordner selbst, und löschen Sie dann "    \
      "das "                                                                                                    \
      "Protokoll.")                                                                                             \
    X(JournalNotAFile, "not a file", "keine Datei")                                                             \
    X(JournalTooLarge, "too large", "zu groß")                                                                  \
    X(JournalForeign, "not a journal of this setup", "kein Protokoll dieses setup")                             \
    X(JournalNoFolder, "its first step is not the folder", "sein erster Schritt ist nicht der Ordner")          \
    X(JournalBadLine, "a line is not a step", "eine Zeile ist kein Schritt")                                    \
    X(JournalBadFolder, "its folder is not one setup installs into",                                            \
      "sein Ordner ist keiner, in den setup installiert")                                                       \
    X(JournalStrayPath, "a step names a path its setup could not have touched",                                 \
      "ein Schritt nennt einen Pfad, den seine Installation nicht berührt haben kann")                          \
    X(JournalOutOfOrder, "its steps are not in the order setup writes them",                                    \
      "seine Schritte stehen nicht in der Reihenfolge, in der setup sie schreibt")                              \
    X(RunUndone, "A setup of Vondrel that did not finish was undone: {1} is again as that setup found it.",     \
      "Eine nicht abgeschlossene Installation von Vondrel wurde rückgängig gemacht: {1} ist wieder so, wie "  \
      "jene Installation es vorfand.")                                                                          \
    X(RunUndoneOwn,                                                                                             \
      "A setup of Vondrel into {1} that did not finish was undone as far as what it found there was "           \
      "its own.",                                                                                               \
      "Eine nicht abgeschlossene Installation von Vondrel in {1} wurde rückgängig gemacht, soweit das, was "  \
      "sie dort vorfand, von ihr stammte.")                                                                     \
    X(LeftAsTheyAre,                                                                                            \
      "These in {1} are not known to hold what that setup wrote or kept there, so they were left as they "      \
      "are: {2}.",                                                                                              \
      "Von Folgendem in {1} ist nicht bekannt, dass es enthält, was jene Installation dort geschrieben "       \
      "oder "                                                                                                   \
      "beiseitegelegt hat; es blieb daher, wie es ist: {2}.")                                                   \
    X(RecordLeftAsItIs,                                                                                         \
      "The install record \"{1}\" is not known to be the one that setup wrote, so it was left as it is.",       \
      "Vom Installationseintrag „{1}“ ist nicht bekannt, dass jene Installation ihn geschrieben hat; er "   \
      "blieb daher, wie er ist.")                                                                               \
    X(RunFinished,                                                                                              \
      "A setup of Vondrel ended after it had installed Vondrel in {1}; what it left to tidy up was done.",      \
      "Eine Installation von Vondrel endete, nachdem sie Vondrel in {1} installiert hatte; was sie noch "       \
      "aufzuräumen hatte, wurde erledigt.")                                                                     \
    X(UndoFailed,                                                                                               \
      "Setup could not leave {1} as it was before: {2}. Its journal \"{3}\" stays, so that the next setup "     \
      "or "                                                                                                     \
      "uninstall tries again.",                                                                                 \
      "Setup konnte {1} nicht so hinterlassen, wie es vorher war: {2}. Sein Protokoll „{3}“ bleibt, damit " \
      "die nächste Installation oder Deinstallation es erneut versucht.")                                       \
    X(TidyFailed,                                                                                               \
      "Vondrel is installed in {1}, but setup could not tidy up: {2}. Its journal \"{3}\" stays, so that "      \
      "the "                                                                                                    \
      "next setup or uninstall finishes it.",                                                                   \
      "Vondrel ist in {1} installiert, aber setup konnte nicht aufräumen: {2}. Sein Protokoll „{3}“ "      \
      "bleibt, "                                                                                                \
      "damit die nächste Installation oder Deinstallation das erledigt.")                                       \
    X(NotPutBack, "{1} could not be put back ({2}); that file is now {3}",                                      \
      "{1} konnte nicht zurückgelegt werden ({2}); diese Datei heißt jetzt {3}")                                \
    X(NotRemoved, "{1} could not be deleted ({2})", "{1} konnte nicht gelöscht werden ({2})")                   \
    X(KeptBeside,                                                                                               \
      "{1} holds what that setup did not write there, so the file it had replaced was not put back over "       \
      "it: "                                                                                                    \
      "that file is now {2}.",                                                                                  \
      "{1} enthält, was jene Installation nicht dort geschrieben hat; die Datei, die sie ersetzt hatte, "      \
      "wurde "                                                                                                  \
      "daher nicht darübergelegt: Sie heißt jetzt {2}.")                                                        \
    X(JournalStale,                                                                                             \
      "The journal \"{1}\" of a setup of Vondrel into {2} that did not finish was dropped: a later setup "      \
      "installed Vondrel there since, so nothing was changed.",                                                 \
      "Das Protokoll „{1}“ einer nicht abgeschlossenen Installation von Vondrel in {2} wurde verworfen: "   \
      "Eine "                                                                                                   \
      "spätere Installation hat Vondrel seither dort installiert; es wurde daher nichts geändert.")             \
    X(ListNotCutBack, "{1} could not be cut back to what it held ({2})",                                        \
      "{1} konnte nicht auf seinen früheren Inhalt gekürzt werden ({2})")                                       \
    X(RecordNotRestored, "the install record \"{1}\" could not be put back as it was ({2})",                    \
      "der Installationseintrag „{1}“ konnte nicht wiederhergestellt werden ({2})")                             \
    X(StaleRecord, "{1} no longer holds an install of Vondrel: {2}",                                            \
      "{1} enthält keine Installation von Vondrel mehr: {2}")                                                   \
    /* What forgetting a record removed. */                                                                     \
    X(RecordRemoved, "its install record was removed.", "Ihr Installationseintrag wurde entfernt.")             \
    X(RecordAndEntriesRemoved, "its install record and menu entries were removed.",                             \
      "Ihr Installationseintrag und ihre Menüeinträge wurden entfernt.")                                        \
    /* An install whose drive is not there. */                                                                  \
    X(InstallUnreachable,                                                                                       \
      "Vondrel is installed in {1}, which cannot be reached now: the drive that holds it is not plugged in "    \
      "or not mounted where it was, or a folder on the way to it is missing.",                                  \
      "Vondrel ist in {1} installiert, doch dieser Ordner ist jetzt nicht erreichbar: Das Laufwerk, auf "       \
      "dem "                                                                                                    \
      "er liegt, ist nicht angeschlossen oder nicht dort eingehängt, wo es war, oder ein Ordner auf "          \
      "dem Weg dorthin fehlt.")                                                                                 \
    X(UnreachableKept,                                                                                          \
      "Setup touched nothing of that install, its record or its menu entries, and installed no second "         \
      "copy: "                                                                                                  \
      "connect that drive, then run setup again.",                                                              \
      "Setup hat an dieser Installation, ihrem Eintrag und ihren Menüeinträgen nichts verändert und keine "  \
      "zweite Kopie installiert: Schließen Sie das Laufwerk an, und starten Sie setup dann erneut.")            \
    X(UnreachableAsk, "To forget that install instead, run setup without --yes.",                               \
      "Um diese Installation stattdessen zu vergessen, starten Sie setup ohne --yes.")                          \
    X(ForgetQuestion,                                                                                           \
      "Forget that install? Its record and menu entries are removed and Vondrel is installed anew; its "        \
      "files "                                                                                                  \
      "on that drive stay as they are.",                                                                        \
      "Diese Installation vergessen? Ihr Eintrag und ihre Menüeinträge werden entfernt, und Vondrel wird "    \
      "neu "                                                                                                    \
      "installiert; ihre Dateien auf jenem Laufwerk bleiben, wie sie sind.")                                    \
    X(ForgetYes, "forget it and install anew", "vergessen und neu installieren")                                \
    X(ForgetNo, "keep it", "behalten")                                                                          \
    X(UnreachableForgotten,                                                                                     \
      "Setup forgot the install of Vondrel in {1}, as you asked: {2} Its files there stay as they are.",        \
      "Setup hat die Installation von Vondrel in {1} wie gewünscht vergessen: {2} Ihre Dateien dort "          \
      "bleiben, wie sie sind.")                                                                                 \
    X(ConnectAndUninstall, "Connect that drive, then run uninstall again.",                                     \
      "Schließen Sie das Laufwerk an, und starten Sie uninstall dann erneut.")                                  \
    X(OtherInstallUnreachable,                                                                                  \
      "This uninstaller removes the install of Vondrel it belongs to, in {1}. The install record names "        \
      "another one, in {2}, which cannot be reached now: nothing of that one is touched, nor its record or "    \
      "its menu entries.",                                                                                      \
      "Dieses Deinstallationsprogramm entfernt die Installation von Vondrel, zu der es gehört, in {1}. Der "   \
      "Installationseintrag nennt eine andere, in {2}, die jetzt nicht erreichbar ist: An ihr, ihrem "          \
      "Eintrag "                                                                                                \
      "und ihren Menüeinträgen wird nichts verändert.")                                                         \
    X(RecordRefused,                                                                                            \
      "The install record names {1}, where setup does not install ({2}): {3} Nothing in that folder was "       \
      "touched.",                                                                                               \
      "Der Installationseintrag nennt {1}, wo setup nicht installiert ({2}): {3} In diesem Ordner wurde "       \
      "nichts verändert.")                                                                                      \
    X(FolderStays, "The folder {1} stays: it holds files that setup did not put there.",                        \
      "Der Ordner {1} bleibt: Er enthält Dateien, die setup nicht dort abgelegt hat.")                          \
    /* Drives that take fewer names, and keep a running program's file until it ends. */                        \
    X(NameNotTaken,                                                                                             \
      "its drive does not take such a name (exFAT, FAT and NTFS drives refuse : * ? \" < > | \\ and a name "    \
      "that ends with a dot or a blank)",                                                                       \
      "sein Laufwerk nimmt einen solchen Namen nicht an (exFAT-, FAT- und NTFS-Laufwerke lehnen "               \
      ": * ? \" < > | \\ und Namen ab, die mit einem Punkt oder Leerzeichen enden)")                            \
    X(FolderStaysUntilEnd,                                                                                      \
      "The folder {1} stays: its drive keeps the running uninstaller there, as {2}, until uninstall has "       \
      "ended. Delete the folder then.",                                                                         \
      "Der Ordner {1} bleibt: Sein Laufwerk behält das laufende Deinstallationsprogramm dort als {2}, bis "    \
      "uninstall beendet ist. Löschen Sie den Ordner danach.")                                                  \
    /* The uninstaller. */                                                                                      \
    X(NothingRemoved, "Nothing was removed; Vondrel stays installed in {1}.",                                   \
      "Es wurde nichts entfernt; Vondrel bleibt in {1} installiert.")                                           \
    X(UninstallRefused,                                                                                         \
      "Uninstall removes nothing from {1}: {2}. Remove the game's files there yourself, then delete its "       \
      "install record \"{3}\".",                                                                                \
      "Uninstall entfernt nichts aus {1}: {2}. Entfernen Sie die Dateien des Spiels dort selbst, und "          \
      "löschen "                                                                                               \
      "Sie dann seinen Installationseintrag „{3}“.")                                                            \
    X(NotInstalledHere, "Vondrel not installed on your computer",                                               \
      "Vondrel ist auf Ihrem Computer nicht installiert")                                                       \
    X(CannotEnter, "Cannot enter the install folder {1}: {2}",                                                  \
      "Der Installationsordner {1} ist nicht zugänglich: {2}")                                                  \
    X(NotDeleted,                                                                                               \
      "In {1} these could not be deleted: {2}. The rest of the install stays recorded: run {1}uninstall "       \
      "again once they can be.",                                                                                \
      "In {1} konnte Folgendes nicht gelöscht werden: {2}. Der Rest der Installation bleibt eingetragen: "     \
      "Starten Sie {1}uninstall erneut, sobald es gelöscht werden kann.")                                       \
    X(NotDeletedUnrecorded,                                                                                     \
      "In {1} these could not be deleted: {2}. The rest of the install stays, with its list of files: run "     \
      "{1}uninstall again once they can be.",                                                                   \
      "In {1} konnte Folgendes nicht gelöscht werden: {2}. Der Rest der Installation bleibt, mit seiner "      \
      "Dateiliste: Starten Sie {1}uninstall erneut, sobald es gelöscht werden kann.")                           \
    X(ListUnreadable,                                                                                           \
      "The list of the installed files {1} cannot be read ({2}), so nothing was removed. Vondrel stays "        \
      "installed: run {3}uninstall again once the list can be read.",                                           \
      "Die Liste der installierten Dateien {1} kann nicht gelesen werden ({2}); es wurde nichts entfernt. "     \
      "Vondrel bleibt installiert: Starten Sie {3}uninstall erneut, sobald die Liste lesbar ist.")              \
    X(ListLost,                                                                                                 \
      "The list of the installed files {1} is missing and setup kept no copy of it, so nothing was "            \
      "removed: "                                                                                               \
      "which files in {2} are Vondrel's is not known.",                                                         \
      "Die Liste der installierten Dateien {1} fehlt, und setup hat keine Kopie davon; es wurde nichts "        \
      "entfernt: Welche Dateien in {2} zu Vondrel gehören, ist nicht bekannt.")                                 \
    X(RecordLeft,                                                                                               \
      "Vondrel is removed, but its install record \"{1}\" could not be deleted: delete it yourself.",           \
      "Vondrel ist entfernt, aber sein Installationseintrag „{1}“ konnte nicht gelöscht werden: Löschen " \
      "Sie "                                                                                                    \
      "ihn selbst.")                                                                                            \
    X(MenuEntriesLeft, "These menu entries in {1} could not be removed: {2}. Delete them yourself.",            \
      "Diese Menüeinträge in {1} konnten nicht entfernt werden: {2}. Löschen Sie sie selbst.")                  \
    X(OtherInstallStays,                                                                                        \
      "This uninstaller removes the install of Vondrel it belongs to, in {1}. The install record names "        \
      "another one, in {2}: that one stays, with its record and menu entries.",                                 \
      "Dieses Deinstallationsprogramm entfernt die Installation von Vondrel, zu der es gehört, in {1}. Der "   \
      "Installationseintrag nennt eine andere, in {2}: Diese bleibt, mit ihrem Eintrag und ihren "              \
      "Menüeinträgen.")                                                                                         \
    X(RemoveYes, "remove Vondrel", "Vondrel entfernen")                                                         \
    X(RemoveNo, "keep it", "behalten")                                                                          \
    /* "uninstall.mes", for when it cannot be read; the release's file is made from these. */                   \
    X(UninstallMes1, "Vondrel uninstall", "Vondrel deinstallieren")                                             \
    X(UninstallMes5, "Uninstall error", "Fehler beim Deinstallieren")                                           \
    X(UninstallMes10, "Uninstall Vondrel", "Vondrel deinstallieren")                                            \
    X(UninstallMes22, "Vondrel's install record cannot be read, so nothing was removed.",                       \
      "Der Installationseintrag von Vondrel kann nicht gelesen werden; es wurde nichts entfernt.")              \
    X(UninstallMes28,                                                                                           \
      "Remove Vondrel from this computer? Your saved games and any other files you added stay in the game "     \
      "folder.",                                                                                                \
      "Vondrel von diesem Computer entfernen? Ihre gespeicherten Spiele und andere Dateien, die Sie "           \
      "hinzugefügt haben, bleiben im Spielordner.")                                                             \
    X(UninstallMes29, "Vondrel has been removed.", "Vondrel wurde entfernt.")                                   \
    X(UninstallMes30, "Uninstalling", "Wird deinstalliert")                                                     \
    X(UninstallMes31, "Removing Vondrel", "Vondrel wird entfernt")                                              \
    /* Menu entries: the description each carries, and its name when the message file lacks it. */              \
    X(CommentGame, "Vondrel", "Vondrel")                                                                        \
    X(CommentReleaseNotes, "Release notes", "Versionshinweise")                                                 \
    X(CommentWhatsNew, "Whats new", "Neuigkeiten")                                                              \
    X(CommentLicense, "License agreement", "Lizenzvereinbarung")                                                \
    X(CommentLanguage, "Set Language", "Sprache einstellen")                                                    \
    X(CommentUninstall, "Uninstall", "Deinstallieren")                                                          \
    X(NameGame, "Vondrel", "Vondrel")                                                                           \
    X(NameReleaseNotes, "Vondrel release notes", "Vondrel-Versionshinweise")                                    \
    X(NameWhatsNew, "What's new in Vondrel", "Neues in Vondrel")                                                \
    X(NameLicense, "Vondrel licence agreement", "Vondrel-Lizenzvereinbarung")                                   \
    X(NameLanguage, "Vondrel language", "Vondrel-Sprache")                                                      \
    X(NameUninstall, "Uninstall Vondrel", "Vondrel deinstallieren")                                             \
    /* Why a folder is not one the game's programs could run from. */                                           \
    X(DriveRunsNoPrograms,                                                                                      \
      "its drive does not let programs run (it is mounted noexec), so the game could not be started from "      \
      "there: choose a folder on another drive, or mount this one without noexec",                              \
      "sein Laufwerk lässt keine Programme ausführen (es ist mit noexec eingehängt), daher ließe sich das " \
      "Spiel dort nicht starten: Wählen Sie einen Ordner auf einem anderen Laufwerk, oder hängen Sie "        \
      "dieses ohne noexec ein")                                                                                 \
    X(DriveKeepsNoExecBits,                                                                                     \
      "its drive keeps no execute permission on files (as a FAT drive mounted with showexec does), so the "     \
      "game could not be started from there: choose a folder on another drive, or mount this one so that "      \
      "its files may be run",                                                                                   \
      "sein Laufwerk speichert für Dateien keine Ausführungsrechte (wie ein mit showexec eingehängtes "      \
      "FAT-Laufwerk), daher ließe sich das Spiel dort nicht starten: Wählen Sie einen Ordner auf einem "      \
      "anderen Laufwerk, oder hängen Sie dieses so ein, dass seine Dateien ausgeführt werden dürfen")           \
    /* The uninstall question's last line: the folder it removes. */                                            \
    X(UninstallsFolder, "This removes the install of Vondrel in {1}.",                                          \
      "Entfernt wird die Installation von Vondrel in {1}.")                                                     \
    /* An uninstaller left alone by an uninstall that did not finish. */                                        \
    X(LeftoverRemoved,                                                                                          \
      "This uninstaller was all that was left in {1} of an install of Vondrel whose uninstall did not "         \
      "finish: it has removed itself, and nothing else.",                                                       \
      "Dieses Deinstallationsprogramm war alles, was in {1} von einer Installation von Vondrel übrig war, "    \
      "deren Deinstallation nicht abgeschlossen wurde: Es hat sich selbst entfernt, und sonst nichts.")         \
    X(LeftoverNotRemoved,                                                                                       \
      "This uninstaller is all that is left in {1} of an install of Vondrel whose uninstall did not "           \
      "finish, but it could not delete itself ({2}): delete {1}uninstall yourself.",                            \
      "Dieses Deinstallationsprogramm ist alles, was in {1} von einer Installation von Vondrel übrig "         \
      "ist, deren Deinstallation nicht abgeschlossen wurde, konnte sich aber nicht selbst löschen "            \
      "({2}): Löschen Sie {1}uninstall selbst.")                                                                \
    X(OtherInstallStaysAsItIs,                                                                                  \
      "The install of Vondrel in {1} stays as it is, with its record and menu entries.",                        \
      "Die Installation von Vondrel in {1} bleibt, wie sie ist, mit ihrem Eintrag und ihren Menüeinträgen.")    \
    /* A run whose drive is not there, and what forgetting it does. */                                          \
    X(RunWaits,                                                                                                 \
      "{1} cannot be reached now (the drive that holds it is not plugged in, or not mounted where "             \
      "it was), so a setup that did not finish in {1} waits for that drive: its journal \"{2}\" stays "         \
      "as it is.",                                                                                              \
      "{1} ist jetzt nicht erreichbar (das Laufwerk, auf dem er liegt, ist nicht angeschlossen oder "           \
      "nicht dort eingehängt, wo es war); eine nicht abgeschlossene Installation in {1} wartet daher "         \
      "auf dieses Laufwerk: Ihr Protokoll „{2}“ bleibt, wie es ist.")                                           \
    X(WaitingKept,                                                                                              \
      "Setup touched nothing of what that setup left, and installed no second copy: connect that "              \
      "drive, then run setup again.",                                                                           \
      "Setup hat nichts von dem verändert, was jene Installation hinterließ, und keine zweite Kopie "         \
      "installiert: Schließen Sie das Laufwerk an, und starten Sie setup dann erneut.")                         \
    X(ForgetWaitingQuestion,                                                                                    \
      "Forget that setup? Vondrel is installed anew, and then that setup's journal is removed, and "            \
      "so are the install record and menu entries of that folder if there are any; what it left on "            \
      "that drive stays as it is.",                                                                             \
      "Diese Installation vergessen? Vondrel wird neu installiert, und danach werden ihr Protokoll "            \
      "sowie Installationseintrag und Menüeinträge dieses Ordners entfernt, falls vorhanden; was sie "        \
      "auf jenem Laufwerk hinterließ, bleibt, wie es ist.")                                                     \
    X(WaitingRunForgotten,                                                                                      \
      "Setup forgot the setup of Vondrel that did not finish in {1}, as you asked: its journal was "            \
      "removed. What it left there stays as it is.",                                                            \
      "Setup hat die nicht abgeschlossene Installation von Vondrel in {1} wie gewünscht vergessen: "           \
      "Ihr Protokoll wurde entfernt. Was sie dort hinterließ, bleibt, wie es ist.")                             \
    X(RunDropped,                                                                                               \
      "The journal of a setup of Vondrel into {1} that did not finish was dropped: that setup had "             \
      "left nothing there to undo.",                                                                            \
      "Das Protokoll einer nicht abgeschlossenen Installation von Vondrel in {1} wurde verworfen: "             \
      "Jene Installation hatte dort nichts hinterlassen, was rückgängig zu machen war.")

// Each X row adds one enumerator, in the list's order, and kTable in setup_words.cpp is expanded
// from the same list. So each id's underlying value, counting from 0, is the index of its row
// there. A new text needs only one new X row with its English and Deutsch, and the enum and table
// stay lined up. A row inserted above others shifts the numbers of all later ids.
enum class Text {
// The texts are taken as arguments only to be dropped, leaving the id and a comma; a trailing
// comma after the last id is allowed in an enum.
#define VONDREL_SETUP_WORD_ID(id, english, deutsch) id,
    VONDREL_SETUP_WORDS(VONDREL_SETUP_WORD_ID)
#undef VONDREL_SETUP_WORD_ID
};

// The languages the built-in words come in, by their numbers in "Language.lng".
const std::vector<int32_t>& CarriedLanguages();
// Every text id, in table order.
const std::vector<Text>& AllTexts();
// The table's own text; language must be carried.
const char* RawText(Text text, int32_t language);
// The built-in text for a number of "uninstall.mes" the uninstaller shows; nothing for another.
std::optional<Text> UninstallMessage(uint32_t number);
// The carried language that the user's locale names: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty, as the C library takes them ("de_DE.UTF-8" names Deutsch). Nothing
// when that names another language or none.
std::optional<int32_t> LocaleLanguage();

// Holds one language, fixed when it is made, and reads every text, field and answer word in that
// language. The constructor turns a number the release does not carry into kEnglish, so each Words
// reads a column that exists in the table. For example, a Words made for kDeutsch says "Fehler"
// for ErrorCaption, while one made for an uncarried number says "Error".
class Words {
  public:
    // A language the release does not carry speaks language 1, as the message files do.
    explicit Words(int32_t language = 1);

    // Returns the language after the constructor's fallback, which can differ from the number
    // given: for a number outside CarriedLanguages() it is kEnglish.
    int32_t Language() const { return language_; }
    // The text with "{n}" replaced by the n-th value.
    std::string Say(Text text, std::initializer_list<std::string_view> values = {}) const;
    // Why a file could not be reached, for errno's value error: the system's text, or the tools'
    // own where the system has none that says it (kNotARegularFile, EXDEV for another mount).
    std::string Reason(int error) const;

    // Answers, trimmed, without regard to ASCII case: the language's yes and no words, and the
    // cancel words, the same at every question.
    bool IsYes(std::string_view answer) const;
    // "n" is a no word in both languages; besides it, English takes "no" and Deutsch takes "nein".
    // Within one language the yes, no and cancel lists share no word, so at most one of IsYes,
    // IsNo and IsCancel holds for an answer, and callers may test them in any order. An empty
    // answer, as Enter gives, matches none of the three.
    bool IsNo(std::string_view answer) const;
    // "q" is a cancel word in both languages, next to "c" and "cancel" in English or "a" and
    // "abbrechen" in Deutsch. Each Words checks only its own language's list, so "c" is not cancel
    // for a Deutsch Words.
    bool IsCancel(std::string_view answer) const;

  private:
    // Only the constructor sets this, and only to a member of CarriedLanguages(), so Say, IsYes,
    // IsNo and IsCancel pass it to RawText without a check.
    int32_t language_;
};
