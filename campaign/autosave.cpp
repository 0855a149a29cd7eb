/*
 * Writes the autosave through WritePlayersConfig, but not while any DemoFlightGuard lives or the
 * player list is empty, and turns a FileWriteError into a message to the first player instead of
 * letting it escape. A file-level counter, raised and lowered by each guard, is all that
 * DemoFlightRunning reads.
 */
#include "campaign/autosave.h"

#include "campaign/player_input.h"
#include "campaign/save_failure.h"
#include "campaign/save_game.h"
#include "campaign/scene_reset.h"
#include "foundation/fw.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "shell/game_ids.h"

namespace {

// Count of guards alive; nesting works because each guard adds exactly one and takes exactly one
// away.
int demoFlights = 0;

bool HasPlayers(Processor& processor) {
    auto* list = processor.Objects().ListAt(kPlayerListId);
    return list != nullptr && list->ObjectList().Count() > 0;
}

}  // namespace

String AutoSaveFileName() {
    return SaveFileName(kAutoSaveStem);
}

void AutoSave(Processor& processor) {
    if (DemoFlightRunning() || !HasPlayers(processor)) return;
    SaveHeader header;
    header.Fill(CurrentGameTexts(processor, kAutoSaveStem, kAutoSaveTitle));
    try {
        WritePlayersConfig(processor, header, AutoSaveFileName());
    } catch (const FileWriteError& error) {
        TellSaveFailure(processor, FirstPlayerInput(processor), nullptr, error);
    }
}

DemoFlightGuard::DemoFlightGuard() {
    ++demoFlights;
}

DemoFlightGuard::~DemoFlightGuard() {
    --demoFlights;
}

bool DemoFlightRunning() {
    return demoFlights > 0;
}
