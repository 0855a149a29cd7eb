/*
 * Keeps the game's high-score tables and saves them to disk. A HighScoreTable holds entries sorted
 * by descending score, at most kHighScoreTableSize of them, and is written and read as one HISC
 * record. The HighScoreManager script object owns the tables by key and loads them all from
 * kHighScoreFile, keeping the whole tables read before any damage. Its native 4, AddHighScore,
 * merges the players' experience into the current scenario's table, runs name entry for each
 * qualifier, saves the file and shows the menu. Entries are marked new while they are shown and
 * unmarked on the way out.
 */
#include "screens/high_scores.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "campaign/save_failure.h"
#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/config_blocks.h"
#include "foundation/damaged_file.h"
#include "foundation/data_block.h"
#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "foundation/players_file.h"
#include "screens/high_score_window.h"
#include "screens/screen_helpers.h"
#include "screens/screen_kinds.h"
#include "script/create_native.h"
#include "script/native_binder.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "script/receiver_of.h"
#include "script/weak_object.h"
#include "script/zema_class.h"
#include "shell/game_globals.h"
#include "shell/game_ids.h"
#include "ui/visual.h"
#include "world/player.h"

namespace {

// The HISC header is 14 bytes, with the entry count as a u32 at offset 10.
constexpr const char* kTag = "HISC";
constexpr uint32_t kHeaderSize = 14;
constexpr uint32_t kCountOffset = 10;

// Reads the texts and scores of one payload, never past its end.
class PayloadCursor {
  public:
    PayloadCursor(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

    std::string_view Text() {
        // The search is limited to the bytes left. With "ab\0" at at_ = 0, n is 2 and at_ becomes
        // 3.
        const void* end = data_ != nullptr ? std::memchr(data_ + at_, 0, size_ - at_) : nullptr;
        if (end == nullptr) ThrowFatal("a high-score text runs past its block");
        const auto n = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (data_ + at_));
        const std::string_view text(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n + 1;
        return text;
    }
    int32_t Score() {
        // Four bytes must remain for a score.
        if (size_ - at_ < 4) ThrowFatal("a high score runs past its block");
        const auto score = static_cast<int32_t>(LoadU32(data_ + at_));
        at_ += 4;
        return score;
    }
    // Exact equality, so the reader can reject trailing bytes.
    bool AtEnd() const { return at_ == size_; }

  private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t at_ = 0;
};

// Writes the zero-terminated form that Text() reads back.
void Append(std::string& bytes, std::string_view text) {
    bytes.append(text);
    bytes.push_back('\0');
}

Processor& ProcessorOfClass(const ScriptObject& object) {
    return ClassProcessor(object, "HighScoreManager without a processor");
}

void AddHighScoreNative(ScriptObject* receiver) {
    HighScoreManager& manager = HighScoreManager::Of(receiver);
    manager.AddHighScore(manager.GetProcessor());
}

}  // namespace

String HighScoreName(std::string_view name) {
    // Stops at the first zero byte, the end, or kHighScoreNameMax, whichever comes first. A name
    // of "Ann\0x" gives "Ann"; npos never wins the min.
    const size_t end = std::min({name.find('\0'), name.size(), kHighScoreNameMax});
    return String::FromBytes(name.data(), end);
}

// --- the table ---

void HighScoreTable::Insert(std::string_view name, int32_t score) {
    // The new entry is appended, then sorted. Because the sort is stable, a fresh entry tied with
    // existing ones lands below them and is the first to be cut from a full table.
    entries_.push_back({HighScoreName(name), score, true});
    SortDescending();
    if (entries_.size() > kHighScoreTableSize) entries_.resize(kHighScoreTableSize);
}

void HighScoreTable::SortDescending() {
    // Negative scores are ordered too: left in place below the others, a fresh entry could be the
    // one cut off a full table right after it qualified.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.score > b.score; });
}

bool HighScoreTable::Qualifies(int32_t score) const {
    // The score must be strictly above the lowest kept score; the lowest is last because the
    // entries stay sorted.
    return entries_.empty() || score > entries_.back().score;
}

void HighScoreTable::ClearNewMarks() {
    for (HighScoreEntry& entry : entries_) entry.isNew = false;
}

// --- the HISC record ---

FW& HighScoreRecordWrite(FW& writer, const HighScoreTable& table) {
    // The payload is key\0, title\0, then for each entry its name\0 followed by a 4-byte score.
    std::string payload;
    Append(payload, table.key.View());
    Append(payload, table.title.View());
    // The write is bounded like the read, which rejects larger counts.
    const size_t count = std::min(table.Entries().size(), kHighScoreTableSize);
    for (size_t i = 0; i < count; ++i) {
        const HighScoreEntry& entry = table.Entries()[i];
        // The name passes through HighScoreName again, so it cannot exceed the name limit or hold
        // a zero byte.
        Append(payload, HighScoreName(entry.name.View()).View());
        uint8_t score[4];
        StoreU32(score, static_cast<uint32_t>(entry.score));
        payload.append(reinterpret_cast<const char*>(score), sizeof score);
    }
    DataBlock block(kHeaderSize, true);
    block.SetSignature(kTag);
    block.SetPayloadSize(static_cast<uint32_t>(payload.size()));
    // The count goes in the header rather than the payload.
    StoreU32(block.Header() + kCountOffset, static_cast<uint32_t>(count));
    PayloadPtr bytes = block.NewPayload(payload.size());
    std::memcpy(bytes.get(), payload.data(), payload.size());
    block.SetPayload(std::move(bytes));
    return writer << block;
}

void HighScoreRecordRead(BlockReader& reader, HighScoreTable& table) {
    DataBlock block(0, true);
    reader >> block;
    if (!block.HasTag(kTag)) ThrowFatal("%s", WrongKind(block, kTag).Text());
    if (block.HeaderSize() < kHeaderSize) ThrowFatal("a high-score block's header is too short");
    const auto count = static_cast<int32_t>(LoadU32(block.Header() + kCountOffset));
    // The count must lie between 0 and kHighScoreTableSize.
    if (count < 0 || count > static_cast<int32_t>(kHighScoreTableSize))
        ThrowFatal("a high-score table of %d entries", count);
    PayloadCursor payload(block.Payload(), block.PayloadSize());
    // The record is read into a fresh table and moved in only at the end, so a throw leaves the
    // caller's table unchanged.
    HighScoreTable read;
    const std::string_view key = payload.Text();
    const std::string_view title = payload.Text();
    read.key = String::FromBytes(key.data(), key.size());
    read.title = String::FromBytes(title.data(), title.size());
    for (int32_t i = 0; i < count; ++i) {
        // The name is read in its own statement so it comes before its score; as two arguments of
        // one call their order would be unspecified.
        const std::string_view name = payload.Text();
        read.Insert(name, payload.Score());
    }
    if (!payload.AtEnd()) ThrowFatal("a high-score block holds more than its entries");
    // Insert marks every loaded entry as new, so the marks are cleared after loading.
    read.ClearNewMarks();
    table = std::move(read);
}

void ReadHighScoreTables(BlockReader& reader, std::vector<std::unique_ptr<HighScoreTable>>& tables) {
    while (!reader.AtEnd()) {
        auto table = std::make_unique<HighScoreTable>();
        // A throw leaves the tables read so far in the vector; Load keeps them.
        HighScoreRecordRead(reader, *table);
        tables.push_back(std::move(table));
    }
}

// --- the manager ---

HighScoreManager::HighScoreManager(ZEMAClass* cls) : ScriptObject(cls) {
    SetKind(kHighScoreManagerKind);
}

HighScoreManager& HighScoreManager::Of(ScriptObject* receiver) {
    return ReceiverOf<HighScoreManager>(receiver, "The object is not a HighScoreManager");
}

HighScoreManager& HighScoreManager::OfGame(Processor& processor) {
    auto* manager = dynamic_cast<HighScoreManager*>(processor.Objects().GetObject(kHighScoreManagerId));
    if (manager == nullptr) ThrowFatal("No HighScoreManager (object %u)", kHighScoreManagerId);
    return *manager;
}

void HighScoreManager::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    // Native 0 creates the object and native 4 adds the scores.
    target.SetMethod(CreateNative<HighScoreManager, "HighScoreManager">, 0);
    target.SetMethod(AddHighScoreNative, 4);
}

