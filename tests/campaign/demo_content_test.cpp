// What the demo game's content holds for the screens that draw it: a glyph for every character of its
// texts and word spaces that read as spaces, interface pictures with the frames each screen draws and
// none of them a flat placeholder box, the ship's places apart on its picture, the all-items shop's
// fields clear of its buttons, a music module that sounds and loops, and a CD whose music tracks
// loop without a seam.
#include "tools/content/demo_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/frame.h"
#include "graphics/image.h"
#include "graphics/text_layout.h"
#include "platform/cdio_disc.h"
#include "platform/key_table.h"
#include "platform/module_decoder.h"
#include "screens/equipment_window.h"
#include "screens/slot_control.h"
#include "screens/slot_layout.h"
#include "shell/game_hooks.h"
#include "tests/support/cd_audio.h"
#include "tests/support/game_harness.h"
#include "tools/content/demo_sound.h"
#include "ui/dialog_window.h"
#include "ui/visual.h"
#include "ui/window_services.h"
#include "world/ship.h"
#include "world/slot.h"

namespace {

class DemoContentTest : public ::testing::Test {
  protected:
    DemoContentTest() {
        for (const FdEntry& e : DemoArchiveEntries()) {
            game.AddEntry(e.name, e.data, e.packed);
            if (e.name.ends_with(".mes")) texts += e.data;
        }
        game.Start();
    }

    GameHarness game;
    std::string texts;  // every message file's bytes, both languages
};

bool Drawn(const Glyph& glyph) {
    if (glyph.bits == nullptr) return false;
    const auto bytes = static_cast<size_t>((glyph.width + 7) / 8 * glyph.height);
    return std::any_of(glyph.bits, glyph.bits + bytes, [](uint8_t b) { return b != 0; });
}

TEST_F(DemoContentTest, EveryCharacterOfTheTextsHasAGlyphAndWordsStandApart) {
    std::set<uint8_t> used(texts.begin(), texts.end());
    used.insert(23);  // the level bars' mark
    for (const char* name : {"Default", "StaticText", "TextButton", "BigMenu", "HelpFont", "EventsList"}) {
        SCOPED_TRACE(name);
        const Font* font = game.FontNamed(name);
        ASSERT_NE(font, nullptr);
        for (uint8_t c : used) {
            if (c > ' ') {
                EXPECT_TRUE(Drawn(font->GlyphFor(c))) << "character " << int{c};
            }
        }
        // A word space (twice the letter spacing, after the letter's own gap) is at least four pixels.
        EXPECT_GE(TextWidth(*font, "n n") - TextWidth(*font, "nn"), 4);
    }
    // The German texts are written with their own letters.
    EXPECT_NE(texts.find("Vorf\xFChrung"), std::string::npos);
    EXPECT_EQ(texts.find("Vorfuehrung"), std::string::npos);
}

// A frame a screen draws is a picture when some of it is transparent or it has at least three
// colours; a placeholder box is one colour inside another.
bool APicture(Frame& frame) {
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < frame.Height(); ++y)
        for (uint32_t x = 0; x < frame.Width(); ++x) colours.insert(frame.PixelAt(x, y));
    return colours.contains(0) || colours.size() >= 3;
}

TEST_F(DemoContentTest, TheInterfacePicturesHaveTheFramesTheScreensDrawAndNoneIsABox) {
    const struct {
        const char* name;
        uint32_t entries;  // 0: the frames are the picture's own
        uint32_t frames;
    } pictures[] = {
        {"Misc\\Up.dpf", 0, 1},
        {"Misc\\Down.dpf", 0, 1},
        {"Misc\\Slider.dpf", 0, 1},
        {"Misc\\Slots.dpf", 0, 7},
        {"Misc\\Horn.dpf", 0, 2},
        {"Misc\\InputSettings.dpf", 0, 2},
        {"Misc\\SchemaLine.dpf", 0, 1},
        {"Misc\\SaveDisk.dpf", 3, 3},
        {"Misc\\StarSystems.dpf", 3, 1},
        {"Misc\\MainShip.dpf", 0, 1},
        {"Misc\\Bonus.dpf", 0, 2},
        {"Misc\\GalaxyCursor.dpf", 0, 1},
        {"Planets\\EmptyPlanets.dpf", 1, 1},
        {"Demo\\Gun.dpf", 0, 1},
        {"Demo\\Cell.dpf", 0, 1},
        {"Demo\\Engine.dpf", 0, 1},
        {"Demo\\Foreman.dpf", 0, 1},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        Image* picture = game.Picture(p.name);
        ASSERT_NE(picture, nullptr);
        std::vector<Image*> holders{picture};
        if (p.entries != 0) {
            ASSERT_GE(picture->SubImageCount(), p.entries);
            holders.clear();
            for (uint32_t e = 0; e < p.entries; ++e)
                holders.push_back(picture->EntryAt(static_cast<int32_t>(e)));
        }
        for (Image* holder : holders) {
            ASSERT_GE(holder->FrameCount(), p.frames);
            for (uint32_t f = 0; f < p.frames; ++f)
                EXPECT_TRUE(APicture(*holder->GetFrame(static_cast<int32_t>(f))));
        }
    }
    // The horns stand on the screen's edges: frame 0 from its left side, frame 1 up to its right.
    Image* horn = game.Picture("Misc\\Horn.dpf");
    EXPECT_EQ(horn->GetFrame(0)->OriginX(), 0);
    EXPECT_EQ(horn->GetFrame(1)->OriginX(), static_cast<int32_t>(horn->GetFrame(1)->Width()));
}

