// The players' key mappings: "Keys.INPD", one "INPD" block per player in order, which setup puts in
// the archive and the input settings write into the game folder. Start-up takes the first for the
// menus, a new game one for each player, the input settings all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/engine_string.h"

namespace FD {
class File;
}
class InputDevice;

// The players the campaign and the arcade start with at most: the mapping file holds at least as
// many mappings.
constexpr uint32_t kPlayersWithKeys = 2;

// Why the game cannot fly with a mapping: a block of another kind, fewer keys than the actions the
// game reads (InputDevice::kPlayerActions), or a code among them that names no key (NamesKey);
// empty when it can.
String WhyUnusable(const InputDevice& mapping);

// The mapping the game gives player (0 first) when it has none to read: the arrow keys, Space, X, C
// and V with the mouse for the first player, A, D, W, S, Q, E, R and F for the second and every
// later one.
std::unique_ptr<InputDevice> BuiltInKeyMapping(uint32_t player);

// The mappings the game runs on, in player order. The player's file (in the game folder,
// ReadPlayersFile) is read up to its end or its first damaged block (bytes after its blocks are
// one); each mapping the game cannot use, and each one missing up to kPlayersWithKeys, is the
// archive's mapping of that player, else the built-in one, so that every usable mapping keeps its
// place. One that cannot be read (no permission, a folder or a pipe at its name) gives none of its
// own. Such a file is reported in the log (once, until it is read whole again) and, when it is a
// regular file, kept before it is next written (ReportDamagedFile, ReportUnreadableFile). Without a
// file of the player's the archive's own entry is read as it is, up to its end or its first damaged
// block. The archive's engine error when there is no mapping at all to give; never an empty list.
// Keys held for the session (HoldKeyMappings) come before all that while the name holds no file.
std::vector<std::unique_ptr<InputDevice>> ReadKeyMappings(FD::File& archive);

// Keeps copies of mappings the player confirmed that could not be written because "Keys.INPD" is
// not a file the game writes (a folder, or a link to a device): ReadKeyMappings gives them for the
// rest of the session, while that stands at the name.
void HoldKeyMappings(const std::vector<InputDevice*>& mappings);
