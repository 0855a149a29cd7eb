/*
 * Forgets a stale install record along with its menu entries, and builds the message that tells
 * the user what was removed and what is left. ForgetStaleInstall removes the entries first, then
 * the room's record, then passes both outcomes to ForgottenText.
 */
#include "setup/stale_install.h"

#include "platform/desktop.h"
#include "setup/install_room.h"
#include "setup/menu_entries.h"
#include "setup/setup_texts.h"
#include "setup/setup_words.h"

Forgotten ForgetStaleInstall(InstallRoom& room, Desktop& desktop, const Words& words,
                             const RecordedInstall& recorded) {
    const RemovedEntries entries = RemoveMenuEntries(desktop, recorded.folder);
    const bool forgotten = room.Forget();
    // The result is whole only when no menu entry was left and the room forgot its record. When
    // Forget fails, a note naming the store's location is appended to the text.
    Forgotten result{ForgottenText(words, recorded, entries, desktop.Location()),
                     entries.left.empty() && forgotten};
    if (!forgotten) result.text += " " + words.Say(Text::RecordLeft, {room.Store().Location()});
    return result;
}

std::string ForgottenText(const Words& words, const RecordedInstall& recorded, const RemovedEntries& entries,
                          const std::string& menuLocation) {
    // A restored settings folder may hold the record of a folder whose entries went long ago.
    const std::string removed =
        words.Say(entries.removed.empty() ? Text::RecordRemoved : Text::RecordAndEntriesRemoved);
    std::string text;
    // A refusal takes precedence over the standing, so a refused record that is also Unreachable
    // gets the refusal wording.
    if (recorded.refusal)
        text = words.Say(Text::RecordRefused, {recorded.folder, words.Say(*recorded.refusal), removed});
    else if (recorded.standing == Standing::Unreachable)
        text = words.Say(Text::UnreachableForgotten, {recorded.folder, removed});
    else
        text = words.Say(Text::StaleRecord, {recorded.folder, removed});
    // Entries that could not be removed are named after the main sentence, together with the menu
    // location where they remain.
    if (!entries.left.empty())
        text += " " + words.Say(Text::MenuEntriesLeft, {menuLocation, JoinNames(entries.left)});
    return text;
}
