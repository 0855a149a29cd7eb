/*
 * Gives the script item classes their native behaviour: the Option base and its kinds Akb, Engine,
 * Shield, Hull, Cargo, Grabber, QuestItem and Ammo. Each create native pops its values from the
 * script stack, builds the object and pushes it. The objects keep their values in numbered fields,
 * which the Bind functions expose to scripts as field addresses, values and saved state.
 * Ammunition fires through FireItemShot, which pushes the shot's values, makes a script Shot,
 * hands it to the shots manager and lets the weapon ready it; it merges with like ammunition
 * through TryMerge. Settings windows open over the window found by the lookup that
 * SetCallingWindowLookup installs.
 */
#include "world/option.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/exceptions.h"
#include "foundation/saturating.h"
#include "foundation/script_memory.h"
#include "foundation/word.h"
#include "script/create_native.h"
#include "script/field_natives.h"
#include "script/method_runner.h"
#include "script/native_args.h"
#include "script/native_binder.h"
#include "script/processor.h"
#include "script/receiver_of.h"
#include "script/script_text.h"
#include "script/zema_class.h"
#include "shell/game_ids.h"
#include "ui/dialog_window.h"
#include "world/actor.h"
#include "world/ship.h"
#include "world/shots_manager.h"
#include "world/slot.h"

