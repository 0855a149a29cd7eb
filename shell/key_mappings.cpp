#include "shell/key_mappings.h"

#include <algorithm>
#include <string>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/data_block.h"
#include "foundation/disk_path.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "foundation/players_file.h"
#include "platform/key_table.h"
#include "shell/input_device.h"

namespace {

using Mappings = std::vector<std::unique_ptr<InputDevice>>;

// What one mapping file gave: its mappings up to its end or its first damaged block, and that
// block's error.
struct FileMappings {
    Mappings mappings;
    String failure;
};

// The mappings a file holds: "INPD" blocks, one after another, from the reader's start.
FileMappings ReadMappings(BlockReader& reader) {
    FileMappings read;
    while (!reader.AtEnd()) {
        auto mapping = std::make_unique<InputDevice>();
        try {
            reader >> *mapping;
        } catch (const DExep& error) {
            read.failure = DamageReason(error);
            break;
        }
        read.mappings.push_back(std::move(mapping));
    }
    return read;
}

// The archive's own mapping file, past a loose file of its name; the archive's engine error when
// it has none.
FileMappings ArchiveMappingFile(FD::File& archive) {
    const ArchiveEntriesOnly entriesOnly(archive);
    EntryBlockReader reader(&archive, 1024, 1024, 128);
    reader.Open(String(kKeysFileName));
    return ReadMappings(reader);
}

// The archive's own mappings, which the player's file hides; none when it has none to give.
Mappings ArchiveMappings(FD::File& archive) {
    if (archive.FindEntry(String(kKeysFileName)) == nullptr) return {};
    try {
        return ArchiveMappingFile(archive).mappings;
    } catch (const DExep&) {
        return {};
    }
}

// The mappings of the player's file as it was read; one that could not be read gives none, and why.
FileMappings PlayersMappings(const PlayersFile& file) {
    if (file.state != PlayersFile::State::kRead) return {{}, file.reason};
    try {
        BytesBlockReader reader(file.bytes);
        reader.Open(String(kKeysFileName));
        return ReadMappings(reader);
    } catch (const DExep& error) {
        return {{}, DamageReason(error)};
    }
}

String Text(const std::string& text) {
    return String(text.c_str());
}

Mappings& HeldMappings() {
    static Mappings held;
    return held;
}

// Copies of mappings, held by raw or owning pointers.
template <class List>
Mappings Copies(const List& mappings) {
    Mappings copies;
    for (const auto& mapping : mappings) {
        copies.push_back(std::make_unique<InputDevice>());
        copies.back()->TakeSettings(*mapping);
    }
    return copies;
}

}  // namespace

String WhyUnusable(const InputDevice& mapping) {
    if (!mapping.HasTag("INPD")) return String("a block of another kind");
    const ActionMap& keys = mapping.Actions();
    if (keys.Count() < InputDevice::kPlayerActions)
        return Text(std::to_string(keys.Count()) + " keys where the game reads " +
                    std::to_string(InputDevice::kPlayerActions));
    for (uint32_t action = 0; action < InputDevice::kPlayerActions; ++action)
        if (!NamesKey(keys.Code(action)))
            return Text("code " + std::to_string(keys.Code(action)) + " names no key");
    return String();
}

std::unique_ptr<InputDevice> BuiltInKeyMapping(uint32_t player) {
    auto mapping = std::make_unique<InputDevice>();
    if (player == 0) {
        mapping->Actions().SetCodes({VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, 'X', 'C', 'V'});
        // The menus run on the first mapping, and take the mouse.
        mapping->SetMouseEnabled(true);
    } else {
        mapping->Actions().SetCodes({'A', 'D', 'W', 'S', 'Q', 'E', 'R', 'F'});
    }
    return mapping;
}

Mappings ReadKeyMappings(FD::File& archive) {
    // Once a file, or nothing, stands at the name again, the keys are what it gives.
    if (NotAFile(DiskPathForCreate(kKeysFileName)).empty()) HeldMappings().clear();
    if (!HeldMappings().empty()) return Copies(HeldMappings());
    const PlayersFile file = ReadPlayersFile(kKeysFileName);
    if (file.state == PlayersFile::State::kMissing) {
        FileMappings own = ArchiveMappingFile(archive);
        if (own.mappings.empty()) {
            if (!own.failure.Empty()) throw FatalExep(own.failure);
            ThrowFatal("No key mapping in \"%s\"", kKeysFileName);
        }
        return std::move(own.mappings);
    }
    FileMappings players = PlayersMappings(file);
    String reason = players.failure;
    Mappings archived;
    const size_t wanted = std::max<size_t>(players.mappings.size(), kPlayersWithKeys);
    Mappings mappings;
    for (size_t i = 0; i < wanted; ++i) {
        std::unique_ptr<InputDevice> mapping =
            i < players.mappings.size() ? std::move(players.mappings[i]) : nullptr;
        const String why = mapping != nullptr ? WhyUnusable(*mapping) : String();
        if (mapping == nullptr || !why.Empty()) {
            if (reason.Empty())
                reason = mapping != nullptr ? Text("mapping " + std::to_string(i + 1) + ": " + why.Text())
                                            : Text(std::to_string(i) + " mapping(s) where the game reads " +
                                                   std::to_string(kPlayersWithKeys));
            if (archived.empty()) archived = ArchiveMappings(archive);
            mapping = i < archived.size() && WhyUnusable(*archived[i]).Empty()
                          ? std::move(archived[i])
                          : BuiltInKeyMapping(static_cast<uint32_t>(i));
        }
        mappings.push_back(std::move(mapping));
    }
    if (reason.Empty()) {
        ForgetDamagedFile(kKeysFileName);
    } else if (!ReportedDamaged(kKeysFileName)) {
        const auto report =
            file.state == PlayersFile::State::kUnreadable ? ReportUnreadableFile : ReportDamagedFile;
        report(kKeysFileName, "the default keys stand in for what cannot be used",
               "the keys are next written", reason);
    }
    return mappings;
}

void HoldKeyMappings(const std::vector<InputDevice*>& mappings) {
    HeldMappings() = Copies(mappings);
}
