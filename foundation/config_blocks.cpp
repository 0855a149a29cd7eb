#include "foundation/config_blocks.h"

#include <string>

#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/damaged_file.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "foundation/players_file.h"
#include "foundation/version_block.h"
#include "platform/video.h"

namespace {

uint16_t HeaderU16(const DataBlock& block, uint32_t at) {
    return at + 2 <= block.HeaderSize() ? LoadU16(block.Header() + at) : 0;
}

uint32_t HeaderU32(const DataBlock& block, uint32_t at) {
    return at + 4 <= block.HeaderSize() ? LoadU32(block.Header() + at) : 0;
}

void SetHeaderU16(DataBlock& block, uint32_t at, uint16_t value) {
    if (at + 2 <= block.HeaderSize()) StoreU16(block.Header() + at, value);
}

// The archive's own copy of name, which the player's file of that name hides: the settings a fresh
// game folder starts with. False when there is no such copy, or it cannot be read or used either.
template <class Block>
bool ReadArchiveCopy(FD::File& archive, const char* name, Block& block) {
    if (archive.FindEntry(String(name)) == nullptr) return false;
    const ArchiveEntriesOnly entriesOnly(archive);
    try {
        ReadConfigBlock(archive, String(name), block);
    } catch (const DExep&) {
        return false;
    }
    return WhyUnusable(block).Empty();
}

// The settings files are the player's: one that cannot be read (no permission, a folder or a pipe
// at its name), is damaged (a disk that filled up, a cut copy, bytes after its block), holds
// another kind of block or values the game cannot use (another version's, a hand's) starts the
// game with the default settings, the archive's copy or else the built-in ones. The game keeps a
// regular file when it next writes the settings (when), if it writes them at all; anything else
// stays as it is and is not written. tag: the file's own kind. Without a
// file of the player's the archive's entry is the game's own data: its values are taken unchecked. One that
// is missing, loose and in the archive, stays an error.
template <class Block>
void ReadSettingsFile(FD::File& archive, const char* name, const char* tag, Block& block, const char* when) {
    ForgetDamagedFile(name);
    const PlayersFile file = ReadPlayersFile(name);
    String reason = file.reason;
    if (file.state == PlayersFile::State::kMissing) {
        const ArchiveEntriesOnly entriesOnly(archive);
        try {
            ReadConfigBlock(archive, String(name), block);
            return;
        } catch (const DExep& error) {
            if (archive.FindEntry(String(name)) == nullptr) throw;
            reason = DamageReason(error);
        }
    } else if (file.state == PlayersFile::State::kRead) {
        reason = ReadOnlyBlock(file, name, block, tag);
        if (reason.Empty()) reason = WhyUnusable(block);
        if (reason.Empty()) return;
    }
    block = Block();
    if (!ReadArchiveCopy(archive, name, block)) block = Block::Defaults();
    const auto report =
        file.state == PlayersFile::State::kUnreadable ? ReportUnreadableFile : ReportDamagedFile;
    report(name, "the default settings are used", when, reason);
}

}  // namespace

ScreenSettingsBlock::ScreenSettingsBlock() : DataBlock(18, false) {
    SetSignature("SCRC");
}

uint16_t ScreenSettingsBlock::Flags() const {
    return HeaderU16(*this, 10);
}
void ScreenSettingsBlock::SetFlags(uint16_t flags) {
    SetHeaderU16(*this, 10, flags);
}
uint16_t ScreenSettingsBlock::BitsPerPixel() const {
    return HeaderU16(*this, 12);
}
uint16_t ScreenSettingsBlock::Width() const {
    return HeaderU16(*this, 14);
}
uint16_t ScreenSettingsBlock::Height() const {
    return HeaderU16(*this, 16);
}

void ScreenSettingsBlock::SetMode(uint16_t bitsPerPixel, uint16_t width, uint16_t height) {
    SetHeaderU16(*this, 12, bitsPerPixel);
    SetHeaderU16(*this, 14, width);
    SetHeaderU16(*this, 16, height);
}

bool ScreenSettingsBlock::ModeShown(uint16_t bitsPerPixel, uint16_t width, uint16_t height) {
    const auto sideShown = [](uint16_t side) { return side >= 1 && side <= Video::kMaxSide; };
    return (bitsPerPixel == 8 || bitsPerPixel == 16) && sideShown(width) && sideShown(height);
}

SoundSettingsBlock::SoundSettingsBlock() : DataBlock(34, false) {
    SetSignature("SNDS");
}

bool SoundSettingsBlock::SoundOn() const {
    return HeaderU16(*this, kEffectsVolume) != 0;
}

LanguageBlock::LanguageBlock(const char* tag) : DataBlock(14, true) {
    SetSignature(tag);
}

