#include "setup/stale_install.h"

#include "platform/desktop.h"
#include "setup/install_room.h"
#include "setup/menu_entries.h"
#include "setup/setup_texts.h"
#include "setup/setup_words.h"

Forgotten ForgetStaleInstall(InstallRoom& room, Desktop& desktop, const Words& words,
                             const RecordedInstall& recorded) {
    const std::vector<std::string> left = RemoveMenuEntries(desktop);
    const bool forgotten = room.Forget();
    Forgotten result{words.Say(Text::StaleRecord, {recorded.folder}), left.empty() && forgotten};
    if (!left.empty())
        result.text += " " + words.Say(Text::MenuEntriesLeft, {desktop.Location(), JoinNames(left)});
    if (!forgotten) result.text += " " + words.Say(Text::RecordLeft, {room.Store().Location()});
    return result;
}
