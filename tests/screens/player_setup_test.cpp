#include "screens/player_setup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "campaign/player_files.h"
#include "script/object_manager.h"
#include "script/operations.h"
#include "shell/game_hooks.h"
#include "tests/support/error_message.h"
#include "tests/support/game_harness.h"
#include "tests/support/hostile_scripts.h"
#include "tests/support/pilot_fixture.h"
#include "tests/support/shop_scene.h"
#include "world/player.h"
#include "world/player_config.h"

namespace {

std::string Pilot(const std::string& name) {
    PlayerConfig config;
    config.SetName(name);
    config.SetFields(77, 0, 1, 0);
    config.SetLocation("Sol", "Earth");
    return StoredBytes(config, name + ".stored");
}

std::string FileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Three default pilots; the tool is started as start mode 4 starts it.
class PlayerSetupTest : public ::testing::Test {
  protected:
    void Begin(const std::string& defaults, const std::string& allItems = kBatteryClass) {
        AddShopContent(game);
        game.AddEntry("AllItems.lst", allItems);
        game.AddEntry("DefPlCfg.PCFG", defaults);
        game.AddEntry("Keys.INPD", MouseInputFile() + MouseInputFile() + MouseInputFile());
        game.Start();
    }

    // Types into the field at y (the starting value's unless told) if typed is not empty, closes the
    // shop and answers the question at x; the time after it.
    uint32_t UseShop(uint32_t t, int32_t answerX, const std::string& typed = "", int32_t fieldY = kValueY) {
        if (!typed.empty()) {
            // A double click chooses the field; its text ends at x 620.
            ClickAt(game, t += 200, 617, fieldY);
            ClickAt(game, t += 120, 617, fieldY);
            game.At(t += 200, [this, typed] {
                for (char c : typed) game.TypeChar(static_cast<uint8_t>(c));
            });
        }
        ClickAt(game, t += 200, kShopButtonX, ShopButtonY(3));
        ClickAt(game, t += 600, answerX, kAnswerY);
        return t;
    }
    void RunTool(int32_t answerX, const std::string& typed = "") {
        const uint32_t t = game.Now();
        // What the shop shows before anything is done in it.
        game.At(t + 100, [this] { shown = game.Host().Video().LastFrame(); });
        UseShop(t, answerX, typed);
        EXPECT_EQ(ErrorMessage([] { Hooks().newGameSetup(); }), "no error");
    }

    static constexpr int32_t kSystemY = 203;
    static constexpr int32_t kPlanetY = 223;
    static constexpr int32_t kCountY = 243;
    static constexpr int32_t kValueY = 263;

    std::vector<std::unique_ptr<PlayerConfig>> Written() {
        return ReadPlayerFile(game.Cpu(), String("Players.PCFG"), 0);
    }

    GameHarness game;
    std::vector<uint8_t> shown;
};

TEST_F(PlayerSetupTest, YesWritesTheFirstPlayersWithTheTypedPlaceAndValueTimesTen) {
    Begin(Pilot("Ann") + Pilot("Bob") + Pilot("Cy"));
    RunTool(kYesX);
    const std::vector<std::unique_ptr<PlayerConfig>> written = Written();
    ASSERT_EQ(written.size(), 2u);
    const char* names[] = {"Ann", "Bob"};
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i]->Name(), names[i]);
        EXPECT_EQ(written[i]->Money(), 1000);
    }
    // A starting value typed after the default "100" is rubbed out is stored times ten, up to the
    // largest whose tenfold a record holds.
    for (const auto& [typed, stored] :
         {std::pair<std::string, int32_t>{"\b\b\b25", 250}, std::pair<std::string, int32_t>{"\b\b\b0", 0},
          std::pair<std::string, int32_t>{"\b\b\b214748364", 2147483640}}) {
        RunTool(kYesX, typed);
        const std::vector<std::unique_ptr<PlayerConfig>> again = Written();
        ASSERT_EQ(again.size(), 2u);
        for (const auto& pilot : again) EXPECT_EQ(pilot->Money(), stored) << typed;
    }
    // The campaign starts from it as from any players file.
    EXPECT_EQ(ReplacePlayers(game.Cpu(), Written()).size(), 2u);
}

