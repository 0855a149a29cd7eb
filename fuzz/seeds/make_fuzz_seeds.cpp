// Writes the seed corpora of the fuzz targets into <folder>/<target>/, built with the fixture
// builders of tests/support and the engine's own writers: valid files of each target's format and
// the format's edge cases. fuzz_processor writes its own into an empty corpus folder.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "fuzz/hostile_steps.h"
#include "script/native_catalogue.h"
#include "script/operations.h"
#include "shell/input_device.h"
#include "tests/support/galaxy_table.h"
#include "tests/support/save_fixture.h"
#include "tools/content/block_writer.h"
#include "tools/content/class_library_builder.h"
#include "tools/content/fd_writer.h"
#include "tools/content/font_builder.h"
#include "tools/content/game_content.h"
#include "tools/content/picture_builder.h"
#include "tools/content/sound_builder.h"

namespace {

namespace fs = std::filesystem;

// For targets that take the bytes as they are (texts, sounds).
void SeedPlain(const std::string& target, const std::string& name, const std::string& bytes) {
    // Creates the target's corpus folder relative to the working folder, which main has already
    // changed to the corpus root. Every call repeats this, and create_directories does nothing
    // more when the folder already exists.
    fs::create_directories(target);
    // The name is joined as a path part and may contain spaces, as in "wave short". Binary mode
    // keeps "\r\n" pairs and embedded NUL bytes exactly as given. The temporary stream is closed
    // at the end of the statement.
    std::ofstream(fs::path(target) / name, std::ios::binary) << bytes;
}

// For targets that read through a block reader, which unpacks packed files: both forms.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    // Each call yields two corpus files: the bytes as they are under name, and SepkPacked's form
    // of them under name + ".packed".
    SeedPlain(target, name, bytes);
    SeedPlain(target, name + ".packed", SepkPacked(bytes));
}

// Reads the whole file in binary mode through stream-buffer iterators, so NUL bytes and "\r"
// survive. KeysFile and Recording use it to pick up what the engine's writer left behind.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a keys chunk with the engine's own InputDevice and FW writer rather than by hand. It
// writes to the fixed name "seed.INPD" in the working folder, reads the file back and removes it,
// so calls must not overlap. Each call leaves no file behind.
std::string KeysFile(bool mouse, uint32_t joystick) {
    InputDevice device;
    // Five action codes, given as they are. The seeds differ only in the mouse flag and the
    // joystick number set below.
    device.Actions().SetCodes({0x25, 0x27, 0x26, 0x28, 0x20});
    device.SetMouseEnabled(mouse);
    device.SetJoystickNumber(joystick);
    // Create, WriteKeysChunk and Close run in that order. The file is read back only after Close,
    // once the writer is done with it.
    FW writer;
    writer.Create(String("seed.INPD"));
    device.WriteKeysChunk(writer);
    writer.Close();
    const std::string bytes = ReadFile("seed.INPD");
    fs::remove("seed.INPD");
    return bytes;
}

// Records polls of a device that has a recording sink. Each Poll after SetMousePosition writes to
// the FW writer. The mouse moves by (3, 5) per poll, so poll 4 is at (12, 20) and the twelfth, i =
// 11, is at (33, 55).
std::string Recording(bool mouse, int polls) {
    InputDevice device;
    device.Actions().SetCodes({0x25, 0x27, 0x20});
    device.SetMouseEnabled(mouse);
    FW writer;
    writer.Create(String("seed.rec"));
    device.SetRecordingSink(&writer);
    for (int i = 0; i < polls; ++i) {
        device.SetMousePosition(i * 3, i * 5);
        device.Poll();
    }
    // The sink is cleared before Close. The device is declared before the writer, so it is
    // destroyed after it; without this line it would still hold a pointer to a writer that no
    // longer exists.
    device.SetRecordingSink(nullptr);
    writer.Close();
    const std::string bytes = ReadFile("seed.rec");
    fs::remove("seed.rec");
    return bytes;
}

// Seeds for fuzz_settings. That target gives the same input bytes to all seven archive entries.
// Each seed is therefore valid for one reader and foreign content for the other six.
void Settings() {
    const std::string t = "fuzz_settings";
    // A VERS block with an empty second argument and four 16-bit values as the third, given as
    // they are.
    Seed(t, "version", SEBlock("VERS", "", LeU16(1) + LeU16(11) + LeU16(0) + LeU16('b')));
    Seed(t, "colours", PaletteBlockBytes({{0, 0, 0}, {255, 128, 7}, {9, 9, 9}}));
    // The block tag is "SCRC" while the entry is "Screen.SCRS". The target's player-file read also
    // asks for "SCRC" under that entry name.
    Seed(t, "screen", SEBlock("SCRC", "", LeU16(2) + LeU16(16) + LeU16(640) + LeU16(480)));
    // A second screen block whose four values all differ from the first. This gives the mode check
    // and both VideoKind lookups a second set of values to work on.
    Seed(t, "screen8", SEBlock("SCRC", "", LeU16(1) + LeU16(8) + LeU16(800) + LeU16(600)));
    // Language 2. The target asks ReadHotKeys for language 1 and then for the language read, so
    // with this seed two different languages are tried.
    Seed(t, "language", SEBlock("LCFG", "", LeU32(2)));
    // Two HCFG blocks carrying 1 and 2, the two numbers the target asks for when the language seed
    // above is read.
    Seed(t, "hotkeys", SEBlock("HCFG", "keys1", LeU32(1)) + SEBlock("HCFG", "keys2", LeU32(2)));
    // Two 16-bit values followed by 20 zero bytes.
    Seed(t, "sound", SEBlock("SNDS", "", LeU16(0) + LeU16(1) + std::string(20, '\0')));
    // The keys seed is the same chunk the input-device seeds use, with the mouse enabled and
    // joystick 0.
    Seed(t, "keys", KeysFile(true, 0));
}

// Three keys chunks cover keyboard only, mouse and joystick 2. Two replays of 12 polls each differ
// only in the mouse flag.
void InputDevices() {
    Seed("fuzz_input_device", "keyboard", KeysFile(false, 0));
    Seed("fuzz_input_device", "mouse", KeysFile(true, 0));
    Seed("fuzz_input_device", "joystick", KeysFile(false, 2));
    Seed("fuzz_replay", "keys", Recording(false, 12));
    Seed("fuzz_replay", "mouse", Recording(true, 12));
}

// Each sound format is built in code by the fixture builders, one seed per format. Two wave
// lengths are included.
void Sounds() {
    Seed("fuzz_sound", "wave", WaveFile(400));
    // Mostly header: a mutation lands on a field the decoders trust far more often.
    Seed("fuzz_sound", "wave short", WaveFile(8));
    // FLAC, Ogg Vorbis and MP3 each get one seed built by its fixture builder, with no arguments.
    Seed("fuzz_sound", "flac", FlacFile());
    Seed("fuzz_sound", "ogg", OggVorbisFile());
    Seed("fuzz_sound", "mp3", Mp3File());
    // A module built from a ModTag holding a four-character tag and the channel count 4.
    Seed("fuzz_sound", "module", ModFile({"M.K.", 4}));
}

// A 6 by 2 indexed frame holds 12 values. Its palette block lists six colours, so every index from
// 0 to 5 used in the frame has an entry.
void ColourStrip() {
    FrameFixture strip;
    strip.width = 6;
    strip.height = 2;
    // The second row repeats the first in reverse order.
    strip.pixels = {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0};
    Seed("fuzz_colour_strip", "indexed",
         PictureBlock({PaletteBlockBytes(
                           {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}, {255, 255, 255}}),
                       FrameBlock(strip)}));
    // The same fixture is reused: 16 bits per pixel, new pixel values, and no palette block in the
    // picture.
    strip.bitsPerPixel = 16;
    strip.pixels = {0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x1234};
    Seed("fuzz_colour_strip", "rgb565", PictureBlock({FrameBlock(strip)}));
}

// fuzz_subs gets name pairs in "\r\n" lines with a quoted name that holds a space, a quoted path
// and a comment line. Its hostile seed names a rooted path, a climbing path and a drive-letter
// path. fuzz_sspl gets an empty block and two blocks in a row.
void Lists() {
    Seed("fuzz_subs", "pairs",
         "Default Arial\r\n\"Big Title\" \"Fonts\\Title.dff\"\r\n// comment\r\nsmall tiny\r\n");
    // The names here climb out, start at the root or carry a drive letter: what a pairs list must
    // not turn into a file outside.
    Seed("fuzz_subs", "hostile", "Default \"\\etc\\passwd\"\r\nUp \"..\\..\\x\"\r\nDrive C:\\x\r\n");
    Seed("fuzz_sspl", "empty", SEBlock("SSPL", ""));
    // Forty bytes of the value 7 as a second block's payload follow a text payload.
    Seed("fuzz_sspl", "payload", SEBlock("SSPL", "player settings") + SEBlock("SSPL", std::string(40, '\7')));
}

// Turns a signed value into its 32-bit two's-complement bytes through unsigned conversion, which
// wraps modulo 2^32: -1 is written as 0xFFFFFFFF and -100 as 0xFFFFFF9C.
std::string Le32(int32_t value) {
    return LeU32(static_cast<uint32_t>(value));
}

