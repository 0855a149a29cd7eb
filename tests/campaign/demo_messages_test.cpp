// The demo's message texts that the engine fills with values hold a place for each value it passes,
// in both languages: no value is left out of the question and no place is left empty or shows as a
// conversion. Every help text a window of the game asks for is there, in both languages.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screens/formatted_messages.h"
#include "screens/player_screen.h"
#include "tests/support/error_message.h"
#include "tests/support/game_harness.h"
#include "tools/content/demo_content.h"
#include "tools/content/demo_texts.h"
#include "ui/help_topics.h"

namespace {

// What stands for value k in a formatted text: found in it only where a place took it.
std::string Marker(size_t k) {
    return "<value " + std::to_string(k + 1) + ">";
}

// The places the formatter filled: the markers in the order they stand in the text; a place the
// formatter left as it was shows as a conversion.
std::vector<std::string> FilledPlaces(const FormattedMessage& message, const std::string& text) {
    std::vector<std::string> markers;
    // One value more than the engine passes: a place for it would be one too many.
    for (size_t k = 0; k <= message.values.size(); ++k) markers.push_back(Marker(k));
    const std::string filled(message.format(text, markers).View());
    std::vector<std::string> places;
    for (size_t at = filled.find('<'); at != std::string::npos; at = filled.find('<', at + 1))
        for (const std::string& marker : markers)
            if (filled.compare(at, marker.size(), marker) == 0) places.push_back(marker);
    for (const char* conversion : {"%s", "%d", "%i", "%u"})
        if (filled.find(conversion) != std::string::npos) places.push_back(conversion);
    return places;
}

// The demo game started in the language.
void StartDemo(GameHarness& game, uint32_t language) {
    for (const FdEntry& e : DemoArchiveEntries())
        if (e.name != "Language.LCFG") game.AddEntry(e.name, e.data, e.packed);
    game.Settings().language = language;
    game.Start();
}

TEST(DemoMessagesTest, EveryTextTheEngineFillsHasAPlaceForEachValueInBothLanguages) {
    for (uint32_t language : {1u, 2u}) {
        SCOPED_TRACE(language);
        GameHarness game;
        StartDemo(game, language);
        for (const FormattedMessage& message : FormattedMessages()) {
            const std::string text = game.Message(message.file, message.number);
            std::vector<std::string> expected;
            for (size_t k = 0; k < message.values.size(); ++k) expected.push_back(Marker(k));
            EXPECT_EQ(FilledPlaces(message, text), expected)
                << message.file << " " << message.number << ": \"" << text << "\"";
        }
    }
}

// A help text a window asks for and the file lacks ends the game with an engine error.
TEST(DemoMessagesTest, EveryHelpTextAWindowAsksForIsThereInBothLanguages) {
    std::vector<std::string> texts[2];
    for (uint32_t language : {1u, 2u}) {
        SCOPED_TRACE(language);
        GameHarness game;
        StartDemo(game, language);
        for (const HelpTopic topic : kHelpTopics) {
            std::string text;
            EXPECT_EQ(ErrorMessage([&] { text = game.Message(kHelpFile, static_cast<uint32_t>(topic)); }),
                      "no error");
            EXPECT_FALSE(text.empty()) << topic;
            texts[language - 1].push_back(text);
        }
    }
    // Each topic has its own text, in its own language.
    for (size_t i = 0; i < kHelpTopics.size(); ++i) {
        EXPECT_NE(texts[0][i], texts[1][i]) << kHelpTopics[i];
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(texts[0][i], texts[0][j]) << kHelpTopics[i] << " " << kHelpTopics[j];
    }
}

// Each tab of the player screen names the page it shows (information, quests, deeds, achievements,
// skills), and the page's help begins with that name.
TEST(DemoMessagesTest, ThePlayerScreensTabsNameTheirPagesInBothLanguages) {
    const std::array<std::array<const char*, kPlayerPageCount>, 2> names{
        {{"Pilot", "Quests", "Deeds", "Achievements", "Skills"},
         {"Pilot", "Aufträge", "Taten", "Erfolge", "Fähigkeiten"}}};
    for (uint32_t language : {1u, 2u}) {
        SCOPED_TRACE(language);
        GameHarness game;
        StartDemo(game, language);
        for (size_t page = 0; page < kPlayerPageCount; ++page) {
            const std::string tab = game.Message("system.mes", kPlayerTabTexts[page]);
            EXPECT_EQ(tab, CodePageText(names[language - 1][page])) << page;
            if (page == kPlayerInfoPage) continue;
            EXPECT_EQ(
                game.Message(kHelpFile, static_cast<uint32_t>(kPlayerPageHelp[page])).rfind(tab + ":", 0), 0u)
                << page;
        }
    }
}

}  // namespace
