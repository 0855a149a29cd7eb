#include "shell/key_mappings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/block_reader.h"
#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "foundation/fw.h"
#include "script/message_manager.h"
#include "shell/input_device.h"
#include "shell/key_name.h"
#include "tests/support/child_exit.h"
#include "tests/support/working_folder.h"
#include "tools/content/block_writer.h"
#include "tools/content/demo_texts.h"
#include "tools/content/fd_writer.h"
#include "tools/content/startup_archive.h"

namespace {

// Eight keys, the first naming the mapping.
std::vector<uint32_t> Keys(uint32_t first, size_t count = 8) {
    std::vector<uint32_t> keys(count, 'K');
    keys[0] = first;
    return keys;
}

// The first key of each mapping read, what the log said of them, the name the input settings show
// for each mapping's last key the game reads, and the mappings as the game writes them back.
struct Read {
    std::vector<uint32_t> firstKeys;
    std::string log;
    std::vector<std::string> lastKeyNames;
    std::string written;
};

Read ReadWith(const std::string& loose, bool looseThere, const std::string& archived) {
    WorkingFolder game;
    if (looseThere) game.Dir().Write("Keys.INPD", loose);
    FdWriter writer;
    if (!archived.empty()) writer.Group({{"Keys.INPD", archived}});
    // The demo game's key names, as the input settings show them.
    for (const FdEntry& entry : DemoMessageFiles())
        if (entry.name == "Keys.mes") writer.Group({entry});
    FileBlockReader file;
    game.Dir().Write("main.FD", writer.Build());
    file.Open(String("main.FD"));
    FD::File archive(&file, 0, 10);
    ForgetDamagedFile("Keys.INPD");
    Read read;
    const auto mappings = ReadKeyMappings(archive);
    LanguageBlock language;
    MessageManager messages(nullptr, &archive, &language);
    SetKeyNameSource([&messages](const String& name, uint32_t number) {
        return String(messages.GetMessage(name, number));
    });
    FW out;
    out.Create(String("Keys.written"));
    for (const auto& mapping : mappings) {
        const ActionMap& keys = mapping->Actions();
        read.firstKeys.push_back(keys.Code(0));
        read.lastKeyNames.emplace_back(
            KeyName(keys.Count() > 7 ? static_cast<int32_t>(keys.Code(7)) : -1).View());
        mapping->WriteKeysChunk(out);
    }
    out.Close();
    SetKeyNameSource(nullptr);
    read.written = game.Dir().Read("Keys.written");
    read.log = game.Log();
    // Read again: what is reported once is not reported again.
    ReadKeyMappings(archive);
    EXPECT_EQ(game.Log(), read.log);
    return read;
}

}  // namespace

// Every mapping the player's "Keys.INPD" holds whole and with a key for each action the game reads
// is used; each one it lacks up to the two players the campaign and the arcade take, or cannot give,
// is the archive's, else the built-in one, and the file is reported once. Without a loose file the
// archive's own mappings are taken as they are.
TEST(KeyMappings, APlayersMappingTheGameCannotUseIsTheArchivesOrTheBuiltInOne) {
    const std::string first = InputDeviceFile(Keys('1'), true);
    const std::string second = InputDeviceFile(Keys('2'));
    const std::string archived = InputDeviceFile(Keys('a'), true) + InputDeviceFile(Keys('b'));
    const uint32_t builtIn1 = BuiltInKeyMapping(0)->Actions().Code(0);
    const uint32_t builtIn2 = BuiltInKeyMapping(1)->Actions().Code(0);
    const struct {
        const char* what;
        std::string loose;
        std::string archived;
        std::vector<uint32_t> firstKeys;
        const char* why;  // the end of the warning; "" for none
    } cases[] = {
        {"two whole mappings", first + second, archived, {'1', '2'}, ""},
        {"three", first + second + InputDeviceFile(Keys('3')), archived, {'1', '2', '3'}, ""},
        {"torn at 40 bytes",
         (first + second).substr(0, 40),
         archived,
         {'a', 'b'},
         "Damaged block in \"Keys.INPD\""},
        {"the first mapping whole", first, archived, {'1', 'b'}, "1 mapping(s) where the game reads 2"},
        {"empty", "", archived, {'a', 'b'}, "0 mapping(s) where the game reads 2"},
        {"the second with 7 keys",
         first + InputDeviceFile(Keys('2', 7)),
         archived,
         {'1', 'b'},
         "mapping 2: 7 keys where the game reads 8"},
        {"the first of another kind",
         SEBlock("LCFG", "", LeU32(1)) + second,
         archived,
         {'a', '2'},
         "mapping 1: a block of another kind"},
        {"the first mapping whole, none archived", first, "", {'1', builtIn2}, "1 mapping(s)"},
        {"the third with 7 keys, a fourth after it",
         first + second + InputDeviceFile(Keys('3', 7)) + InputDeviceFile(Keys('4')),
         archived,
         {'1', '2', builtIn2, '4'},
         "mapping 3: 7 keys where the game reads 8"},
        {"torn, the archive's of 5 keys",
         first.substr(0, 40),
         InputDeviceFile(Keys('a', 5)),
         {builtIn1, builtIn2},
         "Damaged block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = ReadWith(c.loose, true, c.archived);
        EXPECT_EQ(read.firstKeys, c.firstKeys);
        if (c.why[0] == '\0') {
            EXPECT_EQ(read.log, "");
            continue;
        }
        const size_t at = read.log.find(
            "\"Keys.INPD\" is damaged; the default keys stand in for what cannot be used, the file is kept "
            "as "
            "\"Keys.INPD.bad\" when the keys are next written: ");
        ASSERT_NE(at, std::string::npos) << read.log;
        EXPECT_NE(read.log.find(c.why, at), std::string::npos) << read.log;
    }
    // A file that is there but cannot be opened (no permission to read it), with no archive copy to
    // stand in, is as damaged as a torn one. Root reads it all the same: then the read is made as
    // "nobody", in a process of its own.
    {
        WorkingFolder game;
        game.Dir().Write("Keys.INPD", first + second);
        ASSERT_EQ(chmod((game.Dir().Absolute() / "Keys.INPD").c_str(), 0), 0);
        FdWriter writer;
        writer.Group({{"Other", "x"}});
        game.Dir().Write("main.FD", writer.Build());
        FileBlockReader file;
        file.Open(String("main.FD"));
        FD::File archive(&file, 0, 10);
        ForgetDamagedFile("Keys.INPD");
        const auto builtInTaken = [&] {
            try {
                const auto mappings = ReadKeyMappings(archive);
                return mappings.size() == 2 && mappings[0]->Actions().Code(0) == builtIn1 &&
                       mappings[1]->Actions().Code(0) == builtIn2;
            } catch (const DExep&) {
                return false;
            }
        };
        if (geteuid() != 0) {
            EXPECT_TRUE(builtInTaken());
        } else {
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0) _exit(setresuid(65534, 65534, 65534) == 0 && builtInTaken() ? 0 : 1);
            EXPECT_EQ(WaitForChild(child, std::chrono::seconds(30)), 0);
        }
    }
    // The game's own mappings, even a short one, are its data.
    EXPECT_EQ(ReadWith("", false, InputDeviceFile(Keys('a', 5))).firstKeys, std::vector<uint32_t>{'a'});
    EXPECT_THROW(ReadWith("", false, ""), FatalExep);
}