namespace {

// The settings window every item opens unless its kind has its own.
constexpr int32_t kSettingsWidth = 240;
constexpr int32_t kSettingsHeight = 160;
constexpr uint32_t kOkCancel = 3;

// Set by SetCallingWindowLookup; null until then, and CallingWindow fails while it is null.
CallingWindowLookup callingWindowLookup = nullptr;

// The weapon's method that readies a shot it fired.
constexpr uint32_t kPrepareShotVirtual = 20;

// What an item without a ship of its own answers for a name or a description. Texts handed to
// scripts stay for the program's life.
uint32_t DefaultItemText(uint32_t number) {
    // The buffers are made once, on the first call, and reused; any number other than kNameVirtual
    // gets the description text.
    static const ScriptBuffer<char> unnamed = CopyTextToScript("Unnamed");
    static const ScriptBuffer<char> noDescription = CopyTextToScript("Description not available");
    return ToScript(number == kNameVirtual ? unnamed.get() : noDescription.get());
}

// Value B of a ship, 0 for an object that is no ship.
int32_t ShipValueB(ScriptObject* ship) {
    // Reads field kShipValueB only when the object is visual, its class inherits from Ship and it
    // owns enough fields to hold that field.
    auto* visual = dynamic_cast<VisualObject*>(ship);
    if (visual == nullptr || ship->Class() == nullptr || !ship->Class()->InheritsFrom("Ship") ||
        visual->OwnCount() <= kShipValueB)
        return 0;
    return visual->Int(kShipValueB);
}

int32_t ScaledValue(int32_t base, int32_t shots) {
    // Base times shots as a percentage, worked in 64 bits and saturated: base 250 with 40 shots
    // gives 100.
    return SaturateInt32(int64_t{base} * shots / 100);
}

void AddToShotsManager(Processor& processor, ScriptObject* shot) {
    auto* manager = dynamic_cast<ShotsManager*>(processor.Objects().GetObject(kShotsManagerId));
    if (manager == nullptr) {
        // Nothing would own it otherwise.
        DiscardObject(shot);
        ThrowFatal("No shots manager to add a shot to");
    }
    manager->AddShot(shot, 0);
}

// --- Option ---

void CreateOption(ScriptObject* receiver) {
    // Pops, in order: class, picture, x, y, speed X, speed Y, value D, consumption, item kind,
    // alternate picture, value F and base value.
    MethodRunner& runner = RunnerOf(receiver);
    NativeArgs args(runner);
    ZEMAClass* cls = args.Class("class");
    OptionInit init;
    init.picture = args.Word();
    init.x = args.Int();
    init.y = args.Int();
    init.speedX = args.Int();
    init.speedY = args.Int();
    init.valueD = args.Int();
    init.consumption = args.Int();
    init.itemKind = args.Int();
    init.altPicture = args.Word();
    init.valueF = args.Int();
    init.baseValue = args.Int();
    PushNewObject(runner, std::make_unique<OptionObject>(cls, init));
}

void PushShip(ScriptObject* receiver) {
    OptionObject& item = OptionObject::Of(receiver);
    ScriptObject* ship = item.Ship();
    // Pushes the holding ship's address, or 0 for an item that is in no ship.
    NativeArgs(receiver).Stack().Push(ship != nullptr ? ship->Address() : 0);
}

// Virtual method 10: the ship's answer to the same question; an item in no ship answers 0.
void AskShip(ScriptObject* receiver) {
    OptionObject& item = OptionObject::Of(receiver);
    MethodRunner& runner = RunnerOf(receiver);
    // Drops the caller's argument and pushes the default answer before the call, so the ship's
    // method runs with that 0 already on the stack.
    runner.DataStack().Pop();
    runner.DataStack().Push(0);
    if (ScriptObject* ship = item.Ship()) RunnerOf(ship).CallVirtual(ship, kItemShipQueryVirtual);
}

void PushZero(ScriptObject* receiver) {
    // Bound as virtual 13 on every option; the answer is always 0.
    NativeArgs(receiver).Stack().Push(0);
}

void IgnoreSwitch(ScriptObject* receiver) {
    // Switch virtual of a plain option: pops its argument and does nothing.
    NativeArgs(receiver).Word();
}

void OpenSettings(ScriptObject* receiver) {
    NativeArgs args(receiver);
    // Pops the calling window's number; a number that finds no window is fatal.
    DialogWindow& caller = CallingWindow(args.Word());
    Processor& processor = Actor::ProcessorOf(receiver);
    std::unique_ptr<DialogWindow> window =
        NewItemWindow(processor, caller, kSettingsWidth, kSettingsHeight, kOkCancel);
    RunItemWindow(*window, caller);
    // Here, not in the window's destructor, a failing script destructor is reported.
    window->Close();
}

// --- kinds ---

// Takes the second value only when the charge reaches the threshold, so a caller that pushed two
// values and met a lower charge finds one left on the stack.
void UpdateCharge(ScriptObject* receiver) {
    AkbObject& akb = AkbObject::Of(receiver);
    NativeArgs args(receiver);
    const uint32_t threshold = args.Word();
    // The charge is compared as unsigned, so a negative charge counts as above any threshold: -1
    // reads as 4294967295.
    if (static_cast<uint32_t>(akb.Charge()) < threshold) return;
    akb.SetCharge(args.Int());
}

// Plain kinds: Grabber (class, picture, consumption, value F, base value), Cargo (class, picture,
// base value) and QuestItem (class, picture).
void CreatePlainItem(ScriptObject* receiver, int32_t kind, bool takesConsumption, bool takesValues) {
    MethodRunner& runner = RunnerOf(receiver);
    NativeArgs args(runner);
    ZEMAClass* cls = args.Class("class");
    OptionInit init;
    init.picture = args.Word();
    // Plain items have no separate alternate picture; it copies the picture.
    init.altPicture = init.picture;
    init.itemKind = kind;
    // Consumption and value F are popped together, before the base value; fields that are not
    // popped keep OptionInit's defaults.
    if (takesConsumption) {
        init.consumption = args.Int();
        init.valueF = args.Int();
    }
    if (takesValues) init.baseValue = args.Int();
    PushNewObject(runner, std::make_unique<OptionObject>(cls, init));
}

void CreateGrabber(ScriptObject* receiver) {
    CreatePlainItem(receiver, kItemGrabber, true, true);
}

void CreateCargo(ScriptObject* receiver) {
    CreatePlainItem(receiver, kItemCargo, false, true);
}

void CreateQuestItem(ScriptObject* receiver) {
    CreatePlainItem(receiver, kItemQuest, false, false);
}

void CreateHull(ScriptObject* receiver) {
    MethodRunner& runner = RunnerOf(receiver);
    NativeArgs args(runner);
    ZEMAClass* cls = args.Class("class");
    // Pops the ship the hull refers to, which may be null, before its picture and base value.
    ScriptObject* ship = args.ObjectOrNull(0, "hull ship");
    const uint32_t picture = args.Word();
    const int32_t baseValue = args.Int();
    PushNewObject(runner, std::make_unique<HullObject>(cls, ship, picture, baseValue));
}

// Name and description are the referenced ship's; a hull without one (or whose ship is gone)
// answers as any object.
template <uint32_t Number>
void ForwardToHullShip(ScriptObject* receiver) {
    HullObject& hull = HullObject::Of(receiver);
    // The ship's method of the same number answers in the hull's place; nothing is pushed here for
    // it.
    if (ScriptObject* ship = hull.HullShip()) {
        RunnerOf(ship).CallVirtual(ship, Number);
        return;
    }
    NativeArgs(receiver).Stack().Push(DefaultItemText(Number));
}

void CreateAmmo(ScriptObject* receiver) {
    MethodRunner& runner = RunnerOf(receiver);
    NativeArgs args(runner);
    ZEMAClass* cls = args.Class("class");
    // The pop order differs from the field order: kind B comes before kind A, and the armour table
    // before the damage table.
    AmmoObject::Init init;
    init.picture = args.Word();
    init.shots = args.Int();
    init.kindB = args.Int();
    init.kindA = args.Int();
    init.baseValue = args.Int();
    init.shotSpeed = args.Int();
    init.shotValue = args.Int();
    init.armourTable = args.Word();
    init.damageTable = args.Word();
    init.valueH = args.Int();
    PushNewObject(runner, std::make_unique<AmmoObject>(cls, init));
}

void PushAmmoValue(ScriptObject* receiver) {
    AmmoObject& ammo = AmmoObject::Of(receiver);
    // Example: base value 250 with 40 shots left pushes 100.
    NativeArgs(receiver).Stack().Push(Word(ScaledValue(ammo.BaseValue(), ammo.ShotsLeft())));
}

// Virtual method 17, the firing weapon on the stack.
void FireAmmo(ScriptObject* receiver) {
    AmmoObject& ammo = AmmoObject::Of(receiver);
    NativeArgs args(receiver);
    // Pops the firing weapon; it must be an option, because FireItemShot reads its position and
    // direction.
    ScriptObject* weaponObject = args.Object(0, "firing weapon");
    auto* weapon = dynamic_cast<OptionObject*>(weaponObject);
    if (weapon == nullptr) ThrowFatal("Ammunition fired by something that is no weapon");
    ShotValues shot;
    // The shot takes its picture from value H, and its tables point at the ammunition's own copies
    // of the damage and armour tables, not at the tables given at creation.
    shot.picture = static_cast<uint32_t>(ammo.ValueH());
    shot.energy = ammo.ShotValue();
    shot.speed = ammo.ShotSpeed();
    shot.damageTable = ammo.OwnAddress(kAmmoDamage);
    shot.armourTable = ammo.OwnAddress(kAmmoArmour);
    FireItemShot(*weapon, shot);
}

// Virtual method 18, the weapon on the stack: fires while shots are left and takes one.
void TriggerAmmo(ScriptObject* receiver) {
    AmmoObject& ammo = AmmoObject::Of(receiver);
    MethodRunner& runner = RunnerOf(receiver);
    // With no shots left, the weapon argument is popped here, since the fire method that would pop
    // it is not called.
    if (ammo.ShotsLeft() <= 0) {
        runner.DataStack().Pop();
        return;
    }
    // The fire virtual takes the weapon that is still on the stack.
    runner.CallVirtual(receiver, kAmmoFireVirtual);
    // The fire method may have run script code that emptied, replaced or deleted the ammunition.
    if (ammo.Alive() && ammo.ShotsLeft() > 0) ammo.SetShotsLeft(ammo.ShotsLeft() - 1);
}

void MergeNative(ScriptObject* receiver) {
    AmmoObject& ammo = AmmoObject::Of(receiver);
    NativeArgs args(receiver);
    // A popped 0, or an object that is not an option, gives null, which TryMerge refuses.
    auto* other = dynamic_cast<OptionObject*>(args.ObjectOrNull(0, "item to merge"));
    const bool merged = Option::TryMerge(ammo, other);
    // Pushes -1 (all bits set) after a merge and 0 otherwise.
    args.Stack().Push(merged ? Word(-1) : 0);
}

bool SameClassName(const ScriptObject& a, const ScriptObject& b) {
    // Classes are matched by name, not by identity, and a missing class never matches.
    return a.Class() != nullptr && b.Class() != nullptr && a.Class()->ClassName() == b.Class()->ClassName();
}

uint32_t SizeOfTable() {
    // Byte size of one protection table, passed so that ScriptPointer covers every word read from
    // it.
    return kProtectionKinds * sizeof(uint32_t);
}

void CopyTable(OptionObject& item, uint32_t field, uint32_t table) {
    // Address 0 means no table, and the fields are not written.
    if (table == 0) return;
    const uint32_t* values = ScriptPointer<uint32_t>(table, SizeOfTable());
    // Copies kProtectionKinds words into consecutive own fields, starting at field.
    for (uint32_t k = 0; k < kProtectionKinds; ++k) item.Own(field + k) = values[k];
}

// Fields a kind adds to Option's.
constexpr uint32_t KindFields(uint32_t kindFieldCount) {
    // Kinds pass this as OptionObject's extra field count, which the constructor adds to Option's
    // own fields.
    return kindFieldCount - kOptionFieldCount;
}

OptionInit KindInit(uint32_t picture, int32_t kind, int32_t consumption, int32_t valueF, int32_t baseValue) {
    // Position, speed and value D keep OptionInit's defaults; the alternate picture copies the
    // picture.
    OptionInit init;
    init.picture = picture;
    init.altPicture = picture;
    init.itemKind = kind;
    init.consumption = consumption;
    init.valueF = valueF;
    init.baseValue = baseValue;
    return init;
}

}  // namespace