uint32_t LanguageBlock::Language() const {
    return HeaderU32(*this, 10);
}

void LanguageBlock::SetLanguage(uint32_t language) {
    if (HeaderSize() >= 14) StoreU32(Header() + 10, language);
}

LanguageBlock LanguageBlock::Defaults() {
    LanguageBlock block;
    block.SetLanguage(1);
    return block;
}

String WhyUnusable(const ScreenSettingsBlock& screen) {
    if (!screen.HasTag("SCRC")) return WrongKind(screen, "SCRC");
    if (ScreenSettingsBlock::ModeShown(screen.BitsPerPixel(), screen.Width(), screen.Height()))
        return String();
    return String(("no screen mode the game shows: " + std::to_string(screen.Width()) + " x " +
                   std::to_string(screen.Height()) + " at " + std::to_string(screen.BitsPerPixel()) +
                   " bits per pixel")
                      .c_str());
}

// Every value is taken: the volumes are kept within their range where they are used.
String WhyUnusable(const SoundSettingsBlock& sound) {
    return sound.HasTag("SNDS") ? String() : WrongKind(sound, "SNDS");
}

// Every language number is taken: texts and fonts a language lacks are those of language 1.
String WhyUnusable(const LanguageBlock& language) {
    return language.HasTag("LCFG") ? String() : WrongKind(language, "LCFG");
}

ArchiveEntriesOnly::ArchiveEntriesOnly(FD::File& archive) : archive_(archive), mode_(archive.SearchMode()) {
    archive_.SetSearchMode(2);
}

ArchiveEntriesOnly::~ArchiveEntriesOnly() {
    archive_.SetSearchMode(mode_);
}

// Built on first use, in the order the settings need each other; destroyed at exit in reverse.
ScreenSettingsBlock& ScreenSettings() {
    static ScreenSettingsBlock block;
    return block;
}

SoundSettingsBlock& SoundSettings() {
    static SoundSettingsBlock block;
    return block;
}

LanguageBlock& LanguageSettings() {
    static LanguageBlock block("LCFG");
    return block;
}

PaletteBlock& DefaultColours() {
    static PaletteBlock block;
    return block;
}

LanguageBlock& HotKeys() {
    static LanguageBlock block("HCFG");
    return block;
}

void ReadConfigBlock(FD::File& archive, const String& name, DataBlock& block) {
    EntryBlockReader reader(&archive, 1024, 1024, 128);
    reader.Open(name);
    reader >> block;
    reader.Close();
}

void ReadHotKeys(FD::File& archive, LanguageBlock& hotKeys, uint32_t language) {
    EntryBlockReader reader(&archive, 1024, 1024, 128);
    reader.Open(String("HotKeys.HCFG"));
    while (!reader.AtEnd()) {
        LanguageBlock candidate("HCFG");
        reader >> candidate;
        uint32_t t = candidate.Language();
        if (hotKeys.Language() == 0) {
            if (t == 1 || t == language) hotKeys = candidate;
            if (t == language) break;
        } else if (t == language) {
            hotKeys = candidate;
            break;
        }
    }
    reader.Close();
}

ScreenSettingsBlock ScreenSettingsBlock::Defaults() {
    ScreenSettingsBlock block;
    block.SetFlags(kDirectDraw | kFullScreen | kFirstSwitch | kSecondSwitch | kThirdSwitch);
    block.SetMode(16, kBaseWidth, kBaseHeight);
    return block;
}

SoundSettingsBlock SoundSettingsBlock::Defaults() {
    SoundSettingsBlock block;
    SetHeaderU16(block, kEffectsVolume, kMostVolume);
    SetHeaderU16(block, kMusicVolume, kMostVolume);
    return block;
}

void ReadConfiguration(FD::File& archive, const std::function<void(FD::File&)>& readKeys) {
    constexpr const char* kWhenWritten = "the settings are next written";
    ReadConfigBlock(archive, String("PakVersion.VERS"), DataVersion());
    ReadConfigBlock(archive, String("Misc\\Default.col"), DefaultColours());
    // A damaged mapping file found at an earlier start is told again.
    ForgetDamagedFile(kKeysFileName);
    readKeys(archive);
    ReadSettingsFile(archive, ScreenSettingsBlock::kFileName, "SCRC", ScreenSettings(), kWhenWritten);
    // The game never writes the language: the installer and the language selector do.
    ReadSettingsFile(archive, LanguageBlock::kFileName, "LCFG", LanguageSettings(), nullptr);
    ReadHotKeys(archive, HotKeys(), LanguageSettings().Language());
    ReadSettingsFile(archive, SoundSettingsBlock::kFileName, "SNDS", SoundSettings(), kWhenWritten);
}
