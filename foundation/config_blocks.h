// The process-wide settings blocks, filled at start-up from small files read by name through the
// archive (loose files in the game folder first) and written back by the option screens.
#pragma once

#include <cstdint>

#include "foundation/data_block.h"
#include "foundation/engine_string.h"
#include "foundation/palette_block.h"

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

    ScreenSettingsBlock();
    // What the game starts with when its file is damaged: the options window's first values (full
    // screen, DirectDraw and the three switches on, 16-bit colour), 640 x 480.
    static ScreenSettingsBlock Defaults();
    uint16_t Flags() const;
    void SetFlags(uint16_t flags);
    uint16_t BitsPerPixel() const;
    uint16_t Width() const;
    uint16_t Height() const;
    void SetMode(uint16_t bitsPerPixel, uint16_t width, uint16_t height);

    // The display's 16-bit pixel format (555 or 565); not stored.
    int32_t pixelFormat = 0;
};

// "Sound.SNDS": takes whatever tag its file holds.
class SoundSettingsBlock : public DataBlock {
  public:
    static constexpr const char* kFileName = "Sound.SNDS";
    // Header offsets of the two volumes (0 to kMostVolume); the effects volume is also the
    // sound-on word.
    static constexpr uint32_t kEffectsVolume = 12;
    static constexpr uint32_t kMusicVolume = 14;
    static constexpr uint16_t kMostVolume = 10;

    SoundSettingsBlock();
    // What the game starts with when its file is damaged: a "SNDS" block with both volumes full,
    // the options window's first values.
    static SoundSettingsBlock Defaults();
    bool SoundOn() const;
};

// "LCFG" and "HCFG": a language number at header offset 10.
class LanguageBlock : public DataBlock {
  public:
    explicit LanguageBlock(const char* tag = "LCFG");
    uint32_t Language() const;
    void SetLanguage(uint32_t language);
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

// Reads every settings file in start-up order; keys is the input mapping read from "Keys.INPD". A
// "Screen.SCRS" or "Sound.SNDS" that is there but cannot be read gives its block the defaults, with
// a warning in the log (ReportDamagedFile); the other files' errors pass on.
void ReadConfiguration(FD::File& archive, DataBlock& keys);