// --- objects ---

OptionObject::OptionObject(ZEMAClass* cls, const OptionInit& init, uint32_t extraFields)
    : VisualObject(cls, init.picture != 0 ? init.picture : init.altPicture, init.x, init.y, init.speedX,
                   init.speedY, uint32_t{kOptionFieldCount} - kVisualFieldCount + extraFields) {
    // A picture of 0 falls back to the alternate picture. Value G and efficiency always start at
    // their defaults, whatever init holds.
    SetInt(kOptionBaseValue, init.baseValue);
    SetInt(kOptionConsumption, init.consumption);
    SetInt(kOptionValueD, init.valueD);
    SetInt(kOptionItemKind, init.itemKind);
    SetInt(kOptionValueF, init.valueF);
    SetInt(kOptionValueG, kDefaultValueG);
    SetInt(kOptionEfficiency, kFullEfficiency);
    // The alternate picture is stored as a raw unsigned word, not through SetInt.
    Own(kOptionAltPicture) = init.altPicture;
}

SlotObject* OptionObject::Slot() const {
    return slot_.As<SlotObject>();
}

SlotObject* OptionObject::SetSlot(SlotObject* slot) {
    // Returns the slot the item leaves. The ship is taken from the new slot; both are kept as weak
    // references and mirrored as addresses in kOptionSlot and kOptionShip, and a null slot clears
    // all four.
    SlotObject* previous = Slot();
    ScriptObject* ship = slot != nullptr ? slot->Ship() : nullptr;
    slot_ = WeakObject(slot);
    ship_ = WeakObject(ship);
    Own(kOptionSlot) = slot != nullptr ? slot->Address() : 0;
    Own(kOptionShip) = ship != nullptr ? ship->Address() : 0;
    return previous;
}