// A pilot config nests containers: PCFG holds INPD (with KEYS), SSPL, SCFG (with SSLD and an
// SSLT), PEVN, PSKL and a second SSLT. A bare PCFG has no children.
void PlayerConfigs() {
    using std::string_literals::operator""s;
    const std::string inpd =
        SCBlock("INPD", "", Le32(0) + Le32(0), {SEBlock("KEYS", Le32(37) + Le32(39), LeU16(2))});
    // The SSLT is built once and placed twice: inside the SCFG and again directly under the PCFG.
    const std::string sslt =
        SCBlock("SSLT", "Charm\0"s, Le32(1) + Le32(1) + Le32(0), {SEBlock("SSLC", Le32(7))});
    // The SSLD payload of 108 bytes matches the size of the nine 12-byte direction records that
    // SlotBlocks builds by hand.
    const std::string scfg = SCBlock("SCFG", "Ship1\0"s, Le32(2),
                                     {SEBlock("SSLD", std::string(108, '\1'), Le32(1) + Le32(0)), sslt});
    Seed("fuzz_player_config", "pilot",
         SCBlock("PCFG", "Ann\0"s, Le32(12340) + Le32(50) + Le32(3) + Le32(2),
                 {inpd, SEBlock("SSPL", "Sol\0Earth\0"s), scfg,
                  SEBlock("PEVN", "DONE\0yes\0"s, Le32(1) + Le32(5)),
                  SEBlock("PSKL", "SwitchSkill\0"s, Le32(52) + Le32(2)), sslt}));
    // The "bare" pilot has the same header shape as the full one, with different values and no
    // children.
    Seed("fuzz_player_config", "bare", SCBlock("PCFG", "Bo\0"s, Le32(0) + Le32(0) + Le32(1) + Le32(0), {}));
}

// A save header followed by two copies of the bare pilot, and the header alone. The header's
// arguments are given as they are.
void SaveGames() {
    using std::string_literals::operator""s;
    const std::string pilot = SCBlock("PCFG", "Bo\0"s, Le32(0) + Le32(0) + Le32(1) + Le32(0), {});
    const std::string header = SaveHeaderBytes(1234, 151072, SaveTextsFor("00000001"));
    Seed("fuzz_save_game", "two pilots", header + pilot + pilot);
    Seed("fuzz_save_game", "header only", header);
}

// A class library "Main" whose six code words are all returns, with method and virtual-method
// tables and debug info naming "main.zs". Every value in the two tables is below the code's length
// of six.
void CallStacks() {
    ClassLibraryBuilder library = ClassLibraryBuilder::Named("Main");
    library.code = std::vector<uint32_t>(6, InstructionWord::kReturn);
    library.methods = std::vector<uint32_t>{1, 3};
    library.virtualMethods = std::vector<uint32_t>{0, 5};
    library.WithDebugInfo("main.zs");
    Seed("fuzz_call_stack", "main", library.Build());
}

// Concatenates 32-bit little-endian words: {1, 0} gives 8 bytes and {1, 1, 0} gives 12.
std::string Le32s(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (uint32_t w : words) bytes += LeU32(w);
    return bytes;
}

// Fills a BlockWriter from the arguments. container selects its SC() form, and otherwise its SE()
// form, for the same tag, payload, fields and children.
std::string Block(const std::string& tag, const std::string& payload, const std::string& fields,
                  const std::vector<std::string>& children, bool container) {
    BlockWriter block;
    block.tag = tag;
    block.payload = payload;
    block.headerFields = fields;
    block.subBlocks = children;
    return container ? block.SC() : block.SE();
}

// Slot blocks for fuzz_slot_blocks. A plain SSLT has no children; an SSLT container holds an SSLC;
// an SSLD holds direction records. The seeds are ship configs built from these.
void SlotBlocks() {
    const std::string laser = Block("SSLT", std::string("Laser") + '\0', Le32s({1, 1, 0}), {}, false);
    const std::string state = Block("SSLC", Le32s({25, 3}), "", {}, false);
    const std::string rockets = Block("SSLT", std::string("Rockets") + '\0', Le32s({1, 0, 0}), {state}, true);
    std::string records;
    // Nine records of three words each, 9 × 12 = 108 bytes. The first words run 0, 10 … 80.
    for (int i = 0; i < 9; ++i)
        records += Le32s({static_cast<uint32_t>(i * 10), static_cast<uint32_t>(-100), 1});
    const std::string directions = Block("SSLD", records, Le32s({1, 0}), {}, false);
    const std::string ship = std::string("Cruiser") + '\0';
    // An SCFG written in the plain form with no children.
    Seed("fuzz_slot_blocks", "empty", Block("SCFG", ship, Le32s({0}), {}, false));
    // An SCFG container with four children: the directions, both weapons and a loose SSLC. The
    // third SSLC sits inside the rockets slot.
    Seed("fuzz_slot_blocks", "equipped",
         Block("SCFG", ship, Le32s({3}),
               {directions, laser, rockets, Block("SSLC", Le32s({7}), "", {}, false)}, true));
    // The third header field of the "Odd" slot is 70000, which is above 65535, and a JUNK block
    // stands among the children.
    Seed("fuzz_slot_blocks", "odd kinds",
         Block("SCFG", ship, Le32s({0}),
               {Block("SSLT", std::string("Odd") + '\0', Le32s({2, 1, 70000}), {}, false),
                Block("JUNK", "x", "", {}, false)},
               true));
}

// Star systems by designated initializers. The unnamed one keeps the default name and has a
// negative x. "three" lists Sol twice, so a duplicate reaches the table.
void StarSystems() {
    const StarSystemFacts sol{.name = "Sol", .x = 10, .y = 20, .description = "Galaxy\\Sol.txt"};
    const StarSystemFacts unnamed{.x = -4, .y = 9, .description = "Galaxy\\Sol.txt"};
    Seed("fuzz_star_systems", "three", StarSystemTable(std::vector<StarSystemFacts>{sol, unnamed, sol}));
    // An unknown JUNK child before a real system block.
    Seed("fuzz_star_systems", "other children",
         StarSystemTable(std::vector<std::string>{SEBlock("JUNK", "x"), StarSystemBlock(sol)}));
}

// The "SE" block is written by hand: tag, a 16-bit value given as it is, the payload's byte count,
// then an entry count given separately from the payload. Each table below passes the number of
// name and score entries its payload holds.
void HighScores() {
    using std::string_literals::operator""s;
    auto table = [](const std::string& payload, uint32_t count) {
        return "SE"s + "HISC" + LeU16(14) + LeU32(static_cast<uint32_t>(payload.size())) + LeU32(count) +
               payload;
    };
    // Two texts, then two entries of a name and a score: Ann 300 and Bob 120.
    const std::string arcade = table("Arcade\0Arcade game\0Ann\0"s + LeU32(300) + "Bob\0"s + LeU32(120), 2);
    // A JUNK block lies between two tables. The second table has two texts and a count of 0.
    Seed("fuzz_hisc_reader", "two tables", arcade + SEBlock("JUNK", "x"s) + table("Duel\0Duel\0"s, 0));
    // The score -5 is stored as 0xFFFFFFFB.
    Seed("fuzz_hisc_reader", "one entry", table("A\0B\0Cyd\0"s + LeU32(static_cast<uint32_t>(-5)), 1));
}

// Every layout and its limits: "SE" with short and long headers, "SC" with the longest prefix the
// look-ahead takes and with one more, "SM", nesting, a missing sub-block mark; then the text
// tokens the same reader reads.
void BlockReaderSeeds() {
    // Block-reader seeds, each also written in packed form by Seed.
    const std::string t = "fuzz_block_reader";
    Seed(t, "plain",
         SEBlock("VERS", "payload", LeU32(7)) + SEBlock("EMPT", "") +
             SEBlock("LONG", "p", std::string(10, 'h')));
    // Nesting three deep, mixing SC and SM containers, with an SM inside an SC inside an SM.
    Seed(t, "nested",
         SCBlock(
             "OUTR", "head", LeU32(1),
             {SEBlock("IN1", "x"), SCBlock("IN2", "", {SEBlock("DEEP", "y")}),
              SMBlock("LIST", {SEBlock("A", "1"), SCBlock("B", "2", {SMBlock("C", {SEBlock("D", "")})})})}));
    BlockWriter prefix;
    prefix.tag = "WIDE";
    prefix.payload = "abc";
    prefix.subBlocks = {SEBlock("SUB", "s")};
    prefix.prefix = 118;  // P + 10 = 128, all the look-ahead holds
    Seed(t, "longest prefix", prefix.SC());
    // One more than before: 119 + 10 = 129, one byte past what the look-ahead holds.
    prefix.prefix = 119;
    Seed(t, "prefix too long", prefix.SC());
    BlockWriter gap;
    gap.tag = "CNT";
    // A raw "junk" string sits between two proper sub-blocks, where the reader expects a sub-block
    // mark. The stored count of 3 counts it as an entry.
    gap.subBlocks = {SEBlock("ONE", "1"), "junk", SEBlock("TRE", "3")};
    gap.storedCount = 3;
    // The same writer is written in its SC form and then its SM form, back to back.
    Seed(t, "missing mark", gap.SC() + gap.SM());
    BlockWriter directory;
    directory.tag = "DIR";
    directory.prefix = 10;
    directory.subBlocks = {SEBlock("E1", "a"), SEBlock("E2", "b")};
    // An SM container with a 10-byte prefix and two entries.
    Seed(t, "container", directory.SM());
    // A comment, a word, a quoted text, a tab, a slash word and a quote left open to the end of
    // the input with no final line end.
    Seed(t, "text", "// comment\r\nword \"quoted text\" next\ttab /x\r\n\"open to the end");
    // Block bytes and text tokens in one input, so the reader switches from blocks to text.
    Seed(t, "blocks then text", SEBlock("HEAD", "x") + "Default \"Fonts\\Default.dff\"\r\n// end\r\n");
}

