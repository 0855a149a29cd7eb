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
#include "foundation/damaged_file.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "shell/input_device.h"
#include "tests/support/child_exit.h"
#include "tests/support/working_folder.h"
#include "tools/content/block_writer.h"
#include "tools/content/fd_writer.h"
#include "tools/content/startup_archive.h"

namespace {

// Eight keys, the first naming the mapping.
std::vector<uint32_t> Keys(uint32_t first, size_t count = 8) {
    std::vector<uint32_t> keys(count, 'K');
    keys[0] = first;
    return keys;
}

// The first key of each mapping read, and what the log said of them.
struct Read {
    std::vector<uint32_t> firstKeys;
    std::string log;
};

Read ReadWith(const std::string& loose, bool looseThere, const std::string& archived) {
    WorkingFolder game;
    if (looseThere) game.Dir().Write("Keys.INPD", loose);
    FdWriter writer;
    if (!archived.empty()) writer.Group({{"Keys.INPD", archived}});
    writer.Group({{"Other", "x"}});
    FileBlockReader file;
    game.Dir().Write("main.FD", writer.Build());
    file.Open(String("main.FD"));
    FD::File archive(&file, 0, 10);
    ForgetDamagedFile("Keys.INPD");
    Read read;
    for (const auto& mapping : ReadKeyMappings(archive)) read.firstKeys.push_back(mapping->Actions().Code(0));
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

// A code names a key from 1 to 255: a mapping holding any other code among the eight actions the
// game reads can never be flown with, and is replaced as a mapping with a key missing is.
TEST(KeyMappings, AMappingWithACodeThatNamesNoKeyIsReplaced) {
    const std::string first = InputDeviceFile(Keys('1'), true);
    const std::string archived = InputDeviceFile(Keys('a'), true) + InputDeviceFile(Keys('b'));
    const struct {
        uint64_t code;
        bool namesKey;
    } cases[] = {{1, true},       {255, true},         {0, false},         {256, false},
                 {100000, false}, {0x7FFFFFFF, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto code = static_cast<uint32_t>(c.code);
        // The code at the last action the game reads, and beyond it a code the game never reads.
        std::vector<uint32_t> keys = Keys('2', 9);
        keys[7] = code;
        keys[8] = 0xFFFFFFFF;
        const Read read = ReadWith(first + InputDeviceFile(keys), true, archived);
        EXPECT_EQ(read.firstKeys, (std::vector<uint32_t>{'1', c.namesKey ? uint32_t{'2'} : uint32_t{'b'}}));
        EXPECT_EQ(read.log.find("\"Keys.INPD\" is damaged; ") != std::string::npos, !c.namesKey) << read.log;
        if (!c.namesKey) {
            EXPECT_NE(read.log.find("mapping 2: code " + std::to_string(code) + " names no key"),
                      std::string::npos)
                << read.log;
        }
    }
    // The second player's mapping holding such codes throughout, with no archive copy: the built-in
    // keys.
    const Read read =
        ReadWith(first + InputDeviceFile({0xFFFFFFFF, 0x7FFFFFFF, 256, 100000, 0, 0, 0, 0}), true, "");
    EXPECT_EQ(read.firstKeys, (std::vector<uint32_t>{'1', BuiltInKeyMapping(1)->Actions().Code(0)}));
    EXPECT_NE(read.log.find("mapping 2: code 4294967295 names no key"), std::string::npos) << read.log;
}
