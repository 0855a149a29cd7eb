#include "screens/player_setup.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/player_files.h"
#include "campaign/save_failure.h"
#include "campaign/star_systems.h"
#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "screens/all_items_shop.h"
#include "screens/screen_helpers.h"
#include "script/object_manager.h"
#include "script/object_walk.h"
#include "script/processor.h"
#include "script/sspl_block.h"
#include "script/weak_object.h"
#include "shell/game_ids.h"
#include "ui/message_box.h"
#include "ui/window_services.h"
#include "world/event_manager.h"
#include "world/player.h"
#include "world/player_config.h"

namespace {

constexpr const char* kDefaultPlayers = "DefPlCfg.PCFG";
constexpr const char* kWrittenPlayers = "Players.PCFG";
constexpr const char* kNoTipsEvent = "DONTSHOWTIPS";
constexpr uint32_t kWriteQuestion = 511;
constexpr uint32_t kNotANumberText = 512;
constexpr int32_t kYes = 2;

std::unique_ptr<AllItemsShopObject, ObjectDiscarder> MakeShop(Processor& processor, PlayerObject& player) {
    processor.DataStack().Push(player.Address());
    std::unique_ptr<ScriptObject, ObjectDiscarder> made(processor.NewObjectByName(String("AllItemsShop")));
    auto* shop = dynamic_cast<AllItemsShopObject*>(made.get());
    if (shop == nullptr) ThrowFatal("Class \"AllItemsShop\" makes no all-items shop");
    made.release();
    return std::unique_ptr<AllItemsShopObject, ObjectDiscarder>(shop);
}

// The count and the starting value typed into the shop; none unless both are numbers in their ranges
// (a count of at least 1, as a players file without players starts nothing).
struct TypedFigures {
    int32_t count;
    int32_t startValue;
};
std::optional<TypedFigures> ReadFigures(const AllItemsShopObject& shop) {
    const std::optional<int32_t> count = TypedNumber(shop.FieldText(kPlayerCountFieldId));
    const std::optional<int32_t> startValue = StartingValue(shop.FieldText(kStartValueFieldId));
    if (!count || *count < 1 || !startValue) return std::nullopt;
    return TypedFigures{*count, *startValue};
}

// The names of the place the players start at. A field that still holds no name typed (its first
// text, what an emptied field is filled with, blanks) names no place there is: the place the default
// players were read with (the current location, object 26) is kept for it.
struct StartPlace {
    std::string system;
    std::string planet;
};
StartPlace TypedPlace(Processor& processor, const AllItemsShopObject& shop) {
    const SSPLBlock* kept = CurrentLocationBlock(processor);
    const auto name = [&shop](int32_t field, std::string_view keptName) {
        return shop.FieldTyped(field) ? shop.FieldText(field) : std::string(keptName);
    };
    return {name(kStarSystemFieldId, kept != nullptr ? kept->First() : std::string_view()),
            name(kPlanetFieldId, kept != nullptr ? kept->Second() : std::string_view())};
}

// Every record is made before the file is touched: storing runs the items' scripts. The file is
// written whole, and not at all when no player is left to write.
void WritePlayers(Processor& processor, const AllItemsShopObject& shop, const TypedFigures& figures) {
    const int32_t count = figures.count;
    const int32_t startValue = figures.startValue;
    const StartPlace place = TypedPlace(processor, shop);
    std::vector<std::unique_ptr<PlayerConfig>> records;
    auto* list = PlayerList(processor);
    // Storing a player runs its items' scripts, which may change the list: the walk goes over the
    // players there when it began, skipping those gone.
    const ObjectWalk<> walk(list != nullptr ? ObjectWalk<>::ItemsOf(list->ObjectList())
                                            : std::vector<ScriptObject*>());
    walk.ForEachAlive([&](ScriptObject& entry) {
        auto* player = dynamic_cast<PlayerObject*>(&entry);
        if (player == nullptr || static_cast<int64_t>(records.size()) >= count) return;
        auto record = std::make_unique<PlayerConfig>();
        Player::StoreToConfig(*record, *player);
        // Deleted by its own items' saves: not written.
        if (!player->Alive()) return;
        record->SetLocation(place.system, place.planet);
        record->SetFields(startValue, record->Experience(), record->Level(), record->SkillPoints());
        records.push_back(std::move(record));
    });
    if (records.empty()) return;
    WritePlayerConfigs(String(kWrittenPlayers), records);
}

}  // namespace

std::optional<int32_t> TypedNumber(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
        // Past the 32-bit range the number typed cannot be kept: it is refused, never cut.
        if (value > int64_t{INT32_MAX} + (negative ? 1 : 0)) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::optional<int32_t> StartingValue(std::string_view text) {
    const std::optional<int32_t> typed = TypedNumber(text);
    if (!typed || *typed < 0 || *typed > kMostStartingValue) return std::nullopt;
    return *typed * 10;
}

void PlayerSetup(Processor& processor) {
    const std::vector<PlayerObject*> players =
        ReplacePlayers(processor, ReadPlayerFile(processor, String(kDefaultPlayers), 0));
    const WeakObject first(players.front());
    std::unique_ptr<AllItemsShopObject, ObjectDiscarder> shop = MakeShop(processor, *players.front());
    EventManager::RecordEventAll(processor, String(kNoTipsEvent), 0, String(""), 0);
    // A count or starting value that is no number is refused with a word, and the shop opens again
    // with the texts as typed: the players file is never written from them.
    for (;;) {
        // Making the shop ran scripts: the first player is asked for again, before and after the run.
        shop->Run(*first.Check(0, "player"));
        auto* asker = first.As<PlayerObject>();
        InputDevice* input = asker != nullptr ? asker->Input() : nullptr;
        if (input == nullptr) ThrowFatal("The first player of \"%s\" has no key mapping", kDefaultPlayers);
        const int32_t answer = MessageBoxNoWindow(processor, *input, SystemMessage(processor, kWriteQuestion),
                                                  kMessageBoxThird | kMessageBoxFourth, nullptr, 0);
        if (answer != kYes) break;
        // The texts typed are the shop's: one that scripts deleted has none to give.
        shop->CheckAlive("all-items shop");
        const std::optional<TypedFigures> figures = ReadFigures(*shop);
        if (!figures) {
            MessageBoxNoWindow(processor, *input, SystemMessage(processor, kNotANumberText), kMessageBoxOk,
                               nullptr, 0);
            shop->CheckAlive("all-items shop");
            continue;
        }
        EventManager::RemoveEventAll(processor, String(kNoTipsEvent));
        try {
            WritePlayers(processor, *shop, *figures);
            break;
        } catch (const FileWriteError& error) {
            // The players are not lost with the file: the shop opens again as it was left, and
            // the write can be asked for again once there is room.
            const auto* player = first.As<PlayerObject>();
            TellSaveFailure(processor, player != nullptr ? player->Input() : nullptr, nullptr, error);
        }
        EventManager::RecordEventAll(processor, String(kNoTipsEvent), 0, String(""), 0);
        shop->CheckAlive("all-items shop");
    }
    // Destroyed here rather than by the holder, so that errors of its script destructors are heard.
    if (AllItemsShopObject* done = IfAlive(shop.release())) DestroyObject(done);
}