// Integers and texts (with quotes, backslashes and line feeds escaped), a repeated ID, the largest
// ID, the most values a record holds and one more.
void CharacteristicsSeeds() {
    // Records for the characteristics text: ID 10 appears twice, and 16777215 (0xFFFFFF) is the
    // largest ID.
    const std::string t = "fuzz_characteristics";
    Seed(t, "records",
         CharacteristicsText({{10, {1, -2, 3}},
                              {11, {std::string("a b"), std::string("x\"y\\z\nw"), 12}},
                              {16777215, {0}},
                              {10, {5}}}));
    // 1000 values, the most a record holds, and 1001, one more.
    std::vector<CharValue> most(1000, CharValue{7});
    std::vector<CharValue> tooMany(1001, CharValue{std::string("v")});
    // The smallest 32-bit integer is written as -2147483647 - 1 because the literal 2147483648
    // does not fit an int, so -2147483648 would not be an int expression.
    Seed(t, "limits", CharacteristicsText({{1, most}, {2, tooMany}, {3, {-2147483647 - 1, 2147483647}}}));
    // Hand-written text: a comment line, numbers with "+" and "-0" signs, and ID 16777216, one
    // past 0xFFFFFF.
    Seed(t, "comments", "// header\r\n7 1 2 3\r\n8 \"text\" +4 -0\r\n16777216 1\r\n");
}

// One library with code, tables and debug records; then, cut by "|||", four libraries that use
// each other and the native class "N" and a substitution list, as the target loads them.
void ClassLibrarySeeds() {
    // Class-library seeds. The lambda gives every library the same five code words, field counts
    // and method tables, and varies only the name, the used libraries and the base index.
    const std::string t = "fuzz_class_library";
    auto library = [](const std::string& name, std::vector<std::string> used, uint16_t base) {
        ClassLibraryBuilder b = ClassLibraryBuilder::Named(name, std::move(used));
        b.instanceFields = 2;
        b.classFields = 1;
        b.baseIndex = base;
        // Five code words, with methods at 1 and 4 and virtual methods at 0 and 1.
        b.code =
            std::vector<uint32_t>{1, OpWord(Op::This), InstructionWord::kReturn, 1, InstructionWord::kReturn};
        b.methods = std::vector<uint32_t>{1, 4};
        b.virtualMethods = std::vector<uint32_t>{0, 1};
        b.WithDebugInfo(name + ".zs");
        return b.Build();
    };
    Seed(t, "one", library("A", {}, 0));
    // A library with none of the fields set and no debug info.
    Seed(t, "no debug records", ClassLibraryBuilder::Named("A").Build());
    // A uses B and the native N, B uses C, C uses none, and D uses A and itself. The substitution
    // list comes last.
    const std::string uses = library("A", {"B", "N"}, 2) + "|||" + library("B", {"C"}, 1) + "|||" +
                             library("C", {}, 0) + "|||" + library("D", {"A", "D"}, 1) + "|||" +
                             "X \"C.glc\"\r\nY D\r\n";
    // Written only as it is, so the "|||" cuts stay plain bytes in the input instead of being
    // packed away.
    SeedPlain(t, "uses", uses);
}

// Archives of both directory layouts, with packed entries, several groups and an empty one.
void ArchiveSeeds() {
    // Archive seeds built with FdWriter.
    const std::string t = "fuzz_fd_directory";
    FdWriter writer;
    // The second entry is 300 bytes of 'b' with the flag set, the archive's packed entry. "A.TXT"
    // is in upper case.
    writer.Group({{"Misc\\Default.col", PaletteBlockBytes({{0, 0, 0}, {255, 255, 255}})},
                  {"b.txt", std::string(300, 'b'), true},
                  {"A.TXT", "upper"}});
    // A second group holds an empty entry.
    writer.Group({{"Second\\one", "1"}, {"Second\\empty", ""}});
    Seed(t, "two groups", writer.Build());
    // The same writer, with the same two groups, built again in the 'C' layout.
    writer.layout = 'C';
    Seed(t, "sc directory", writer.Build());
    // A temporary writer with one empty group.
    Seed(t, "no entries", FdWriter{}.Group({}).Build());
}

// A font of many glyphs, one with language variants and glyph offsets, one glyph of the widest
// row; the input's tail is also the text laid out.
void FontSeeds() {
    // Each seed is font blocks followed by plain text, the text the target lays out.
    const std::string t = "fuzz_font";
    Seed(t, "uniform", FontBlock(UniformFont()) + "The quick brown fox, 12345 wraps here.");
    FontFixture languages = UniformFont(30, 8, 9, 65);
    // Three languages. Glyph 1 gets a negative offset and glyph 2 a width of 12, differing from
    // the uniform rest.
    languages.languages = {1, 2, 3};
    languages.glyphs[1].offset = -2;
    languages.glyphs[2].width = 12;
    // A second font, for language 2 only, follows the first.
    FontFixture second = UniformFont(10, 3, 4);
    second.languages = {2};
    Seed(t, "languages", FontBlock(languages) + FontBlock(second) + "ABC\nDEF GHI");
    FontFixture wide = UniformFont(1, 127, 2, 32);
    // Sixty spaces follow as the text.
    Seed(t, "wide glyph", FontBlock(wide) + std::string(60, ' '));
}

// Lines as the installer's list holds them, and names a list must never reach outside with.
void LanguageListSeeds() {
    // Plain only. Each line is a number and a name.
    const std::string t = "fuzz_language_list";
    SeedPlain(t, "two", "1 English\n2 Deutsch\n");
    // A leading space with a hex form, a leading zero, a line without a number, a negative number,
    // an empty line, a 120-character name, a name repeated in lower case, 99999999999 (above
    // 4294967295) and a last "3" with no name and no line end.
    SeedPlain(t, "forms",
              " 0x10 Hex\r\n010 Octal\r\nno number\n-5 Minus\n\n3 " + std::string(120, 'L') +
                  "\n2 english\n99999999999 Big\n3");
}

// Texts of language 1 and of other language sections, comments, numbers out of range.
void MessageFileSeeds() {
    // Message texts ended by "@", as the hand-written seeds show.
    const std::string t = "fuzz_messages";
    // IDs 1, 2 and 16777215.
    Seed(t, "texts", MessageFileText({{1, "One"}, {2, "Two words"}, {16777215, "last"}}));
    // Texts before any section, a section for language 2, then back to language 1.
    Seed(t, "languages",
         "// texts\r\n1 one@ 2 two@\r\nLanguage 2\r\n1 eins@ 3 drei@\r\nLanguage 1\r\n4 four@");
    // IDs of -1 and 16777216, a word in place of an ID, and a last text with no closing "@".
    Seed(t, "out of range", "-1 minus@ 16777216 big@ x word@ 5 open text");
}

// Pictures as the builders make them: an 8-bit one with its palette, 16-bit frames with origins
// and a mask, direction entries, sub-pictures nested.
void PictureSeeds() {
    // A 3 by 2 frame with a negative origin x, six indices from 0 to 3 and a palette of four
    // colours, so each index has one.
    const std::string t = "fuzz_picture";
    FrameFixture frame{
        .width = 3, .height = 2, .originX = -1, .originY = 1, .flags = 1, .pixels = {0, 1, 2, 3, 0, 1}};
    Seed(t, "indexed",
         PictureBlock({PaletteBlockBytes({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}),
                       FrameBlock(frame), FrameBlock(frame)}));
    // Four by two at 16 bits per pixel, with a mask of one byte per pixel: 8 pixels and 8 mask
    // bytes.
    FrameFixture masked{.width = 4,
                        .height = 2,
                        .bitsPerPixel = 16,
                        .pixels = {0xFFFF, 0x7C00, 0x03E0, 0x001F, 0, 1, 2, 3},
                        .mask = std::vector<uint8_t>{0, 64, 128, 255, 255, 128, 64, 0}};
    Seed(t, "masked", PictureBlock({FrameBlock(masked)}));
    // A picture of 8 direction entries, each with 2 frames of 2 by 3.
    Seed(t, "directions", ShapedPicture({.entries = 8, .frames = 2, .width = 2, .height = 3}));
    // Pictures inside pictures, three deep on the second branch, and a frame beside them at the
    // top level.
    Seed(t, "nested",
         PictureBlock({PictureBlock({FrameBlock(frame)}), PictureBlock({PictureBlock({FrameBlock(masked)})}),
                       FrameBlock(masked)}));
}