int32_t OptionObject::Amount() const {
    // Any efficiency other than full is reported as it is; full efficiency reports -1.
    return Efficiency() != kFullEfficiency ? Efficiency() : -1;
}

OptionObject& OptionObject::Of(ScriptObject* receiver) {
    return ReceiverOf<OptionObject>(receiver, "Option object expected");
}

OptionObject* OptionObject::FromAddress(uint32_t address) {
    return WeakObject::AtAddress(address).As<OptionObject>();
}

AkbObject::AkbObject(ZEMAClass* cls, uint32_t picture, int32_t capacity, int32_t valueF, int32_t baseValue)
    : OptionObject(cls, KindInit(picture, kItemAkb, 0, valueF, baseValue), KindFields(kAkbFieldCount)) {
    // The charge starts equal to the capacity, and consumption is 0.
    SetInt(kAkbCapacity, capacity);
    SetInt(kAkbCharge, capacity);
}

AkbObject& AkbObject::Of(ScriptObject* receiver) {
    return ReceiverOf<AkbObject>(receiver, "Akb object expected");
}

EngineObject::EngineObject(ZEMAClass* cls, uint32_t picture, int32_t thrust, int32_t consumption,
                           int32_t valueF, int32_t baseValue)
    : OptionObject(cls, KindInit(picture, kItemEngine, consumption, valueF, baseValue),
                   KindFields(kEngineFieldCount)) {
    SetInt(kEngineThrust, thrust);
}