Processor& HighScoreManager::GetProcessor() const {
    return ProcessorOfClass(*this);
}

HighScoreTable* HighScoreManager::Find(const String& key) {
    return tables_.Find(key);
}

HighScoreTable& HighScoreManager::Add(std::unique_ptr<HighScoreTable> table) {
    // The key is copied before release() empties the pointer.
    const String key = table->key;
    // The keyed table owns what it is offered and drops a table whose key it holds already.
    return *tables_.FindOrAdd(key, table.release());
}

std::vector<HighScoreTable*> HighScoreManager::Tables() {
    std::vector<HighScoreTable*> tables;
    // The pointers are collected first, so callers can run scripts while walking them without
    // keeping the keyed table's cursor.
    for (HighScoreTable* table = tables_.First(); table != nullptr; table = tables_.Next())
        tables.push_back(table);
    return tables;
}

void HighScoreManager::Clear() {
    tables_.TruncateTo(0);
}

void HighScoreManager::Load() {
    // Cleared first, so a missing or unreadable file leaves no tables.
    Clear();
    ForgetDamagedFile(kHighScoreFile);
    const PlayersFile file = ReadPlayersFile(kHighScoreFile);
    // A missing file is not reported.
    if (file.state == PlayersFile::State::kMissing) return;
    // A damaged block drops itself and what follows it; the whole tables before it stay.
    std::vector<std::unique_ptr<HighScoreTable>> tables;
    String reason = file.reason;
    if (file.state == PlayersFile::State::kRead) {
        try {
            BytesBlockReader reader(file.bytes);
            reader.Open(String(kHighScoreFile));
            // The game writes no file without a table: an empty one was cut.
            if (reader.AtEnd()) reason = String("it holds no table");
            ReadHighScoreTables(reader, tables);
        } catch (const DExep& e) {
            // Tables read before the damage stay in the vector.
            reason = DamageReason(e);
        }
    }
    if (file.state == PlayersFile::State::kUnreadable) {
        ReportUnreadableFile(kHighScoreFile, "no table is shown", "the scores are next saved", reason);
    } else if (!reason.Empty()) {
        ReportDamagedFile(kHighScoreFile,
                          "the " + std::to_string(tables.size()) + " table(s) before the damage were kept",
                          "the scores are next saved", reason);
    }
    // Tables are added after the report; a repeated key is dropped by Add.
    for (auto& table : tables) Add(std::move(table));
}

