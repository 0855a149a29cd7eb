// The process-wide settings blocks, filled at start-up from small files read by name through the
// archive (loose files in the game folder first) and written back by the option screens.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/data_block.h"
#include "foundation/engine_string.h"
#include "foundation/palette_block.h"
#include "foundation/players_file.h"

namespace FD {
class File;
}

// "SCRC", stored as "Screen.SCRS".
class ScreenSettingsBlock : public DataBlock {
  public:
    static constexpr uint16_t kDirectDraw = 1;  // flag bit 0: show frames through the lockable kind
    static constexpr uint16_t kFullScreen = 2;
    // Bits 2, 3 and 4: the options window's three further switches.
    static constexpr uint16_t kFirstSwitch = 1u << 2;
    static constexpr uint16_t kSecondSwitch = 1u << 3;
    static constexpr uint16_t kThirdSwitch = 1u << 4;
    // The file the settings are read from and written to.
    static constexpr const char* kFileName = "Screen.SCRS";
    // The game's own picture size: its screens are made for it, and no window is smaller.
    static constexpr uint16_t kBaseWidth = 640;
    static constexpr uint16_t kBaseHeight = 480;

    ScreenSettingsBlock();
    // What the game starts with when its file is damaged: the options window's first values (full
    // screen, DirectDraw and the three switches on, 16-bit colour), the base size.
    static ScreenSettingsBlock Defaults();
    uint16_t Flags() const;
    void SetFlags(uint16_t flags);
    uint16_t BitsPerPixel() const;
    uint16_t Width() const;
    uint16_t Height() const;
    void SetMode(uint16_t bitsPerPixel, uint16_t width, uint16_t height);
    // Whether the display can be built in the mode: 8 or 16 bits per pixel (the depths the options
    // window offers and pictures are kept in), each side 1 to Video::kMaxSide pixels.
    static bool ModeShown(uint16_t bitsPerPixel, uint16_t width, uint16_t height);

    // The display's 16-bit pixel format (555 or 565); not stored.
    int32_t pixelFormat = 0;
};

// "SNDS", stored as "Sound.SNDS".
class SoundSettingsBlock : public DataBlock {
  public:
    static constexpr const char* kFileName = "Sound.SNDS";
    // Header offsets of the two volumes (0 to kMostVolume); the effects volume is also the
    // sound-on word.
    static constexpr uint32_t kEffectsVolume = 12;
    static constexpr uint32_t kMusicVolume = 14;
    static constexpr uint16_t kMostVolume = 10;

    SoundSettingsBlock();
    // What the game starts with when its file is damaged: both volumes full, the options window's
    // first values.
    static SoundSettingsBlock Defaults();
    bool SoundOn() const;
};

// "LCFG" and "HCFG": a language number at header offset 10.
class LanguageBlock : public DataBlock {
  public:
    static constexpr const char* kFileName = "Language.LCFG";

    explicit LanguageBlock(const char* tag = "LCFG");
    // What the game starts with when "Language.LCFG" is damaged: language 1, which every text has.
    static LanguageBlock Defaults();
    uint32_t Language() const;
    void SetLanguage(uint32_t language);
};

// The players' key mappings, one "INPD" block per player (read by the input code, which is above
// this folder).
inline constexpr const char* kKeysFileName = "Keys.INPD";

// Why the game cannot run on what a settings file of the player's holds: a block of another kind,
// or values its code does not take; empty when it can. One check per file, made when the file is
// read.
String WhyUnusable(const ScreenSettingsBlock& screen);
String WhyUnusable(const SoundSettingsBlock& sound);
String WhyUnusable(const LanguageBlock& language);

// While it lives, names are read from the archive's own entries, past loose files of the same name.
class ArchiveEntriesOnly {
  public:
    explicit ArchiveEntriesOnly(FD::File& archive);
    ~ArchiveEntriesOnly();
    ArchiveEntriesOnly(const ArchiveEntriesOnly&) = delete;
    ArchiveEntriesOnly& operator=(const ArchiveEntriesOnly&) = delete;

  private:
    FD::File& archive_;
    uint32_t mode_;
};

// Process-wide instances.
// "Misc\Default.col": the palette of 8-bit modes.
PaletteBlock& DefaultColours();
ScreenSettingsBlock& ScreenSettings();
SoundSettingsBlock& SoundSettings();
LanguageBlock& LanguageSettings();
LanguageBlock& HotKeys();

// Opens name through the archive and reads one block into block.
void ReadConfigBlock(FD::File& archive, const String& name, DataBlock& block);

// Reads the hot-key block of the current language from "HotKeys.HCFG": the block of the language
// wins; the language-1 block serves when the language has none.
void ReadHotKeys(FD::File& archive, LanguageBlock& hotKeys, uint32_t language);

// Reads every settings file in start-up order; readKeys reads "Keys.INPD" in its turn, as a file
// not yet warned of. A "Screen.SCRS", "Language.LCFG" or
// "Sound.SNDS" of the player's (in the game folder, ReadPlayersFile) that cannot be read, is not
// one block and nothing after it, is a block of another kind or holds values the game cannot use
// (WhyUnusable) gives its block the archive's copy, else the built-in defaults, with a warning in
// the log (ReportDamagedFile, ReportUnreadableFile). Without a file of the player's the archive's
// entry is the game's own data: its values are taken unchecked, and only an entry that cannot be
// read gives the built-in defaults. A file missing everywhere, and the other files' errors, pass
// on.
void ReadConfiguration(FD::File& archive, const std::function<void(FD::File&)>& readKeys);