EngineObject& EngineObject::Of(ScriptObject* receiver) {
    return ReceiverOf<EngineObject>(receiver, "Engine object expected");
}

ShieldObject::ShieldObject(ZEMAClass* cls, uint32_t picture, uint32_t protection, int32_t consumption,
                           int32_t valueF, int32_t baseValue)
    : OptionObject(cls, KindInit(picture, kItemShield, consumption, valueF, baseValue),
                   KindFields(kShieldFieldCount)) {
    // Protection is the script address of a table; 0 leaves the protection fields unwritten.
    CopyTable(*this, kShieldProtection, protection);
}

int32_t ShieldObject::Protection(uint32_t kind) const {
    // A kind outside the table reads as 0 protection.
    return kind < kProtectionKinds ? Int(kShieldProtection + kind) : 0;
}

ShieldObject& ShieldObject::Of(ScriptObject* receiver) {
    return ReceiverOf<ShieldObject>(receiver, "Shield object expected");
}

HullObject::HullObject(ZEMAClass* cls, ScriptObject* ship, uint32_t picture, int32_t baseValue)
    : OptionObject(cls, KindInit(picture, kItemHull, 0, ship != nullptr ? ShipValueB(ship) : 0, baseValue),
                   KindFields(kHullFieldCount)),
      hullShip_(ship) {
    // Value F holds the ship's value B at creation, or 0 without a ship; the ship's address is
    // also kept in kHullShip for scripts.
    Own(kHullShip) = ship != nullptr ? ship->Address() : 0;
}

HullObject& HullObject::Of(ScriptObject* receiver) {
    return ReceiverOf<HullObject>(receiver, "Hull object expected");
}

AmmoObject::AmmoObject(ZEMAClass* cls, const Init& init)
    : OptionObject(cls, KindInit(init.picture, kItemAmmo, 0, 0, init.baseValue),
                   KindFields(kAmmoFieldCount)) {
    // Ammunition has no consumption or value F; the tables are copied, so later changes to the
    // script tables do not reach it.
    SetInt(kAmmoKindA, init.kindA);
    SetInt(kAmmoKindB, init.kindB);
    SetInt(kAmmoShots, init.shots);
    SetInt(kAmmoValueH, init.valueH);
    CopyTable(*this, kAmmoDamage, init.damageTable);
    CopyTable(*this, kAmmoArmour, init.armourTable);
    SetInt(kAmmoShotValue, init.shotValue);
    SetInt(kAmmoShotSpeed, init.shotSpeed);
}

// An empty one leaves the supply's table (object 32) as every object leaves the managers that hold
// it when it is destroyed (DestroyObject), so nothing is left to do here.
AmmoObject::~AmmoObject() = default;

AmmoObject& AmmoObject::Of(ScriptObject* receiver) {
    return ReceiverOf<AmmoObject>(receiver, "Ammo object expected");
}

// --- shared operations ---

bool Option::TryMerge(OptionObject& into, OptionObject* other) {
    // Merges only ammunition into ammunition: two different objects with equal kinds A and B and
    // the same class name, where the offered one is alive and not kept by the engine.
    auto* receiving = dynamic_cast<AmmoObject*>(&into);
    auto* offered = dynamic_cast<AmmoObject*>(other);
    if (receiving == nullptr || offered == nullptr || offered == receiving) return false;
    if (receiving->KindA() != offered->KindA() || receiving->KindB() != offered->KindB()) return false;
    if (!SameClassName(*receiving, *offered)) return false;
    if (!offered->Alive() || offered->KeptByEngine()) return false;
    // The offered item leaves any slot first, so no slot keeps its script value. Leaving switches it
    // off, which runs script code: an item that went meanwhile merges nowhere. Any other owner (a
    // weapon, a hand, a pilot, a bonus, a supply queue) lets go of it as it is destroyed.
    if (SlotObject* slot = offered->Slot()) {
        // Either position of the slot may hold the item, so both are checked.
        if (slot->First() == offered) slot->SetObject(nullptr);
        if (slot->Second() == offered) slot->SetObjectB(nullptr);
    }
    if (!offered->Alive() || !receiving->Alive()) return false;
    // The shots add up saturated: 2147483000 plus 1000 gives 2147483647.
    receiving->SetShotsLeft(SaturateInt32(int64_t{receiving->ShotsLeft()} + offered->ShotsLeft()));
    // The offered item is destroyed only after its shots have been added to the receiving one.
    DestroyObject(offered);
    return true;
}