// Packed streams of short, repeating and varied content; long enough that the code table fills
// and starts again. Each seed is also unpacked as it is: the target packs and unpacks that too.
void PackedStreamSeeds() {
    const std::string t = "fuzz_sepk_unpack";
    std::string varied;
    // Decimal numbers of i × 2654435761 in 32-bit unsigned arithmetic, which wraps. i = 1 gives
    // "2654435761 " and i = 2 gives 1013904226. The loop stops once the text reaches 70000 bytes.
    for (uint32_t i = 0; varied.size() < 70000; ++i) varied += std::to_string(i * 2654435761u) + ' ';
    // An empty input, which Seed also writes in packed form.
    Seed(t, "empty", "");
    Seed(t, "short", "abababababcabc");
    Seed(t, "repeated", std::string(5000, 'z'));
    Seed(t, "varied", varied);
}

// Each kind of sound file the output takes, built in code.
void SoundFormatSeeds() {
    // Plain only, one file per format the output takes.
    const std::string t = "fuzz_sound_format";
    SeedPlain(t, "wave", WaveFile(400));
    // The same wave builder with a second argument of 8000.
    SeedPlain(t, "wave 8 kHz", WaveFile(100, 8000));
    SeedPlain(t, "ogg", OggVorbisFile());
    SeedPlain(t, "mp3", Mp3File());
    // Three module tags. The tag beginning with 'M' is named "mod mk"; the others are named by the
    // tag itself, "mod 6CHN" and "mod FLT4".
    for (const ModTag& tag : {ModTag{"M.K.", 4}, ModTag{"6CHN", 6}, ModTag{"FLT4", 4}})
        SeedPlain(t, std::string("mod ") + (tag.tag[0] == 'M' ? "mk" : tag.tag), ModFile(tag));
    SeedPlain(t, "mtm", MtmFile());
}

// A list as the installer writes it, and names that climb out, are absolute or follow the link.
void UninstallListSeeds() {
    // Plain only, read against the install the uninstall-list target builds under its temporary
    // folder.
    const std::string t = "fuzz_uninstall_list";
    // Files first, then folders with the deepest first: Misc\Sub before Misc.
    SeedPlain(t, "installed", "a.txt\nMisc\\b.dat\nMisc\\Sub\\c.dat\nMisc\\Sub\nMisc\n");
    // A climb to the sibling "outside" folder, a rooted path, a drive path, a path through Link,
    // Link itself, a climb past the root of the install, an empty line and a last line with no
    // line end.
    SeedPlain(t, "hostile",
              "..\\outside\\a.txt\r\n/etc/passwd\nC:\\a.txt\nLink\\a.txt\nLink\nMisc\\..\\..\\x\n\nlast");
}

// Journals as setup writes them (a first install and a reinstall, killed before and after the
// install was recorded, and being undone by a release that marked each step; files written in
// place, as earlier releases did, and through temporaries), and the damaged ones
// no run writes: a step of the wrong shape, a folder setup does not install into, paths outside
// what a run could touch, a kept file put back through a link.
void SetupJournalSeeds() {
    // The setup-journal target places each absolute "folder" and "made" path below its scratch
    // root. "/home/u/Games/Vondrel/" therefore lands on the install that target's world holds.
    const std::string t = "fuzz_setup_journal";
    const std::string head = "Vondrel setup journal 1\nfolder\t/home/u/Games/Vondrel/\n";
    const std::string first =
        head +
        "made\t/home/u/Games/Vondrel\nlist\tnone\nwrote\ta.txt\nmade\t/home/u/Games/Vondrel/Misc\n"
        "wrote\tMisc/b.dat\nwrote\tLanguage.LCFG\n";
    // A first install cut off before any record line.
    SeedPlain(t, "first install", first);
    SeedPlain(t, "first install recorded", first + "record\tnone\ncommitted\n");
    // A reinstall: ReadMe.txt is kept as "ReadMe.txt:setup-kept", a name that also exists as a
    // file in the target's world.
    const std::string again =
        head +
        "list\t17\nkept\tReadMe.txt\tReadMe.txt:setup-kept\nwrote\tReadMe.txt\nwrote\tMisc/c.dat\n"
        "record\t/home/u/Games/Vondrel/\tVondrel\t/home/u/Games/Vondrel/uninstall\n";
    SeedPlain(t, "reinstall", again);
    SeedPlain(t, "reinstall recorded", again + "committed\n");
    // Undone steps are listed in falling order: 5, 4, 3.
    SeedPlain(t, "reinstall being undone", again + "undone\t5\nundone\t4\nundone\t3\n");
    // Each file is written through a ".setup-new" temporary, and the kept copy uses a "." in place
    // of a ":".
    const std::string whole =
        head +
        "list\t17\nkept\tReadMe.txt\tReadMe.txt.setup-kept\nwrote\tReadMe.txt\tReadMe.txt.setup-new\n"
        "wrote\tMisc/c.dat\tMisc/c.dat.setup-new\n";
    SeedPlain(t, "reinstall through temporaries", whole);
    SeedPlain(t, "reinstall through temporaries recorded", whole + "record\tnone\ncommitted\n");
    // The temporary goes through Link, which in the world points out of the install.
    SeedPlain(t, "temporary elsewhere", head + "wrote\ta.txt\tLink/a.txt.setup-new\n");
    SeedPlain(t, "record of two values", head + "wrote\ta.txt\nrecord\ta\tb\n");
    // The home folder as the install folder. The target then allows no folder at all, so any
    // change to notes.txt is caught.
    SeedPlain(t, "home folder", "Vondrel setup journal 1\nfolder\t/home/u/\nwrote\tnotes.txt\n");
    SeedPlain(t, "root folder", "Vondrel setup journal 1\nfolder\t/\nwrote\tvictim\n");
    // A folder above home, with a "made" line for the user's empty Documents folder.
    SeedPlain(t, "system folder", "Vondrel setup journal 1\nfolder\t/home/\nmade\t/home/u/Documents/Empty\n");
    SeedPlain(t, "made elsewhere", head + "made\t/home/u/Documents/Empty\n");
    // The kept copy's destination goes through Link.
    SeedPlain(t, "kept through a link", head + "kept\tLink/new.txt\tReadMe.txt:setup-kept\n");
    // The release before: every file written and kept with its identity of numbers ("#NAME": the
    // world's file's, as the fuzz target gives it), "uninst.lst" written as a file, the record's.
    const std::string before = "Vondrel setup journal 2\nfolder\t/home/u/Games/Vondrel/\n";
    // Two lines per file: a "wrote" step with a ".setup-new" temporary, then a "written" line with
    // the identity. For "a.txt" the second line is "written\ta.txt\t#a.txt\n".
    const auto file = [](const std::string& name, const std::string& identity) {
        return "wrote\t" + name + "\t" + name + ".setup-new\nwritten\t" + name + "\t" + identity + "\n";
    };
    // uninst.lst's "wrote" line comes first and its "written" line last. ReadMe.txt's identity is
    // a literal that the target leaves as it is, because it starts with neither '@' nor '#'.
    const std::string wrote = before + "wrote\tuninst.lst\tuninst.lst.setup-new\n" + file("a.txt", "#a.txt") +
                              "kept\tReadMe.txt\tReadMe.txt:setup-kept\t#ReadMe.txt:setup-kept\n" +
                              file("ReadMe.txt", "1:2:3:4.000000005") + file("Misc/b.dat", "#Misc/b.dat") +
                              "written\tuninst.lst\t#uninst.lst\n";
    SeedPlain(t, "numbers", wrote);
    // The target replaces "#install.ini" with the numbers of the install record in its world.
    SeedPlain(t, "numbers committed", wrote + "record\tnone\nrecorded\t#install.ini\ncommitted\n");
    // This release's: the run's ids, every file written with what it holds ("@NAME": the world's
    // file's), files kept by name alone, the record's content.
    const std::string now =
        "Vondrel setup journal 3\nfolder\t/home/u/Games/Vondrel/\t" + std::string(32, 'a') + "\tnone\n";
    // The kept line has no identity, and ReadMe.txt's identity is a literal "4:" followed by 64
    // 'e' characters.
    const std::string content = now + "wrote\tuninst.lst\tuninst.lst.setup-new\n" + file("a.txt", "@a.txt") +
                                "kept\tReadMe.txt\tReadMe.txt.setup-kept\n" +
                                file("ReadMe.txt", "4:" + std::string(64, 'e')) +
                                file("Misc/b.dat", "@Misc/b.dat") + "written\tuninst.lst\t@uninst.lst\n";
    SeedPlain(t, "identities", content);
    SeedPlain(t, "identities recorded", content + "record\tnone\nrecorded\t@install.ini\n");
    SeedPlain(t, "identities committed", content + "record\tnone\nrecorded\t@install.ini\ncommitted\n");
    // A "written" line with no "wrote" step before it. a.txt exists in the world, so the target
    // still fills in its identity.
    SeedPlain(t, "identity without its file", now + "written\ta.txt\t@a.txt\n");
    // lstat follows the Link folder in the middle of the path, so the target finds the outside
    // victim.txt and writes its content identity.
    SeedPlain(t, "identity elsewhere", now + file("Link/victim.txt", "@Link/victim.txt"));
    // "../../notes.txt" from the Vondrel folder climbs to /home/u, the user's own notes.txt.
    SeedPlain(t, "climbing",
              head + "wrote\t../../notes.txt\nkept\tLink/victim.txt\tLink/victim.txt:setup-kept\n");
}