// The place written is the one typed; a place field left as it came, emptied (which fills it with
// "Unnamed") or blank names no place, and the default players' own place is written for it.
TEST_F(PlayerSetupTest, ThePlaceWrittenIsTheOneTypedOrTheDefaultPlayersOwn) {
    Begin(Pilot("Ann"));
    struct Case {
        const char* system;  // typed into the field after its text is rubbed out; null: untouched
        const char* planet;
        const char* writtenSystem;
        const char* writtenPlanet;
    };
    const Case cases[] = {{nullptr, nullptr, "Sol", "Earth"},
                          {"Vega", "Rhea", "Vega", "Rhea"},
                          {"", nullptr, "Sol", "Earth"},
                          {"   ", "Titan", "Sol", "Titan"},
                          {"Star system", "Planet", "Sol", "Earth"},
                          {"Unnamed", "Mars", "Sol", "Mars"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.system ? c.system : "-") << "/" << (c.planet ? c.planet : "-"));
        uint32_t t = game.Now();
        for (const auto& [text, y, rubbed] : {std::tuple{c.system, kSystemY, std::strlen("Star system")},
                                              std::tuple{c.planet, kPlanetY, std::strlen("Planet")}}) {
            if (text == nullptr) continue;
            ClickAt(game, t += 200, 617, y);
            ClickAt(game, t += 120, 617, y);
            game.At(t += 200, [this, text, rubbed] {
                for (size_t i = 0; i < rubbed; ++i) game.TypeChar('\b');
                for (const char* p = text; *p != '\0'; ++p) game.TypeChar(static_cast<uint8_t>(*p));
            });
        }
        UseShop(t, kYesX);
        EXPECT_EQ(ErrorMessage([] { Hooks().newGameSetup(); }), "no error");
        const std::vector<std::unique_ptr<PlayerConfig>> written = Written();
        ASSERT_EQ(written.size(), 1u);
        const auto* place = reinterpret_cast<const char*>(written[0]->Location().Payload());
        EXPECT_STREQ(place, c.writtenSystem);
        EXPECT_STREQ(place + std::strlen(place) + 1, c.writtenPlanet);
    }
}

// The fields' texts ("Star system" the longest) end inside the screen: nothing is drawn right of
// the shop's button column, whose texts end at x 630 (their shadows two pixels further).
TEST_F(PlayerSetupTest, TheFieldsTextsEndInsideTheScreen) {
    Begin(Pilot("Ann"));
    RunTool(kNoX);
    constexpr size_t kWidth = 640;
    ASSERT_EQ(shown.size(), kWidth * 480 * 2);
    int drawn = 0;
    for (size_t y = 190; y < 280; ++y)
        for (size_t x = 633; x < kWidth; ++x)
            drawn += shown[2 * (y * kWidth + x)] | shown[2 * (y * kWidth + x) + 1];
    EXPECT_EQ(drawn, 0);
}

TEST_F(PlayerSetupTest, NoLeavesThePlayersFileAsItWas) {
    Begin(Pilot("Ann") + Pilot("Bob"));
    {
        std::ofstream old("Players.PCFG", std::ios::binary);
        old << "old";
    }
    RunTool(kNoX);
    EXPECT_EQ(FileText("Players.PCFG"), "old");
}

// A count or a starting value that is no number, a count below 1 and a starting value below 0 or too
// large to be stored times ten are refused with a word and the shop opens again, the players file as
// it was; answered No then, nothing is written.
TEST_F(PlayerSetupTest, TypedFiguresThatAreNoNumbersOrOutOfRangeAreRefusedAndTheFileKept) {
    game.AddMessages("system.mes", {{512, "Not a number"}});
    Begin(Pilot("Ann") + Pilot("Bob"));
    struct Case {
        const char* typed;
        int32_t fieldY;
    };
    for (const Case& c : {Case{"\bx9q", kCountY}, Case{"\b0", kCountY}, Case{"\b\b\b1o0", kValueY},
                          Case{"\b\b\b", kValueY}, Case{"\b\b\b-500", kValueY},
                          Case{"\b\b\b214748365", kValueY}, Case{"\b\b\b99999999999", kValueY}}) {
        SCOPED_TRACE(c.typed);
        {
            std::ofstream old("Players.PCFG", std::ios::binary);
            old << "old";
        }
        uint32_t t = UseShop(game.Now(), kYesX, c.typed, c.fieldY);
        // The refusal closes on Escape; the shop is there again, with the texts as typed.
        game.At(t += 600, [this] { game.TypeChar(27); });
        const uint32_t answered = UseShop(t, kNoX);
        EXPECT_EQ(ErrorMessage([] { Hooks().newGameSetup(); }), "no error");
        EXPECT_EQ(FileText("Players.PCFG"), "old");
        // The tool went on until the second question was answered.
        EXPECT_GE(game.Now(), answered);
    }
}