ScriptObject* FireItemShot(OptionObject& weapon, const ShotValues& shot) {
    Processor& processor = Actor::ProcessorOf(&weapon);
    const int32_t x = weapon.Int(kVisualX);
    const int32_t y = weapon.Int(kVisualY);
    // Speed is the weapon's direction times the shot speed, saturated: direction (0, -100) at
    // speed 3 gives (0, -300).
    const int32_t speedX = SaturateInt32(int64_t{weapon.Int(kVisualDirX)} * shot.speed);
    const int32_t speedY = SaturateInt32(int64_t{weapon.Int(kVisualDirY)} * shot.speed);
    DStack<uint32_t>& stack = processor.DataStack();
    // Pushed so that the create method pops them in the actor's order.
    stack.Push(shot.armourTable);
    stack.Push(shot.damageTable);
    stack.Push(Word(speedY));
    stack.Push(Word(speedX));
    stack.Push(Word(y));
    stack.Push(Word(x));
    stack.Push(Word(shot.energy));
    stack.Push(shot.picture);
    // Makes a Shot by class name from the eight values pushed above; its create pops the picture
    // first and the armour table last.
    ScriptObject* made = processor.NewObjectByName(String("Shot"));
    if (made == nullptr) ThrowFatal("Class \"Shot\" made no shot");
    // Placed with the shots manager before the weapon's method runs, so the shot already has an
    // owner when script code runs.
    AddToShotsManager(processor, made);
    // The prepare virtual receives the new shot's address as its argument.
    stack.Push(made->Address());
    processor.CallVirtual(&weapon, kPrepareShotVirtual);
    // The weapon's method may have deleted the shot, and then the caller gets null.
    return made->Alive() ? made : nullptr;
}

void SetCallingWindowLookup(CallingWindowLookup lookup) {
    callingWindowLookup = lookup;
}

CallingWindowLookup InstalledCallingWindowLookup() {
    return callingWindowLookup;
}

DialogWindow& CallingWindow(uint32_t value) {
    // A missing lookup and a lookup that finds nothing are both fatal.
    DialogWindow* window = callingWindowLookup != nullptr ? callingWindowLookup(value) : nullptr;
    if (window == nullptr) ThrowFatal("No window to open the item's settings over");
    return *window;
}

std::unique_ptr<DialogWindow> NewItemWindow(Processor& processor, DialogWindow& caller, int32_t width,
                                            int32_t height, uint32_t buttons) {
    // The window shares the caller's display and default cursor and is parented to the caller; the
    // caller owns the result.
    auto window = std::make_unique<DialogWindow>(&processor, caller.GetDisplay(), caller.DefaultCursor());
    window->SetParent(&caller);
    window->BuildFrame(width, height, buttons);
    return window;
}

int32_t RunItemWindow(DialogWindow& window, DialogWindow& caller) {
    InputDevice* input = caller.Input();
    // Runs on the caller's input device, fatal if it has none, and returns what Run returns.
    if (input == nullptr) ThrowFatal("No input device to run the item's settings with");
    return window.Run(*input);
}

// --- binding ---