// Steps of fuzz_natives (see there): per catalogue class an object made, its methods and virtual
// methods called with a text and edge integers, and the object deleted; and the dialog frame of
// width 0x80000000.
void Natives() {
    // Each int becomes one byte of the step string.
    auto steps = [](std::initializer_list<int> bytes) { return std::string(bytes.begin(), bytes.end()); };
    constexpr int kMade = 0x80, kOwnClass = 0x80, kText = 0x42, kMin = 19, kAll = 24, kHundred = 9;
    const auto rows = NativeCatalogue();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        // The make step gives the catalogue index i as one byte.
        std::string made = steps({0, i, 0});
        // 16 method calls of 8 bytes and 8 virtual calls of 6 bytes. With the 3-byte make and the
        // 2-byte delete, each class seed is 3 + 128 + 48 + 2 = 181 bytes.
        for (int m = 0; m < 16; ++m) made += steps({1, kMade, kOwnClass, m, 3, kText, kMin, kAll});
        for (int v = 0; v < 8; ++v) made += steps({2, kMade, v, 2, kHundred, kMin});
        Seed("fuzz_natives", rows[i]->name, made + steps({3, kMade}));
        // Only the row named "Dialog" gets the extra frame seed.
        if (std::string(rows[i]->name) == "Dialog")
            Seed("fuzz_natives", "dialog frame",
                 steps({0, i, 0, 1, kMade, kOwnClass, 14, 3, 3, kMin, kHundred}));
    }
}

// Steps of fuzz_hostile_classes (fuzz/hostile_steps.h), written by name.
class HostileSteps {
  public:
    using Action = std::array<uint8_t, 4>;  // verb, subject, target, extra

    // Four bytes: the make verb, the kind, the slot and an extra byte. Several seeds pass an
    // earlier slot as the extra.
    HostileSteps& Make(hostile::Kind kind, uint8_t slot, uint8_t extra = 0) {
        return Add({hostile::kMake, kind, slot, extra});
    }
    // Arms a virtual method (or, with isVirtual false, a method) of a hostile kind.
    HostileSteps& Arm(hostile::Kind kind, bool isVirtual, uint32_t number, uint8_t passing, bool everyCall,
                      std::initializer_list<Action> actions) {
        // The call site is found from the virtual methods of the kind's base native class. The arm
        // step then carries the plan, with the action count cast to one byte, and the actions
        // follow four bytes each.
        const hostile::KindName& name = hostile::kKindNames[kind];
        const uint8_t site =
            hostile::Site(name, FindNativeClassRow(name.base)->virtualMethods, isVirtual, number);
        Add({hostile::kArm, kind, site,
             hostile::Plan(passing, everyCall, static_cast<uint8_t>(actions.size()))});
        for (const Action& action : actions) Add({action[0], action[1], action[2], action[3]});
        return *this;
    }
    HostileSteps& Fit(uint8_t item, uint8_t ship, uint8_t group, uint8_t index, bool enabled,
                      uint8_t slotName, bool second = false) {
        // The place byte packs the group into bits 0 to 2, the index from bit 3, 0x40 for second
        // and 0x80 for enabled. Group 5, index 1, not enabled gives 13. Group 1, index 0, enabled
        // gives 0x81. An index of 8 or more would reach bit 6.
        const auto place =
            static_cast<uint8_t>(group | (index << 3) | (second ? 0x40 : 0) | (enabled ? 0x80 : 0));
        return Add({hostile::kFit, item, ship, place, slotName});
    }
    HostileSteps& Hand(uint8_t what, uint8_t owner, hostile::HandHow how) {
        return Add({hostile::kHand, what, owner, how});
    }
    HostileSteps& Drive(hostile::Step step, uint8_t operation, uint8_t pick, uint8_t value = 0) {
        // Dialog steps are three bytes, with no operation; every other Drive is four.
        if (step == hostile::kDialog) return Add({step, pick, value});
        return Add({step, operation, pick, value});
    }
    HostileSteps& ShipWindow(uint8_t ship, uint8_t hand, uint8_t firstClick, uint8_t secondClick) {
        // Shift binds before "|", so the first click fills the low four bits and the second the
        // high four. Clicks 2 and 15 give 0xF2 (242).
        return Add({hostile::kShipWindow, ship, hand, static_cast<uint8_t>(firstClick | secondClick << 4)});
    }
    // Two bytes: the delete verb and the pick.
    HostileSteps& Delete(uint8_t pick) { return Add({hostile::kDelete, pick}); }
    const std::string& Bytes() const { return bytes_; }

  private:
    // Each value is appended as one char. The reference return lets the calls chain.
    HostileSteps& Add(std::initializer_list<uint8_t> values) {
        for (uint8_t v : values) bytes_.push_back(static_cast<char>(v));
        return *this;
    }
    std::string bytes_;
};

