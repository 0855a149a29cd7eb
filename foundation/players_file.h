// The files the game keeps for the player in the game folder and reads back (the settings files,
// "Keys.INPD", "HighScores.HISC"). Each is looked at once and what could be opened is read whole;
// then it is checked positively: blocks of the file's own kind, and nothing after them. Whatever
// else stands there is the player's: it is warned of, and kept as "<name>.bad" before the file is
// next written (damaged_file.h).
#pragma once

#include <string>

#include "foundation/engine_string.h"

class DataBlock;

struct PlayersFile {
    enum class State {
        kMissing,     // nothing of the name, or a link to nothing: the game's own copy serves
        kUnreadable,  // something stands there that cannot be read as a file: reason says why
        kRead,        // bytes holds the whole file
    };
    State state = State::kMissing;
    std::string bytes;
    String reason;
};

// Looks at name in the game folder (matched without case, links followed) and reads what it
// opened whole, never waiting on what stands there. It cannot be read when it cannot be opened or
// read (the system's reason, "Permission denied"), is a folder, a pipe, a device or a socket
// ("it is a pipe"), or holds more than any file of the game's.
PlayersFile ReadPlayersFile(const char* name);

// Reads the one block a settings file holds from its bytes into block: why the file is damaged
// (the reader's error, a block of another kind than tag, or bytes after the block), empty when it
// is a block of tag and nothing else.
String ReadOnlyBlock(const PlayersFile& file, const char* name, DataBlock& block, const char* tag);

// Why a block read where a wanted kind belongs is refused: "a block \"INPD\", not \"SNDS\"" (a tag
// that is no text shown with '?' for its bytes).
String WrongKind(const DataBlock& block, const char* wanted);