void Option::Bind(ZEMAClass& target, const NativeClassRow& row) {
    // Virtual methods of every option: the ship query, the constant 0 at 13, the settings window,
    // the switch and the value, which is the base value.
    target.SetVirtualMethod(AskShip, kItemShipQueryVirtual);
    target.SetVirtualMethod(PushZero, 13);
    target.SetVirtualMethod(OpenSettings, kItemSettingsVirtual);
    target.SetVirtualMethod(IgnoreSwitch, kItemSwitchVirtual);
    target.SetVirtualMethod(PushFieldValue<OptionObject, kOptionBaseValue>, kItemValueVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateOption, 0);
    target.SetMethod(PushFieldAddress<OptionObject, kOptionConsumption>, 16);
    target.SetMethod(PushShip, 17);
    // One field address per listed field, numbered on from 18 in list order, so the kinds' own
    // methods start at 26.
    BindFieldAddresses<OptionObject, 18, kOptionValueD, kOptionItemKind, kOptionAltPicture, kOptionBaseValue,
                       kOptionValueF, kOptionEfficiency, kOptionSlot, kOptionValueG>(target);
}

void Akb::Bind(ZEMAClass& target, const NativeClassRow& row) {
    // The charge is the state that is saved and restored; the item's value is its base value.
    target.SetVirtualMethod(SaveField<AkbObject, kAkbCharge>, kSaveStateVirtual);
    target.SetVirtualMethod(PopFieldValue<AkbObject, kAkbCharge>, kRestoreStateVirtual);
    target.SetVirtualMethod(PushFieldValue<OptionObject, kOptionBaseValue>, kItemValueVirtual);
    BindNativeBase(row, target);
    // Create pops class, picture, capacity, value F and base value, matching AkbObject's
    // constructor.
    target.SetMethod(CreateNative<AkbObject, "class", uint32_t, int32_t, int32_t, int32_t>, 0);
    target.SetMethod(PushFieldValue<AkbObject, kAkbCharge>, 26);
    // Method 26 reads the charge, 27 sets it against a threshold and 28 reads the capacity.
    target.SetMethod(UpdateCharge, 27);
    target.SetMethod(PushFieldValue<AkbObject, kAkbCapacity>, 28);
}

void Engine::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    // Create pops class, picture, thrust, consumption, value F and base value.
    target.SetMethod(CreateNative<EngineObject, "class", uint32_t, int32_t, int32_t, int32_t, int32_t>, 0);
    target.SetMethod(PushFieldValue<EngineObject, kEngineThrust>, 26);
}

void Shield::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    target.SetMethod(CreateNative<ShieldObject, "class", uint32_t, uint32_t, int32_t, int32_t, int32_t>, 0);
    // Method 26 pushes the address of the first protection field; the other protection fields
    // follow it.
    target.SetMethod(PushFieldAddress<ShieldObject, kShieldProtection>, 26);
}

void Hull::Bind(ZEMAClass& target, const NativeClassRow& row) {
    // Name and description go to the hull's ship when it has one.
    target.SetVirtualMethod(ForwardToHullShip<kNameVirtual>, kNameVirtual);
    target.SetVirtualMethod(ForwardToHullShip<kDescriptionVirtual>, kDescriptionVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateHull, 0);
}

void Cargo::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    target.SetMethod(CreateCargo, 0);
}

void Grabber::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    target.SetMethod(CreateGrabber, 0);
}

void QuestItem::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    target.SetMethod(CreateQuestItem, 0);
}

void Ammo::Bind(ZEMAClass& target, const NativeClassRow& row) {
    // Shots left are the saved state, and the item's value scales with them.
    target.SetVirtualMethod(SaveField<AmmoObject, kAmmoShots>, kSaveStateVirtual);
    target.SetVirtualMethod(PopFieldValue<AmmoObject, kAmmoShots>, kRestoreStateVirtual);
    target.SetVirtualMethod(PushAmmoValue, kItemValueVirtual);
    target.SetVirtualMethod(FireAmmo, kAmmoFireVirtual);
    // Trigger calls fire through the virtual table, so an overriding fire method is the one that
    // runs, and it still costs a shot.
    target.SetVirtualMethod(TriggerAmmo, kAmmoTriggerVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateAmmo, 0);
    // Methods 26 to 28 give kinds A and B and the shots, 29 merges, and 30 onward give the tables
    // and the shot values.
    BindFieldAddresses<AmmoObject, 26, kAmmoKindA, kAmmoKindB, kAmmoShots>(target);
    target.SetMethod(MergeNative, 29);
    BindFieldAddresses<AmmoObject, 30, kAmmoDamage, kAmmoValueH, kAmmoArmour, kAmmoShotValue, kAmmoShotSpeed>(
        target);
}