TEST_F(PlayerSetupTest, DefaultsWithoutAPlayerAreAClearError) {
    Begin("");
    const std::string message = ErrorMessage([] { Hooks().newGameSetup(); });
    EXPECT_NE(message.find("DefPlCfg.PCFG"), std::string::npos) << message;
}

// The shop goes at the tool's end on the normal path: an error of a script destructor of what it
// owns reaches the tool's caller rather than the log alone.
TEST_F(PlayerSetupTest, AnErrorOfTheShopsEndReachesTheCaller) {
    game.AddClass({.name = "TestFailingBattery",
                   .base = "Akb",
                   .virtuals = {{0, FailWords()}},
                   .createValues = {100, 0, 500, 0}});
    Begin(Pilot("Ann"), "TestFailingBattery");
    const uint32_t t = game.Now();
    ClickAt(game, t + 200, kShopButtonX, ShopButtonY(3));
    ClickAt(game, t + 800, kNoX, kAnswerY);
    EXPECT_EQ(ErrorMessage([] { Hooks().newGameSetup(); }), FailMessage());
}

// Storing a player runs its items' save scripts; one that deletes its own player (and so takes it
// out of the list) leaves the walk over the players going on with the next one.
TEST_F(PlayerSetupTest, AnItemWhoseSaveDeletesItsPlayerLeavesTheOthersWritten) {
    game.AddClass({.name = "TestOwnerDeleter",
                   .base = "QuestItem",
                   .instanceFields = 1,
                   .virtuals = {{5, CodeWords({DeleteFieldWords(0), {OpWord(Op::PushZero)}})}},
                   .createValues = {0}});
    Begin(Pilot("Ann") + Pilot("Bob") + Pilot("Cy"));
    game.At(game.Now() + 100, [this] {
        auto& ann = PlayerObject::Of(game.Players().ObjectList().Head()->item);
        GameObject item = game.New("TestOwnerDeleter");
        item->Field(0) = ann.Address();
        ann.AddItem(item.release());
    });
    RunTool(kYesX);
    const std::vector<std::unique_ptr<PlayerConfig>> written = Written();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]->Name(), "Bob");
    EXPECT_EQ(written[1]->Name(), "Cy");
}

TEST(TypedNumberTest, ReadsAWholeDecimalNumberInRangeAndRefusesAnyOther) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
        std::optional<int32_t> starting;
    };
    const Case cases[] = {{"100", 100, 1000},
                          {"2", 2, 20},
                          {" 42 ", 42, 420},
                          {"+5", 5, 50},
                          {"-7", -7, std::nullopt},
                          {"0", 0, 0},
                          {"-0", 0, 0},
                          {"214748364", 214748364, 2147483640},
                          {"214748365", 214748365, std::nullopt},
                          {"999999999", 999999999, std::nullopt},
                          {"2147483647", INT32_MAX, std::nullopt},
                          {"2147483648", std::nullopt, std::nullopt},
                          {"-2147483648", INT32_MIN, std::nullopt},
                          {"-2147483649", std::nullopt, std::nullopt},
                          {"99999999999999999999", std::nullopt, std::nullopt},
                          {"abc", std::nullopt, std::nullopt},
                          {"x9q", std::nullopt, std::nullopt},
                          {" 42x", std::nullopt, std::nullopt},
                          {"9 9", std::nullopt, std::nullopt},
                          {"-", std::nullopt, std::nullopt},
                          {"", std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(TypedNumber(c.text), c.value) << c.text;
        EXPECT_EQ(StartingValue(c.text), c.starting) << c.text;
    }
}

}  // namespace
