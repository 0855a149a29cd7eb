// The process-wide rows of the save, load and scenario lists and the remembered list position
// ("Saves\SavePos.SVP"). Every opening of one of those screens rebuilds the rows from disk.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "campaign/save_game.h"
#include "campaign/slot_array.h"
#include "foundation/engine_string.h"
class Processor;

constexpr uint32_t kSavePosHeaderSize = 18;
constexpr const char* kSavePosName = "Saves\\SavePos.SVP";

// Owned "SAVE" header blocks, one a row.
SlotArray& SaveSlots();
// The row chosen and the first row shown.
uint32_t& SelectedSlot();
uint32_t& FirstVisibleSlot();
// Row i's header, or null.
SaveHeader* SlotHeader(uint32_t i);

// The row of a save file the system does not let the player read (its permissions, a failing
// disk): its stem as text 1 and, as its title, the file's name marked as unreadable, so that the
// list shows it; the reader's error, naming the file and the reason, is its info.
class UnreadableSave : public SaveHeader {
  public:
    UnreadableSave(std::string_view fileName, std::string reason);
    const std::string& Reason() const { return reason_; }

  private:
    std::string reason_;
};

// Whether SaveSlotList lists the saves that cannot be read: the load list shows them, so that the
// player learns of them; the save list has no use for them.
enum class UnreadableSaves { kLeftOut, kListed };

// Rebuilds the rows from the ".gsf" files of "Saves\", sorted without case on text 1, which is
// the file's own stem whatever the file says. A file whose first block is no readable "SAVE" header
// is left out (and stays on disk as it is); so is one that cannot be opened, unless listed as an
// UnreadableSave. FirstVisibleSlot becomes 0.
void SaveSlotList(UnreadableSaves unreadable = UnreadableSaves::kLeftOut);
// Rebuilds the rows from the ".scn" files of "Add\", sorted without case on the display name; a
// scenario that cannot be read or made is left out. FirstVisibleSlot becomes 0.
void ScenarioList(Processor& processor);
// The stem for a new save after SaveSlotList: eight digits, the largest numeric stem + 1, moved on
// past names that anything in "Saves\" holds (a file, a folder, a link). FatalExep when no
// eight-digit stem is left.
std::string NextSaveStem();
// The "SAVE" header block a ".gsf" file begins with; FatalExep naming the file when it does not
// begin with one that can be read.
std::unique_ptr<SaveHeader> ReadSaveHeader(const std::string& name);

// A scenario file ("Add\" + name): its scenario class, then its players file.
struct ScenarioFile {
    String className;
    String playerFile;
};
// The reader's engine error when the file cannot be read.
ScenarioFile ReadScenarioFile(const String& path);

// Reads the position, each index lowered to the row count; a missing or damaged file leaves both.
void LoadSavePos();
// Writes the position, whole or not at all; the writer's FileWriteError when it cannot.
void SaveSavePos();
