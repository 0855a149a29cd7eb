// The demo's wording as a player reads it, in both languages: what a message box says on its own is
// a whole sentence; an item's text names no one place for what every place does; the skills page
// lists the skills its tips name, each with its own description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "campaign/player_files.h"
#include "screens/player_screen.h"
#include "script/object_manager.h"
#include "tests/support/game_harness.h"
#include "tools/content/demo_content.h"
#include "tools/content/demo_galaxy.h"
#include "ui/text_controls.h"
#include "world/player.h"
#include "world/player_config.h"

namespace {

class DemoWordingTest : public testing::TestWithParam<uint32_t> {
  protected:
    DemoWordingTest() {
        for (const FdEntry& e : DemoArchiveEntries())
            if (e.name != "Language.LCFG") game.AddEntry(e.name, e.data, e.packed);
        game.Settings().language = GetParam();
        game.Start();
    }

    GameHarness game;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// The "system.mes" texts the game shows alone in a message box: the refusals and notices that end a
// step (no room, no money, no fuel, a number refused...), and the questions.
TEST_P(DemoWordingTest, EveryMessageBoxTextEndsAsASentence) {
    const uint32_t said[] = {186, 309, 339, 340, 346, 351, 354, 512};
    const uint32_t asked[] = {122, 123, 342, 343, 344, 352, 395, 481, 511};
    for (const uint32_t number : said) {
        const std::string text = game.Message("system.mes", number);
        EXPECT_TRUE(text.ends_with(".")) << number << ": \"" << text << "\"";
    }
    for (const uint32_t number : asked) {
        const std::string text = game.Message("system.mes", number);
        EXPECT_TRUE(text.ends_with("?")) << number << ": \"" << text << "\"";
    }
}

// The cell is filled by the shop of every planet: its text names none of them, nor a star system.
TEST_P(DemoWordingTest, TheCellsTextNamesNoOnePlaceThatFillsIt) {
    const std::string text = game.Message("Demo\\Items.mes", 2);
    EXPECT_NE(text.find(GetParam() == 1 ? "shop" : "Laden"), std::string::npos) << text;
    for (const DemoSystemPlace& system : DemoGalaxy()) {
        EXPECT_EQ(text.find(system.name), std::string::npos) << text;
        for (const DemoPlanetPlace& planet : system.planets)
            EXPECT_EQ(text.find(planet.name), std::string::npos) << text;
    }
}

// The campaign's pilot on the skills page: a row for each skill its tips name, and each skill tells
// what it does in a text of its own.
TEST_P(DemoWordingTest, TheSkillsPageListsTheSkillsItsTipsName) {
    ReplacePlayers(game.Cpu(), ReadPlayerFile(game.Cpu(), String(kDemoCampaignPlayers), 0));
    auto& pilot = PlayerObject::Of(game.Players().ObjectList().Head()->item);
    PlayerScreen screen(game.Cpu(), &pilot);
    PlayerScreen::OnEvent(screen, kEventPrimary, 0, kPlayerTabIds[kPlayerSkillsPage]);
    ASSERT_EQ(screen.Page(), kPlayerSkillsPage);
    const std::string tips = Lower(game.Message(kHelpFile, static_cast<uint32_t>(kHelpSkillsPage)));
    std::vector<std::string> rows;
    std::vector<std::string> descriptions;
    for (int32_t id = kPlayerSkillFirstId; id <= kPlayerSkillLastId; ++id) {
        auto* row = dynamic_cast<StaticTextObject*>(screen.FindControl(id));
        if (row == nullptr) continue;
        const std::string name(row->Text().View());
        rows.push_back(name);
        EXPECT_NE(tips.find(Lower(name)), std::string::npos) << name << " is not in the tips: " << tips;
        ScriptObject* skill = pilot.SkillAt(id - kPlayerSkillFirstId);
        ASSERT_NE(skill, nullptr) << name;
        const std::string description = game.TextAt(game.CallVirtual(skill, 4).at(0));
        EXPECT_EQ(description.rfind(name + ":", 0), 0u) << description;
        EXPECT_EQ(std::count(descriptions.begin(), descriptions.end(), description), 0) << description;
        descriptions.push_back(description);
    }
    EXPECT_EQ(rows.size(), 4u);
    screen.End();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DemoWordingTest, testing::Values(1u, 2u),
                         [](const auto& info) { return info.param == 1 ? "First" : "Second"; });

}  // namespace
