#include "setup/stale_install.h"

#include "platform/desktop.h"
#include "setup/install_room.h"
#include "setup/menu_entries.h"
#include "setup/setup_texts.h"
#include "setup/setup_words.h"

Forgotten ForgetStaleInstall(InstallRoom& room, Desktop& desktop, const Words& words,
                             const RecordedInstall& recorded) {
    const std::vector<std::string> left = RemoveMenuEntries(desktop, recorded.folder);
    const bool forgotten = room.Forget();
    const std::string what =
        recorded.refusal ? words.Say(Text::RecordRefused, {recorded.folder, words.Say(*recorded.refusal)})
                         : words.Say(Text::StaleRecord, {recorded.folder});
    Forgotten result{what, left.empty() && forgotten};
    if (!left.empty())
        result.text += " " + words.Say(Text::MenuEntriesLeft, {desktop.Location(), JoinNames(left)});
    if (!forgotten) result.text += " " + words.Say(Text::RecordLeft, {room.Store().Location()});
    return result;
}