// The square a place takes on the screen: its slot frame round the point it stands at.
struct Square {
    int32_t left, top, right, bottom;
    bool Meets(const Square& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// The demo ship's places on each page of the ship window, built as the game builds the page: none
// covers another, each lies on the ship's picture (over some of its pixels), and all stand on the
// screen above the line over the bottom row.
TEST_F(DemoContentTest, EachPageOfTheShipWindowShowsTheShipsPlacesApartOverItsPicture) {
    GameObject made = game.New(kDemoShipClass);
    auto& ship = ShipObject::Of(made.get());
    const Frame& slotFrame = *game.Picture("Misc\\Slots.dpf")->GetFrame(0);
    const auto w = static_cast<int32_t>(slotFrame.Width());
    const auto h = static_cast<int32_t>(slotFrame.Height());
    const struct {
        int32_t page;
        std::vector<uint32_t> groups;
    } pages[] = {{kShipPage, {kWeaponGroup}},
                 {kEquipmentPage, {kEnergyGroup, kEngineGroup, kProtectionGroup, kGrabberGroup}},
                 {kGuidePage, {kWeaponGroup}}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        DialogWindow window(&game.Cpu(), &game.Screen(), EngineCursor(game.Cpu()));
        ShipWindowState state;
        state.ship = WeakObject(&ship);
        state.page = p.page;
        state.slotPictures = WeakObject(game.Picture("Misc\\Slots.dpf"));
        BuildEquipmentWindow(window, state);
        ControlObject* picture = nullptr;
        std::vector<const SlotControlObject*> places;
        for (uint32_t i = 0; i < window.ControlCount(); ++i) {
            ControlObject* control = window.ControlAt(i);
            if (const SlotControlObject* place = SlotControlObject::As(control)) {
                if (place->Slot()->Kind() != kSlotHold) places.push_back(place);
            } else if (control->Own(kVisualPicture) == ship.Own(kVisualPicture)) {
                picture = control;
            }
        }
        ASSERT_NE(picture, nullptr);
        size_t slots = 0;
        for (uint32_t group : p.groups) slots += ship.SlotCount(group);
        EXPECT_GE(slots, 1u);
        ASSERT_EQ(places.size(), slots);
        std::vector<Square> squares;
        for (const SlotControlObject* place : places) {
            const int32_t x = place->Int(kVisualX);
            const int32_t y = place->Int(kVisualY);
            const Square square{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
            EXPECT_GE(square.left, 0);
            EXPECT_GE(square.top, 0);
            EXPECT_LE(square.right, 640);
            EXPECT_LE(square.bottom, 480 - h - 20);
            for (const Square& other : squares) EXPECT_FALSE(square.Meets(other)) << x << ", " << y;
            squares.push_back(square);
            bool onShip = false;
            for (int32_t py = square.top; py < square.bottom && !onShip; ++py)
                for (int32_t px = square.left; px < square.right && !onShip; ++px)
                    onShip = picture->HitTest(px, py);
            EXPECT_TRUE(onShip) << x << ", " << y;
        }
    }
}

// The player set-up's all-items shop for the demo's default pilot: between the last button of its
// column ("Second ship") and the star system's field under it a few rows of the screen stay dark.
TEST_F(DemoContentTest, TheAllItemsShopsStarSystemStandsClearOfTheButtonsAboveIt) {
    std::vector<uint8_t> shown;
    const uint32_t t = game.Now();
    game.At(t + 300, [this, &shown] { shown = game.Host().Video().LastFrame(); });
    game.At(t + 400, [this] { game.TypeChar(VK_ESCAPE); });
    game.At(t + 800, [this] { game.TypeChar(VK_ESCAPE); });
    Hooks().newGameSetup();
    constexpr size_t kWidth = 640;
    ASSERT_EQ(shown.size(), kWidth * 480 * 2);
    const auto lit = [&](size_t x, size_t y) {
        return (shown[2 * (y * kWidth + x)] | shown[2 * (y * kWidth + x) + 1]) != 0;
    };
    const auto litIn = [&](size_t top, size_t bottom) {
        int n = 0;
        for (size_t y = top; y < bottom; ++y)
            for (size_t x = 540; x < kWidth; ++x) n += lit(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(litIn(185, 197), 0) << "no button drawn above the fields";
    EXPECT_EQ(litIn(197, 202), 0);
}

TEST(DemoMusicTest, TheModuleSoundsPlaysOnceForAHalfMinuteAndLoopsWhenAsked) {
    const std::string module = DemoMusicModule();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(module.data()), module.size());
    ASSERT_TRUE(ModuleDecoder::LooksLikeModule(bytes));
    auto music = ModuleDecoder::Open(bytes);
    ASSERT_NE(music, nullptr);
    constexpr int32_t kRate = 22050;
    std::vector<int16_t> buffer(2 * kRate);
    // The first second already sounds.
    ASSERT_EQ(music->Render(kRate, buffer.data(), kRate), static_cast<size_t>(kRate));
    const auto loudest = std::max_element(buffer.begin(), buffer.end(), [](int16_t a, int16_t b) {
        return std::abs(int{a}) < std::abs(int{b});
    });
    EXPECT_GT(std::abs(int{*loudest}), 2000);
    size_t seconds = 1;
    while (seconds < 120 && music->Render(kRate, buffer.data(), kRate) == static_cast<size_t>(kRate))
        ++seconds;
    EXPECT_GE(seconds, 25u);
    EXPECT_LE(seconds, 40u);
    music->Restart(true);
    for (size_t s = 0; s < 2 * seconds; ++s)
        ASSERT_EQ(music->Render(kRate, buffer.data(), kRate), static_cast<size_t>(kRate)) << s;
}

// The demo's CD as the game's CD code reads it: a data track, then a track for each of the demo's
// tones, holding its tone from its first tenth of a second to its last. A track that plays looped
// goes on from its last frame to its first as smoothly as from any frame to the next.
TEST(DemoCdTest, TheImageHoldsADataTrackThenATrackForEachToneThatLoopsWithoutASeam) {
    TempDir dir;
    for (const FdEntry& file : DemoCdFiles()) dir.Write(file.name, file.data);
    std::string problem;
    const std::unique_ptr<CdDisc> disc =
        OpenCdioDisc((dir.Absolute() / (std::string(kDemoCdName) + ".cue")).string(), &problem);
    ASSERT_NE(disc, nullptr) << problem;
    const std::vector<CdTrack>& tracks = disc->Tracks();
    ASSERT_EQ(tracks.size(), 1 + std::size(kDemoCdTones));
    EXPECT_FALSE(tracks[0].audio);
    EXPECT_EQ(tracks[0].end - tracks[0].first, kDemoCdDataSeconds * kCdSectorsPerSecond);
    for (size_t i = 0; i < std::size(kDemoCdTones); ++i) {
        const CdTrack& track = tracks[i + 1];
        SCOPED_TRACE(track.number);
        EXPECT_TRUE(track.audio);
        const int32_t sectors = track.end - track.first;
        ASSERT_EQ(sectors, kDemoCdTrackSeconds * kCdSectorsPerSecond);
        std::vector<int16_t> frames(static_cast<size_t>(sectors) * kCdSectorFrames * 2);
        ASSERT_TRUE(disc->Read(track.first, sectors, reinterpret_cast<uint8_t*>(frames.data())));
        constexpr size_t kTenth = kCdRate / 10 * 2;
        EXPECT_TRUE(IsTone(ReadTone({frames.data(), kTenth}, kCdRate), kDemoCdTones[i]));
        EXPECT_TRUE(
            IsTone(ReadTone({frames.data() + frames.size() - kTenth, kTenth}, kCdRate), kDemoCdTones[i]));
        // How far the left channel bends at frame f, the track played round and round.
        const size_t count = frames.size() / 2;
        const auto bend = [&frames, count](size_t f) {
            const auto at = [&frames, count](size_t k) { return int{frames[2 * (k % count)]}; };
            return std::abs(at(f + count - 1) - 2 * at(f) + at(f + 1));
        };
        int most = 0;
        for (size_t f = 1; f + 1 < count; ++f) most = std::max(most, bend(f));
        EXPECT_LE(bend(0), most);
        EXPECT_LE(bend(count - 1), most);
    }
}

}  // namespace