// A code names a key when the key table names it: a mapping holding any other code among the eight
// actions the game reads, inside 1 to 255 or not, can never be flown with. It is replaced as a
// mapping with a key missing is, the usable one before it keeping its place when the keys are
// written back; a key the table names shows its name.
TEST(KeyMappings, AMappingWithACodeThatNamesNoKeyIsReplaced) {
    const std::string first = InputDeviceFile(Keys('1'), true);
    const std::vector<uint32_t> archivedSecond = {'A', 'D', 'W', 'S', 'Q', 'E', 'R', 'F'};
    const std::string archived = InputDeviceFile(Keys('a'), true) + InputDeviceFile(archivedSecond);
    const struct {
        uint64_t code;
        const char* name;  // nullptr: names no key
    } cases[] = {
        {0, nullptr},
        {1, "Left button"},
        {7, nullptr},
        {8, "Backspace"},
        {0x0A, nullptr},
        {0x0E, nullptr},
        {0x13, "Pause"},
        {0x14, "Caps Lock"},
        {0x2C, "Print"},
        {0x39, "9"},
        {0x3A, nullptr},
        {0x5B, "Left Windows"},
        {0x5C, "Right Windows"},
        {0x87, "F24"},
        {0x88, nullptr},
        {0x90, "Num Lock"},
        {0xE2, "<"},
        {0xE8, nullptr},
        {0xFC, nullptr},
        {0xFF, nullptr},
        {256, nullptr},
        {100000, nullptr},
        {0x7FFFFFFF, nullptr},
        {0xFFFFFFFF, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto code = static_cast<uint32_t>(c.code);
        // The code at the last action the game reads, and beyond it a code the game never reads.
        std::vector<uint32_t> keys = Keys('2', 9);
        keys[7] = code;
        keys[8] = 0xFFFFFFFF;
        const Read read = ReadWith(first + InputDeviceFile(keys), true, archived);
        const bool named = c.name != nullptr;
        EXPECT_EQ(read.firstKeys, (std::vector<uint32_t>{'1', named ? uint32_t{'2'} : uint32_t{'A'}}));
        EXPECT_EQ(read.lastKeyNames, (std::vector<std::string>{"K", named ? c.name : "F"}));
        EXPECT_EQ(read.written, first + (named ? InputDeviceFile(keys) : InputDeviceFile(archivedSecond)));
        EXPECT_EQ(read.log.find("\"Keys.INPD\" is damaged; ") != std::string::npos, !named) << read.log;
        if (!named) {
            EXPECT_NE(read.log.find("mapping 2: code " + std::to_string(code) + " names no key"),
                      std::string::npos)
                << read.log;
        }
    }
    // The second player's mapping holding such codes throughout, with no archive copy: the built-in
    // keys.
    const Read read =
        ReadWith(first + InputDeviceFile({7, 0xFF, 0xE8, 0x0E, 0x3A, 0x88, 0xFC, 0x0A}), true, "");
    EXPECT_EQ(read.firstKeys, (std::vector<uint32_t>{'1', BuiltInKeyMapping(1)->Actions().Code(0)}));
    EXPECT_NE(read.log.find("mapping 2: code 7 names no key"), std::string::npos) << read.log;
}