void HighScoreManager::Save() {
    KeepDamagedFile(kHighScoreFile);
    FW out;
    out.Create(String(kHighScoreFile));
    for (const HighScoreTable* table : Tables()) HighScoreRecordWrite(out, *table);
    out.Close();
}

void HighScoreManager::AddHighScore(Processor& processor) {
    ScriptObject* scenario = processor.Objects().GetObject(kScenarioId);
    if (scenario == nullptr || scenario->Class() == nullptr)
        ThrowFatal("No scenario (object %u) to keep the high score of", kScenarioId);
    // Each scenario class has its own table, keyed by the class name and titled with the
    // scenario's name.
    const String key = scenario->Class()->ClassName();
    if (Find(key) == nullptr) {
        auto table = std::make_unique<HighScoreTable>();
        table->key = key;
        table->title = GTTClass::CallGetName(scenario);
        Add(std::move(table));
    }
    // Found again because Add hands back the table already held under a key.
    HighScoreTable& table = *Find(key);
    struct MarksGo {
        HighScoreTable& table;
        // The destructor clears the new marks on every exit, throws included, after the menu has
        // shown them.
        ~MarksGo() { table.ClearNewMarks(); }
    } marksGo{table};

    const std::vector<PlayerObject*> players = GamePlayers(processor);
    std::vector<HighScoreEntry> candidates;
    for (PlayerObject* player : players)
        candidates.push_back({HighScoreName(player->Name().View()), player->Experience()});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.score > b.score; });
    // Only the best kHighScoreTableSize players are candidates; ties keep the players' order.
    if (candidates.size() > kHighScoreTableSize) candidates.resize(kHighScoreTableSize);
    // Without a device to type with, the players' own names are entered and nothing is shown. The
    // device is the first player's, asked for at each use: the windows run scripts, which may delete
    // that player.
    const WeakObject typist(players.empty() ? nullptr : players.front());
    const auto input = [&typist]() -> InputDevice* {
        const auto* player = typist.As<PlayerObject>();
        return player != nullptr ? player->Input() : nullptr;
    };
    for (HighScoreEntry& candidate : candidates) {
        // Each candidate is checked against the table as it stands after the inserts before it.
        if (!table.Qualifies(candidate.score)) continue;
        // Name entry may replace the candidate's name before it is inserted.
        if (InputDevice* device = input()) RunHighScoreNameEntry(processor, *device, candidate);
        table.Insert(candidate.name.View(), candidate.score);
    }
    // A manager the scripts deleted meanwhile has no tables to keep.
    if (!Alive()) return;
    try {
        Save();
    } catch (const FileWriteError& error) {
        // A failed save is reported, and the menu is still shown.
        TellSaveFailure(processor, input(), nullptr, error);
    }
    // The menu opens on this scenario's table.
    if (InputDevice* device = input()) ShowHighScoreMenu(*this, *device, &key);
}

void LoadHighScores(ScriptObject& manager) {
    // Start-up goes on whatever it made under the number; only a manager has tables to fill.
    if (auto* tables = dynamic_cast<HighScoreManager*>(&manager)) tables->Load();
}