// A world for each family of natives that call script code, with one of the callbacks armed.
void HostileClasses() {
    using namespace hostile;
    using A = HostileSteps::Action;
    // Plain only: the steps are raw bytes.
    const auto seed = [](const char* name, const HostileSteps& steps) {
        SeedPlain("fuzz_hostile_classes", name, steps.Bytes());
    };
    // Object helpers for the action bytes: the armed object itself, an object by slot, by id, or
    // reached by a getter.
    const uint8_t self = Object(kItself, 0);
    const auto named = [](uint8_t n) { return Object(kNamedObject, n); };
    const auto byId = [](IdIndex id) { return Object(kById, id); };
    const auto reached = [](Getter g) { return Object(kReached, g); };
    // Sets the top bit on an id. Hand's owner and a sweep's pick take it in place of a slot
    // number.
    const auto list = [](IdIndex id) { return static_cast<uint8_t>(0x80 | id); };
    // A ship (0) with an energy source (1), an engine (2), a shield (3) and a grabber (4) fitted and
    // enabled, an item in its hold (5); the slots named 8-12.
    const auto fitted = [] {
        HostileSteps s;
        // Fits are made in item order 1 to 5 into groups 1 to 5, each at index 0 and enabled.
        // Their place bytes run 0x81 to 0x85.
        s.Make(kHShip, 0)
            .Make(kHAkb, 1)
            .Make(kHEngine, 2)
            .Make(kHShield, 3)
            .Make(kHGrabber, 4)
            .Make(kHOption, 5);
        s.Fit(1, 0, 1, 0, true, 8)
            .Fit(2, 0, 2, 0, true, 9)
            .Fit(3, 0, 3, 0, true, 10)
            .Fit(4, 0, 4, 0, true, 11);
        return s.Fit(5, 0, 5, 0, true, 12);
    };

    // Items: switched on and off by the recharge, shed for lack of energy, priced, saved, restored.
    seed("switch deletes the ship", fitted()
                                        .Arm(kHEngine, true, 15, 0, false, {A{kDeleteIt, reached(kItemShip)}})
                                        .Drive(kShips, kRecharge, 0, 10));
    seed("switch deletes its slot", fitted()
                                        .Arm(kHShield, true, 15, 0, false, {A{kDeleteIt, reached(kItemSlot)}})
                                        .Drive(kShips, kRecharge, 0, 10));
    // Ship 0 is handed to the ships list first, so the clearing callback has an entry to remove.
    // It is armed for every call, and a drain step follows the recharge.
    seed("switch clears the ships", fitted()
                                        .Hand(0, list(kIdShips), kToList)
                                        .Arm(kHEngine, true, 15, 1, true, {A{kClearIt, 0, byId(kIdShips)}})
                                        .Drive(kShips, kRecharge, 0, 10)
                                        .Drive(kShips, kDrain, 0, 200));
    // Slot 3 is the shield, fitted after the engine.
    seed("switch deletes the next item", fitted()
                                             .Arm(kHEngine, true, 15, 0, true, {A{kDeleteIt, named(3)}})
                                             .Drive(kShips, kRecharge, 0, 1)
                                             .Drive(kShips, kRecompute, 0));
    seed("price deletes the item", HostileSteps()
                                       .Make(kHOption, 1)
                                       .Arm(kHOption, true, 16, 0, false, {A{kDeleteIt, self}})
                                       .Drive(kItems, kPrice, 1));
    // The arming comes before the paid bonus is made over option 1, so whatever the making calls
    // already finds the failing action.
    seed("paid bonus price fails", HostileSteps()
                                       .Make(kHOption, 1)
                                       .Arm(kHOption, true, 16, 0, false, {A{kFail}})
                                       .Make(kHPaidBonus, 2, 1));
    seed("save deletes the ship", fitted()
                                      .Arm(kHOption, true, 5, 0, false, {A{kDeleteIt, reached(kItemShip)}})
                                      .Drive(kShips, kSaveConfig, 0));
    // The save runs before anything is armed; only the restore meets the callback.
    seed("restore deletes itself", fitted()
                                       .Drive(kShips, kSaveConfig, 0)
                                       .Arm(kHAkb, true, 6, 0, false, {A{kDeleteIt, self}})
                                       .Drive(kShips, kLoadConfig, 0, 6));
    seed("restore deletes the new ship",
         fitted()
             .Drive(kShips, kSaveConfig, 0)
             .Arm(kHOption, true, 6, 0, false, {A{kDeleteIt, reached(kItemShip)}})
             .Drive(kShips, kLoadConfig, 0, 6));
    seed("save and restore",
         fitted().Arm(kHAkb, true, 6, 0, false, {A{kDeleteIt, named(0)}}).Drive(kItems, kSaveRestore, 1, 1));
    seed("take out",
         fitted().Arm(kHShield, true, 15, 0, false, {A{kDeleteIt, self}}).Drive(kItems, kTakeOut, 3));

    // Weapons: triggered with ammunition loaded, offered ammunition, firing their own shots.
    const auto armed = [&] {
        // Weapon 6 gets ammunition 7 and is fitted in group 0, index 0, enabled: place byte 0x80,
        // slot name 13.
        HostileSteps s = fitted();
        s.Make(kHWeapon, 6).Make(kHAmmo, 7).Hand(7, 6, kToWeapon).Fit(6, 0, 0, 0, true, 13);
        return s;
    };
    seed("ammunition deletes the weapon",
         armed()
             .Arm(kHAmmo, true, 18, 0, false, {A{kDeleteIt, Object(kArgument, 0)}})
             .Drive(kWeapons, kTrigger, 6, 5));
    seed("ammunition deletes the ship on fire", armed()
                                                    .Arm(kHAmmo, true, 17, 0, false, {A{kDeleteIt, named(0)}})
                                                    .Drive(kShips, kRecharge, 0, 10)
                                                    .Drive(kShips, kFire, 0, 0));
    // Two ammunition items are offered in turn, and the callback is armed with passing 1.
    seed("offer deletes the weapon", HostileSteps()
                                         .Make(kHWeapon, 1)
                                         .Make(kHAmmo, 2)
                                         .Make(kHAmmo, 3)
                                         .Arm(kHWeapon, true, 19, 1, false, {A{kBaseNow}, A{kDeleteIt, self}})
                                         .Drive(kWeapons, kOfferAmmo, 1, 2)
                                         .Drive(kWeapons, kOfferAmmo, 1, 3));
    // The ammunition is already inside the weapon when an offer of slot 0 is driven.
    seed("offer takes the ammunition out and fails",
         HostileSteps()
             .Make(kHWeapon, 1)
             .Make(kHAmmo, 2)
             .Hand(2, 1, kToWeapon)
             .Arm(kHWeapon, true, 19, 0, false, {A{kBaseNow}, A{kFail}})
             .Drive(kWeapons, kOfferAmmo, 1, 0));
    seed("prepared shot clears the shots",
         fitted()
             .Make(kHEnergyWeapon, 6)
             .Fit(6, 0, 0, 0, true, 13)
             .Arm(kHEnergyWeapon, true, 20, 0, false, {A{kClearIt, 0, byId(kIdShots)}})
             .Drive(kWeapons, kFireOwn, 6));
    // Two callbacks are armed in one world: the ammunition's and the weapon's restore paths both
    // delete.
    seed("loaded ammunition restored deletes the weapon",
         armed()
             .Drive(kShips, kSaveConfig, 0)
             .Arm(kHAmmo, true, 6, 0, false, {A{kDeleteIt, Object(kArgument, 1)}})
             .Arm(kHWeapon, true, 19, 0, false, {A{kBaseNow}, A{kDeleteIt, self}})
             .Drive(kShips, kLoadConfig, 0, 14));
    seed("equipment step deletes the weapon", armed()
                                                  .Arm(kHWeapon, true, 2, 0, false, {A{kDeleteIt, self}})
                                                  .Drive(kShips, kRecharge, 0, 10)
                                                  .Drive(kShips, kStepEquipment, 0, 1));

    // Ships: updated with a pilot, hit, exploded, deleted with their equipment.
    seed("update deletes the pilot", fitted()
                                         .Make(kHPlayer, 7)
                                         .Hand(0, 7, kToPilotShip)
                                         .Arm(kHShip, false, 42, 0, false, {A{kDeleteIt, named(7)}})
                                         .Drive(kShips, kUpdate, 0, 1));
    seed("hit deletes the ship", fitted()
                                     .Make(kHActor, 6)
                                     .Arm(kHShip, true, 17, 0, false, {A{kDeleteIt, self}})
                                     .Drive(kShips, kShipHit, 0, 6));
    // Deleting slot 2, the engine, runs its destructor, which deletes ship 0.
    seed("destructor deletes the ship",
         fitted().Arm(kHEngine, false, 1, 0, false, {A{kDeleteIt, named(0)}}).Delete(2));
    // The energy source's destructor adds it to the flight list while slot 0, the ship, is
    // deleted.
    seed("destructor hands itself to the flight",
         fitted().Arm(kHAkb, false, 1, 0, false, {A{kHandIt, self, byId(kIdFlight12), kListAdd}}).Delete(0));

    // Actors: exploded (a frozen copy, splinters), stepped; multi actors stepped and hit.
    seed("frozen copy deletes its source", HostileSteps()
                                               .Make(kHActor, 0)
                                               .Arm(kHActor, true, 8, 0, false, {A{kDeleteIt, self}})
                                               .Drive(kActors, kExplodeMode, 0, 3));
    seed("splinters clear the flight",
         HostileSteps()
             .Make(kHActor, 0)
             .Arm(kHActor, true, 10, 0, true, {A{kClearIt, 0, byId(kIdFlight12)}})
             .Drive(kActors, kExplodeMode, 0, 1));
    seed("splinter walk deletes itself", HostileSteps()
                                             .Make(kHActor, 0)
                                             .Arm(kHActor, true, 8, 1, false, {A{kDeleteIt, self}})
                                             .Drive(kActors, kSplinters, 0));
    seed("pseudo actor steps into splinters", HostileSteps()
                                                  .Make(kHActor, 0)
                                                  .Make(kHPseudo, 1, 0x40)
                                                  .Arm(kHPseudo, true, 7, 0, false, {A{kDeleteIt, self}})
                                                  .Drive(kActors, kSetState, 1, 0)
                                                  .Drive(kActors, kPseudoStep, 1));
    const auto multi = [] {
        // A multi actor in slot 0 with actors 1 to 3 handed to it as members.
        HostileSteps s;
        s.Make(kHMulti, 0).Make(kHActor, 1).Make(kHActor, 2).Make(kHActor, 3);
        return s.Hand(1, 0, kToMulti).Hand(2, 0, kToMulti).Hand(3, 0, kToMulti);
    };
    // The two "member step" seeds differ only in the target: the multi actor itself or member 2.
    seed("member step deletes the multi actor",
         multi().Arm(kHActor, true, 2, 0, false, {A{kDeleteIt, named(0)}}).Drive(kActors, kMultiStep, 0));
    seed("member step deletes the next member",
         multi().Arm(kHActor, true, 2, 0, false, {A{kDeleteIt, named(2)}}).Drive(kActors, kMultiStep, 0));
    seed("member goes and moves on",
         multi()
             .Arm(kHActor, true, 14, 0, true, {A{kHandIt, self, byId(kIdFlight12), kListAdd}})
             .Drive(kActors, kSetState, 1, 2)
             .Drive(kActors, kMultiStep, 0));
    // The entries step runs before arming, and the hit is driven with the value 0x11.
    seed("member hit deletes the multi actor", multi()
                                                   .Drive(kActors, kMultiEntries, 0)
                                                   .Arm(kHActor, true, 13, 0, false, {A{kDeleteIt, named(0)}})
                                                   .Drive(kActors, kActorHit, 0, 0x11));
    seed("member explodes the multi actor", multi()
                                                .Arm(kHActor, true, 15, 0, false, {A{kExplodeIt, named(0)}})
                                                .Drive(kActors, kSetState, 2, 1)
                                                .Drive(kActors, kMultiStep, 0));

    // Lists: cleared, swept, collided, deleted while their entries' callbacks change them.
    const auto listed = [] {
        // A list in slot 0 holding actors 1 to 3, handed by slot rather than by id.
        HostileSteps s;
        s.Make(kList, 0).Make(kHActor, 1).Make(kHActor, 2).Make(kHActor, 3);
        return s.Hand(1, 0, kToList).Hand(2, 0, kToList).Hand(3, 0, kToList);
    };
    seed("clearing: an entry adds itself back",
         listed()
             .Arm(kHActor, false, 1, 0, false, {A{kHandIt, self, named(0), kListAdd}})
             .Drive(kLists, kClearList, 0));
    seed("clearing: an entry deletes the list",
         listed().Arm(kHActor, false, 1, 0, false, {A{kDeleteIt, named(0)}}).Drive(kLists, kClearList, 0));
    seed("clearing: an entry clears the list",
         listed().Arm(kHActor, false, 1, 1, false, {A{kClearIt, 0, named(0)}}).Drive(kLists, kClearList, 0));
    seed("removing: an entry deletes the next",
         listed().Arm(kHActor, false, 1, 0, false, {A{kDeleteIt, named(2)}}).Drive(kLists, kRemoveAt, 0, 0));
    seed("deleting the list", listed()
                                  .Arm(kHActor, false, 1, 0, true, {A{kRemoveFirst, 0, named(0)}})
                                  .Drive(kLists, kDeleteList, 0));
    // Both actors are handed to the flight list by id and their states are set before the
    // explosion callback is armed.
    seed("sweep: an explosion deletes the list",
         HostileSteps()
             .Make(kHActor, 1)
             .Make(kHActor, 2)
             .Hand(1, list(kIdFlight12), kToList)
             .Hand(2, list(kIdFlight12), kToList)
             .Drive(kActors, kSetState, 1, 1)
             .Drive(kActors, kSetState, 2, 1)
             .Arm(kHActor, true, 15, 0, false, {A{kDeleteIt, byId(kIdFlight12)}})
             .Drive(kLists, kSweep, list(kIdFlight12)));
    // Ship 0 joins the ships list and actor 6 joins the flight actors, so the collision pass has
    // one of each.
    seed("collisions: a hit clears the ships",
         fitted()
             .Hand(0, list(kIdShips), kToList)
             .Make(kHActor, 6)
             .Hand(6, list(kIdFlightActors), kToList)
             .Arm(kHActor, true, 13, 0, true, {A{kClearIt, 0, byId(kIdShips)}})
             .Drive(kLists, kCollideFlight, 0));
    seed("drawing deletes the actors", HostileSteps()
                                           .Make(kHActor, 1)
                                           .Hand(1, list(kIdFlight12), kToList)
                                           .Arm(kHActor, true, 7, 0, true, {A{kDeleteIt, byId(kIdFlight12)}})
                                           .Drive(kLists, kDrawFlight, 0));

    // Supply and bonuses.
    seed("supplier deletes the supply",
         HostileSteps()
             .Make(kHSupplier, 0)
             .Hand(0, 0, kToSupply)
             .Make(kHOption, 1)
             .Arm(kHSupplier, true, 7, 0, false, {A{kBaseNow}, A{kDeleteIt, byId(kIdSupply)}})
             .Drive(kSupply, kOffer, 1));
    // The service carries options 2 and 3. Two callbacks are armed: the service pushes ship 1, and
    // an option deletes that ship.
    seed("service sends a ship", HostileSteps()
                                     .Make(kHService, 0)
                                     .Make(kHSupplyShip, 1)
                                     .Make(kHOption, 2)
                                     .Make(kHOption, 3)
                                     .Hand(2, 0, kToService)
                                     .Hand(3, 0, kToService)
                                     .Arm(kHService, true, 8, 0, false, {A{kNoBase}, A{kPushIt, named(1)}})
                                     .Arm(kHOption, true, 16, 0, false, {A{kDeleteIt, named(1)}})
                                     .Drive(kSupply, kServiceStep, 0, 50)
                                     .Drive(kSupply, kDropCargo, 1, 255));
    seed("supply ship step deletes itself",
         HostileSteps()
             .Make(kHSupplyShip, 0)
             .Make(kHOption, 1)
             .Hand(1, 0, kToCargo)
             .Arm(kHSupplyShip, true, 2, 0, false, {A{kBaseNow}, A{kDeleteIt, self}})
             .Drive(kSupply, kSupplyShipStep, 0));
    // A bonus is picked up by a ship with a pilot (named 8, over its slot's name).
    seed("pick-up deletes the bonus", fitted()
                                          .Make(kHPlayer, 8)
                                          .Hand(0, 8, kToPilotShip)
                                          .Make(kHOption, 6)
                                          .Make(kHBonus, 7, 6)
                                          .Arm(kHBonus, true, 13, 0, false, {A{kBaseNow}, A{kDeleteIt, self}})
                                          .Drive(kSupply, kPickUp, 7, 0));
    seed("ammunition pick-up deletes the weapon",
         armed()
             .Make(kHPlayer, 8)
             .Hand(0, 8, kToPilotShip)
             .Make(kHAmmo, 14)
             .Make(kHPaidBonus, 15, 14)
             .Arm(kHAmmo, false, 1, 0, false, {A{kDeleteIt, named(6)}})
             .Drive(kSupply, kPickUp, 15, 0));
    seed("money pick-up deletes the ship",
         fitted()
             .Make(kHMoneyBonus, 6)
             .Make(kHPlayer, 7)
             .Hand(0, 7, kToPilotShip)
             .Arm(kHGrabber, false, 1, 0, false, {A{kDeleteIt, named(0)}})
             .Arm(kHMoneyBonus, true, 13, 0, false, {A{kDeleteIt, named(4)}})
             .Drive(kSupply, kPickUp, 6, 0));
    seed("bonus drop clears the bonuses",
         HostileSteps()
             .Make(kHOption, 1)
             .Make(kHBonus, 2, 1)
             .Arm(kHBonus, true, 18, 0, false, {A{kBaseNow}, A{kClearIt, 0, byId(kIdBonuses)}})
             .Drive(kSupply, kBonusDrop, 2, 3));

    // Dialogs, pilots, the scene reset, the players file and the save.
    seed("dialog event deletes the dialog", HostileSteps()
                                                .Make(kHPlayer, 0)
                                                .Make(kHDialog, 1)
                                                .Arm(kHDialog, true, 7, 0, false, {A{kDeleteIt, self}})
                                                .Drive(kDialog, 0, 1, 0));
    seed("dialog start deletes the pilot", HostileSteps()
                                               .Make(kHPlayer, 0)
                                               .Make(kHDialog, 1)
                                               .Arm(kHDialog, true, 8, 0, false, {A{kDeleteIt, named(0)}})
                                               .Drive(kDialog, 0, 1, 0));
    const auto pilot = [&] {
        // A pilot world: player 6 holds option 7 and ship 0, and skill 13 is placed at the end.
        // Slots 6, 7 and 13 stay clear of fitted()'s 0 to 5.
        HostileSteps s = fitted();
        s.Make(kHPlayer, 6)
            .Make(kHOption, 7)
            .Make(kHSkill, 13)
            .Hand(7, 6, kToPilotItems)
            .Hand(0, 6, kToPilotShip);
        return s.Drive(kPilots, kPlaceSkill, 6, 13);
    };
    seed("store deletes the pilot",
         pilot().Arm(kHOption, true, 5, 0, false, {A{kDeleteIt, named(6)}}).Drive(kPilots, kStore, 6));
    seed("create: restore clears the pilots",
         pilot()
             .Drive(kPilots, kStore, 6)
             .Arm(kHOption, true, 6, 0, true, {A{kClearIt, 0, byId(kIdPlayers)}})
             .Drive(kPilots, kCreate, 6, 14));
    seed("scene reset: save clears the ships",
         pilot()
             .Arm(kHAkb, true, 5, 0, true, {A{kClearIt, 0, byId(kIdShips)}})
             .Drive(kPilots, kResetScene, 6));
    seed("players file: save deletes the pilot",
         pilot().Arm(kHShield, true, 5, 0, false, {A{kDeleteIt, named(6)}}).Drive(kPilots, kWritePlayers, 6));
    seed("save game: a name fails",
         pilot().Arm(kHEngine, true, 5, 0, false, {A{kFail}}).Drive(kPilots, kWriteSave, 6));
    seed("players replaced: restore deletes the ship",
         pilot()
             .Arm(kHAkb, true, 6, 0, false, {A{kDeleteIt, reached(kItemShip)}})
             .Drive(kPilots, kReplacePlayers, 6));
    seed("skill step deletes the pilot",
         pilot().Arm(kHSkill, true, 2, 0, false, {A{kDeleteIt, named(6)}}).Drive(kPilots, kPilotStep, 6));
    seed("skills applied clear the pilots",
         pilot()
             .Arm(kHSkill, true, 7, 0, false, {A{kClearIt, 0, byId(kIdPlayers)}})
             .Drive(kShips, kRecompute, 0));
    seed("loaded save: the old pilot's destructor clears the pilots",
         pilot()
             .Arm(kHPlayer, false, 1, 0, false, {A{kClearIt, 0, byId(kIdPlayers)}})
             .Drive(kPilots, kLoadSave, 6));
    seed("loaded save: the scenario deletes the ships",
         pilot()
             .Arm(kHScenario, true, 2, 0, false, {A{kClearIt, 0, byId(kIdShips)}})
             .Drive(kPilots, kLoadSave, 6));
    seed("item names delete the pilot",
         pilot().Arm(kHOption, true, 3, 0, false, {A{kDeleteIt, named(6)}}).Drive(kPilots, kWalkItems, 6));

    // Scenes: marks taken, scene classes and resources loaded, scene resets at the top and inside
    // script calls (a scene round: the marks, an object's virtual method 2, a reset), with holders
    // that outlive them.
    const auto sceneKind = [](Kind kind) { return static_cast<uint8_t>(kind - kFirstSceneKind); };
    // An actor (named 15) whose step, run as a scene, does the actions.
    const auto scene = [](HostileSteps s, std::initializer_list<A> actions) {
        // s is taken by value, so a chain built in the call can be passed straight in.
        return s.Make(kHActor, 15).Arm(kHActor, true, 2, 0, false, actions).Drive(kScene, kSceneRound, 15);
    };
    // Marks are taken after option 1 is made, so the reset to the marks keeps it while items 2 and
    // 3 come after.
    seed("scene items and marks", HostileSteps()
                                      .Make(kSOption, 1)
                                      .Drive(kScene, kTakeMarks, 0)
                                      .Make(kSAmmo, 2)
                                      .Make(kSWeapon, 3)
                                      .Hand(2, 3, kToWeapon)
                                      .Drive(kScene, kResetToMarks, 0)
                                      .Drive(kWeapons, kTrigger, 3, 1)
                                      .Drive(kScene, kResetToStart, 0)
                                      .Make(kSOption, 4));
    seed("scene font on the screen", scene(HostileSteps(), {A{kUseFont, 0, 0, Resource(3, kScreenFont)}})
                                         .Drive(kScene, kScreenText, 0, 5));
    seed("scene font on a control",
         scene(HostileSteps().Make(kHPlayer, 0).Make(kHDialog, 1).Make(kTextButton, 2).Hand(2, 1, kToDialog),
               {A{kUseFont, 0, named(2), Resource(4, kControlFont)}})
             .Drive(kDialog, 0, 1, 0));
    seed("scene control in a dialog",
         scene(HostileSteps().Make(kHPlayer, 0).Make(kHDialog, 1),
               {A{kMakeScene, 0, 5, sceneKind(kSText)}, A{kHandIt, named(5), named(1), kDialogControl}})
             .Drive(kDialog, 0, 1, 0));
    seed("scene stock in a shop",
         scene(HostileSteps().Make(kHPlayer, 0).Make(kShopDialog, 1, 0).Drive(kShop, kShopBuild, 1),
               {A{kMakeScene, 0, 5, sceneKind(kSOption)}, A{kHandIt, named(5), named(1), kShopStock}})
             .Drive(kShop, kShopBuild, 1)
             .Drive(kShop, kShopClick, 1, 0)
             .Drive(kDialog, 0, 1, 0));
    seed("shop kept past a scene reset", HostileSteps()
                                             .Make(kHPlayer, 0)
                                             .Make(kShopDialog, 1, 0)
                                             .Drive(kScene, kResetToStart, 0)
                                             .Drive(kShop, kShopBuild, 1)
                                             .Drive(kDialog, 0, 1, 0));
    seed("shop slot frames unloaded", scene(HostileSteps().Make(kHPlayer, 0).Make(kShopDialog, 1, 0),
                                            {A{kUsePicture, 0, named(1), Resource(5, kSlotFramesPicture)}})
                                          .Drive(kShop, kShopBuild, 1));
    seed("conversation fonts unloaded", HostileSteps()
                                            .Make(kHPlayer, 0)
                                            .Make(kConversation, 1)
                                            .Drive(kScene, kQuestion, 1, 0)
                                            .Drive(kScene, kResetToStart, 0)
                                            .Drive(kScene, kQuestion, 1, 1)
                                            .Drive(kDialog, 0, 1, 0));
    // Object(kControlOf, 1 | 1 << 3) is control 9; the first action uses control 1.
    seed("conversation control given a scene font",
         scene(HostileSteps().Make(kHPlayer, 0).Make(kConversation, 1).Drive(kScene, kQuestion, 1, 0),
               {A{kUseFont, 0, Object(kControlOf, 1), Resource(3, kControlFont)},
                A{kUseFont, 0, Object(kControlOf, 1 | 1 << 3), Resource(4, kControlFont)}})
             .Drive(kDialog, 0, 1, 0));
    seed("dialog pointer unloaded", scene(HostileSteps().Make(kHPlayer, 0).Make(kHDialog, 1),
                                          {A{kUsePicture, 0, named(1), Resource(3, kCursorPicture)}})
                                        .Drive(kDialog, 0, 1, 0));
    seed("sounds played and unloaded", scene(HostileSteps(), {A{kPlaySound, 0, 0, SoundOf(2, false)},
                                                              A{kPlaySound, 0, 0, SoundOf(3, true)}})
                                           .Drive(kScene, kSceneSound, 0, 4)
                                           .Drive(kScene, kResetToStart, 0));
    seed("a dialog event runs a scene that fills the dialog",
         HostileSteps()
             .Make(kHPlayer, 0)
             .Make(kHDialog, 1)
             .Arm(kHDialog, true, 7, 0, false, {A{kSceneOf, named(15)}})
             .Make(kHActor, 15)
             .Arm(kHActor, true, 2, 0, false,
                  {A{kMakeScene, 0, 5, sceneKind(kSText)}, A{kHandIt, named(5), named(1), kDialogControl},
                   A{kUseFont, 0, named(5), Resource(7, kControlFont)}})
             .Drive(kDialog, 0, 1, 0));
    seed("scene pilot rebuilt", HostileSteps()
                                    .Make(kSPlayer, 0)
                                    .Make(kSOption, 1)
                                    .Hand(1, 0, kToPilotItems)
                                    .Drive(kScene, kResetToStart, 0)
                                    .Drive(kPilots, kWalkItems, 0)
                                    .Drive(kScene, kResetToStart, 0));
    // The option's callback is armed before actor 15 exists; the actor is made just before the
    // reset.
    seed("a scene round inside a scene reset", pilot()
                                                   .Arm(kHOption, true, 5, 0, false, {A{kSceneOf, named(15)}})
                                                   .Make(kHActor, 15)
                                                   .Drive(kScene, kResetToStart, 0));
    // Armed for every call with passing 1: each round makes a scene actor and runs another round
    // for actor 14.
    seed("nested scene rounds", HostileSteps()
                                    .Make(kHActor, 14)
                                    .Arm(kHActor, true, 2, 1, true,
                                         {A{kMakeScene, 0, 3, sceneKind(kSActor)}, A{kSceneOf, named(14)}})
                                    .Drive(kScene, kSceneRound, 14));

    // Offers answered with an item that another owner holds.
    const auto weaponFitted = [&] {
        HostileSteps s = fitted();
        // Weapon 6 is fitted and ammunition 7 made. Offers are answered with the energy source in
        // slot 1, which ship 0 already holds.
        s.Make(kHWeapon, 6).Fit(6, 0, 0, 0, true, 13).Make(kHAmmo, 7);
        return s.Arm(kHWeapon, true, 19, 0, false, {A{kAnswerHeld, named(1)}});
    };
    seed("offer answered with a fitted item", weaponFitted().Drive(kWeapons, kOfferAmmo, 6, 7));
    // The shop's lower pane shows the hold (slot controls 1000 and 1001): a weapon in its second place.
    seed("shop hand answered with a fitted item", weaponFitted()
                                                      .Make(kHWeapon, 10)
                                                      .Fit(10, 0, 5, 1, false, 11)
                                                      .Make(kHPlayer, 8)
                                                      .Hand(0, 8, kToPilotShip)
                                                      .Make(kShopDialog, 9, 8)
                                                      .Drive(kShop, kShopBuild, 9)
                                                      .Drive(kShop, kShopHand, 9, 7)
                                                      .Drive(kShop, kShopClick, 9, 1));
    // The shop's hand answered with an item no owner holds but the input made: the hand's from then on,
    // and never again the input's to fit.
    seed("shop hand answered with the input's own item",
         HostileSteps()
             .Make(kHShip, 0)
             .Make(kHAkb, 1)
             .Make(kHWeapon, 6)
             .Fit(6, 0, 0, 0, true, 13)
             .Make(kHAmmo, 7)
             .Arm(kHWeapon, true, 19, 0, false, {A{kAnswerHeld, named(1)}})
             .Make(kHWeapon, 10)
             .Fit(10, 0, 5, 1, false, 11)
             .Make(kHPlayer, 8)
             .Hand(0, 8, kToPilotShip)
             .Make(kShopDialog, 9, 8)
             .Drive(kShop, kShopBuild, 9)
             .Drive(kShop, kShopHand, 9, 7)
             .Drive(kShop, kShopClick, 9, 1)
             .Fit(1, 0, 5, 1, false, 11));
    // The ship window's slot controls: the hold's (100, 101), then the weapon place's (102).
    seed("ship window hand answered with a fitted item", weaponFitted().ShipWindow(0, 7, 2, 15));
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the corpus folder; otherwise the usage is printed and main returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // The engine's writers create files only inside the working folder.
    fs::create_directories(argv[1]);
    // After the change, every target folder and the writers' temporary "seed.INPD" and "seed.rec"
    // land inside the corpus folder.
    if (chdir(argv[1]) != 0) return 1;
    // The generators run in order and each writes its own target folders. The first DExep stops
    // the rest, leaving only the seeds written so far.
    try {
        Settings();
        StarSystems();
        InputDevices();
        Sounds();
        ColourStrip();
        Lists();
        CallStacks();
        SlotBlocks();
        PlayerConfigs();
        SaveGames();
        HighScores();
        BlockReaderSeeds();
        CharacteristicsSeeds();
        ClassLibrarySeeds();
        ArchiveSeeds();
        FontSeeds();
        LanguageListSeeds();
        MessageFileSeeds();
        PictureSeeds();
        PackedStreamSeeds();
        SoundFormatSeeds();
        UninstallListSeeds();
        SetupJournalSeeds();
        Natives();
        HostileClasses();
    } catch (const DExep& e) {
        // Only the engine's DExep is caught; its message is printed and main returns 1. Any other
        // exception leaves main uncaught.
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.message.Text());
        return 1;
    }
    return 0;
}
