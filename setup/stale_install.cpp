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
    // A restored settings folder may hold the record of a folder whose entries went long ago.
    const std::string removed =
        words.Say(entries.removed.empty() ? Text::RecordRemoved : Text::RecordAndEntriesRemoved);
    std::string what;
    if (recorded.refusal)
        what = words.Say(Text::RecordRefused, {recorded.folder, words.Say(*recorded.refusal), removed});
    else if (recorded.standing == Standing::Unreachable)
        what = words.Say(Text::UnreachableForgotten, {recorded.folder, removed});
    else
        what = words.Say(Text::StaleRecord, {recorded.folder, removed});
    Forgotten result{what, entries.left.empty() && forgotten};
    if (!entries.left.empty())
        result.text += " " + words.Say(Text::MenuEntriesLeft, {desktop.Location(), JoinNames(entries.left)});
    if (!forgotten) result.text += " " + words.Say(Text::RecordLeft, {room.Store().Location()});
    return result;
}
