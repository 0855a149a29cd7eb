// Every file the game writes, written on a disk that fails: each system call of each write (create,
// write, seek, sync, close, rename, the folder's sync) fails in turn, as on a full, failing or
// read-only disk (tests/support/write_faults).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/autosave.h"
#include "campaign/flight_record.h"
#include "campaign/save_game.h"
#include "campaign/save_slots.h"
#include "foundation/config_blocks.h"
#include "foundation/fw.h"
#include "screens/high_scores.h"
#include "screens/input_settings.h"
#include "screens/screen_options.h"
#include "script/object_manager.h"
#include "shell/input_device.h"
#include "tests/support/game_harness.h"
#include "tests/support/save_fixture.h"
#include "tests/support/write_faults/write_faults.h"
#include "world/player.h"
#include "world/player_config.h"

namespace {

// A writer of one file: write(v) writes content of its own for each v. It gives the error the
// player is told of (what it threw or logged), empty when it reported none.
struct Writer {
    const char* file;  // as the game names it
    std::function<std::string(int v)> write;
    bool append = false;
};

std::string OnDisk(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

bool TemporaryLeft() {
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

class GameFilesTest : public ::testing::Test {
  protected:
    GameFilesTest() {
        AddSaveClasses(game);
        game.Start();
        GameObject object = game.New("Player");
        pilot = &PlayerObject::Of(object.get());
        pilot->RestoreName(String("Ann"));
        game.Players().AppendObject(object.release());
        manager = &HighScoreManager::OfGame(game.Cpu());
    }

    // What a throwing writer threw.
    static std::string Thrown(const std::function<void()>& write) {
        try {
            write();
        } catch (const FileWriteError& error) {
            return std::string(error.message.View());
        }
        return {};
    }
    // What a writer that tells the player logged.
    std::string Logged(const std::function<void()>& write) {
        const size_t before = game.Log().size();
        write();
        return game.Log().substr(before);
    }

    std::vector<Writer> Writers() {
        const auto save = [this](int v, const char* title) {
            pilot->SetMoneyTenths(10 * v);
            SaveHeader header;
            SaveTexts texts;
            const std::vector<std::string> given = SaveTextsFor("00000001");
            for (uint32_t i = 0; i < kSaveTextCount; ++i) texts[i] = given[i];
            texts[5] = title;
            header.Fill(texts);
            WriteSaveGame(game.Cpu(), header, SaveFileName("00000001"));
        };
        const auto settings = [](const char* name, int v) {
            ScreenSettingsBlock block;
            block.SetFlags(static_cast<uint16_t>(v));
            WriteSettingsFile(String(name), block);
        };
        return {
            {"Saves\\00000001.gsf", [=](int v) { return Thrown([&] { save(v, "Saved"); }); }},
            {"Saves\\-AutoSav.gsf",
             [this](int v) {
                 pilot->SetMoneyTenths(10 * v);
                 return Logged([this] { AutoSave(game.Cpu()); });
             }},
            {"Saves\\SavePos.SVP",
             [](int v) {
                 SelectedSlot() = static_cast<uint32_t>(v);
                 return Thrown([] { SaveSavePos(); });
             }},
            {"Screen.SCRS", [=](int v) { return Thrown([&] { settings("Screen.SCRS", v); }); }},
            {"Sound.SNDS", [=](int v) { return Thrown([&] { settings("Sound.SNDS", v); }); }},
            {"Keys.INPD",
             [](int v) {
                 InputDevice device;
                 device.SetJoystickNumber(static_cast<uint32_t>(v));
                 return Thrown([&] { WriteKeysFile({&device}); });
             }},
            {"Players.PCFG",
             [](int v) {
                 // More than the writer's buffer holds: written in several writes.
                 std::vector<std::unique_ptr<PlayerConfig>> records;
                 for (int i = 0; i < 16; ++i) {
                     records.push_back(std::make_unique<PlayerConfig>());
                     records.back()->SetFields(10 * v, v, 1, 0);
                 }
                 return Thrown([&] { WritePlayerConfigs(String("Players.PCFG"), records); });
             }},
            {"HighScores.HISC",
             [this](int v) {
                 auto table = std::make_unique<HighScoreTable>();
                 table->key = String(("Table" + std::to_string(v)).c_str());
                 table->Insert("Ann", v);
                 manager->Add(std::move(table));
                 return Thrown([this] { manager->Save(); });
             }},
            {"fps.txt",
             [this](int v) { return Logged([v] { AppendFpsRecord(static_cast<uint32_t>(1000 * v), v); }); },
             true},
        };
    }

    GameHarness game;
    PlayerObject* pilot = nullptr;
    HighScoreManager* manager = nullptr;
};

}  // namespace

// Every writer, with each of its system calls failing in turn: the file is replaced with all that
// was written, or it is left byte for byte as it was and the player is told, naming the file and
// the system's reason; no temporary file is left. Only the folder's sync comes after the rename:
// then the file is replaced and the failure still told. A close that fails after the rename lets go
// of nothing but the writer's lock, and is no failure.
TEST_F(GameFilesTest, AFailedStepOfAnyWriteKeepsTheOldFileAndNamesTheFileAndTheReason) {
    const int errors[] = {ENOSPC, EIO, EROFS};
    int v = 0;
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.file);
        const std::string path = OnDisk(writer.file);
        ASSERT_EQ(writer.write(++v), "");
        size_t steps = 0;
        {
            const WriteFaults counting(0, 0);
            ASSERT_EQ(writer.write(++v), "");
            steps = counting.Counted();
        }
        ASSERT_GE(steps, writer.append ? 3u : 7u);
        size_t closesTold = 0;
        for (size_t n = 1; n <= steps; ++n) {
            const int error = errors[n % 3];
            const std::string old = ReadGameFile(path);
            std::string told;
            std::optional<WriteStep> failed;
            {
                const WriteFaults faults(n, error);
                told = writer.write(++v);
                failed = faults.Failed();
            }
            ASSERT_TRUE(failed.has_value()) << n;
            SCOPED_TRACE(std::string("step ") + std::to_string(n) + ": " + WriteStepName(*failed) + ", " +
                         std::strerror(error));
            const std::string bytes = ReadGameFile(path);
            // What the same write gives on a sound disk.
            const std::string after = bytes;
            ASSERT_EQ(writer.write(v), "");
            const std::string whole =
                writer.append ? old + ReadGameFile(path).substr(after.size()) : ReadGameFile(path);
            EXPECT_NE(whole, old);
            EXPECT_FALSE(TemporaryLeft());
            if (told.empty()) {
                EXPECT_EQ(*failed, WriteStep::kClose);
                EXPECT_EQ(bytes, whole);
                continue;
            }
            if (*failed == WriteStep::kClose) ++closesTold;
            EXPECT_NE(told.find(std::string("\"") + writer.file + "\": " + std::strerror(error)),
                      std::string::npos)
                << told;
            EXPECT_EQ(bytes, *failed == WriteStep::kFolderSync ? whole : old);
        }
        EXPECT_GE(closesTold, 1u);
    }
}
