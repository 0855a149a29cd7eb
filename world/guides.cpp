/*
 * Drives the three guide kinds, option items of kind kItemGuide that scripts create and step. A
 * circling guide adds its turn rate to its heading on each step. A self-guided one turns toward
 * the nearest actor of list 5 by at most its turn rate. An angle guide rides with its holding ship
 * and scatters the shots it is applied to by a random angle within its spread. Headings are in
 * hundredths of a degree (a full turn is 36000), and each new heading is rewritten into the Visual
 * direction fields. Each kind's Bind registers its step, saved state, settings panel and create
 * method on its script class.
 */
#include "world/guides.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/exceptions.h"
#include "foundation/random.h"
#include "foundation/saturating.h"
#include "script/field_natives.h"
#include "script/math_procs.h"
#include "script/method_runner.h"
#include "script/native_args.h"
#include "script/native_binder.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "script/receiver_of.h"
#include "script/zema_class.h"
#include "ui/slider.h"
#include "world/actor.h"
#include "world/settings_panel.h"

namespace {

// Number of the object list that NearestActor searches for targets.
constexpr uint32_t kFlightActorsId = 5;
// One full turn in heading units; half of it, 18000, bounds the shortest turn in StepSelfGuided.
constexpr int64_t kFullTurn = 36000;

// Every guide starts as an option with speed (0, -100) and its alternate picture equal to its
// picture, with the other OptionInit members at their defaults.
OptionInit GuideInit(uint32_t picture, int32_t consumption, int32_t valueF, int32_t baseValue) {
    return OptionInit{.picture = picture,
                      .speedX = 0,
                      .speedY = -100,
                      .consumption = consumption,
                      .itemKind = kItemGuide,
                      .altPicture = picture,
                      .valueF = valueF,
                      .baseValue = baseValue};
}

// Fields that scripts write are read as any 32-bit value: the sums are worked in 64 bits and
// brought back into one turn.
int32_t WrapHeading(int64_t heading) {
    // C++ % keeps the sign of the dividend, so 36150 becomes 150 while -150 stays -150: results
    // lie strictly between -36000 and 36000.
    return static_cast<int32_t>(heading % kFullTurn);
}

// Y is negated, so heading 9000 gives the direction (CosX100(9000), -SinX100(9000)).
void SetVelocityFromHeading(GuideObject& guide) {
    const int32_t heading = guide.Heading();
    guide.SetInt(kVisualDirX, CosX100(heading));
    guide.SetInt(kVisualDirY, -SinX100(heading));
}

// Division truncates toward zero: 1250 gives 12 and -1250 gives -12, so the panels show whole
// units and drop the remainder.
int32_t Truncate100(int32_t value) {
    return value / 100;
}

}  // namespace

// The guide's own fields follow Option's; field B takes the creation setting, which is 0 for a
// plain Guide.
GuideObject::GuideObject(ZEMAClass* cls, uint32_t picture, int32_t consumption, int32_t valueF,
                         int32_t baseValue, int32_t setting)
    : OptionObject(cls, GuideInit(picture, consumption, valueF, baseValue),
                   uint32_t{kGuideFieldCount} - kOptionFieldCount) {
    SetInt(kGuideB, setting);
}

ActorObject* GuideObject::Target() const {
    return target_.As<ActorObject>();
}

GuideObject& GuideObject::Of(ScriptObject* receiver) {
    return ReceiverOf<GuideObject>(receiver, "Guide object expected");
}

// Pushes the shot's address, or 0 for none, as the one argument the apply virtual pops: IgnoreInt
// discards it and AngleApply reads it as a shot or null.
void Guide::CallApply(ScriptObject* guide, ScriptObject* shot) {
    MethodRunner& runner = RunnerOf(guide);
    runner.DataStack().Push(shot != nullptr ? shot->Address() : 0);
    runner.CallVirtual(guide, kGuideApplyVirtual);
}

void Guide::StepCircle(GuideObject& guide) {
    // Example: heading 35900 with turn rate 200 gives 36100, wrapped to 100; the 64-bit sum keeps
    // two large script values from overflowing.
    guide.SetInt(kGuideA, WrapHeading(int64_t{guide.Heading()} + guide.TurnRate()));
    SetVelocityFromHeading(guide);
}

ScriptObject* Guide::NearestActor(GuideObject& guide) {
    auto* actors = Actor::ProcessorOf(&guide).Objects().ListAt(kFlightActorsId);
    // When that list does not exist yet, there is no target.
    if (actors == nullptr) return nullptr;
    return FindNearestActor(actors->ObjectList(), guide.Int(kVisualX), guide.Int(kVisualY));
}

void Guide::StepSelfGuided(GuideObject& guide) {
    const ActorObject* target = guide.Target();
    // A removed actor counts as no target. An unlocked guide, or one without a target, picks the
    // nearest actor again on every step.
    if (target != nullptr && target->ActorRemoved() != 0) target = nullptr;
    if (target == nullptr || !guide.Locked()) {
        guide.SetTarget(NearestActor(guide));
        target = guide.Target();
    }
    // With nothing to chase, the guide forgets its target and keeps its current direction.
    if (target == nullptr) {
        guide.SetTarget(nullptr);
        return;
    }
    // The coordinate differences are worked in 64 bits and saturated to 32, so coordinates far
    // apart cannot overflow.
    const int64_t angle = VectorAngleX100(SaturateInt32(int64_t{target->X()} - guide.Int(kVisualX)),
                                          SaturateInt32(int64_t{target->Y()} - guide.Int(kVisualY)));
    // Brings the difference into -18000..18000 so the guide turns the short way: heading 35000
    // toward angle 1000 gives -34000, then +2000.
    int64_t d = (angle - guide.Heading()) % kFullTurn;
    if (d >= 18001) d -= kFullTurn;
    if (d < -18000) d += kFullTurn;
    // The magnitude of the rate limits the turn either way, so a negative rate steers like its
    // positive. Example: rate 500 and difference 2000 give a turn of 500, heading 35500.
    const int64_t rate = std::abs(int64_t{guide.TurnRate()});
    d = std::clamp(d, -rate, rate);
    // Already on course: the direction fields are left as they are.
    if (d == 0) return;
    guide.SetInt(kGuideA, WrapHeading(guide.Heading() + d));
    SetVelocityFromHeading(guide);
}

void Guide::Scatter(const GuideObject& guide, ActorObject& shot) {
    // The shot keeps its speed magnitude; only its angle changes.
    const int64_t speed = IntHypot(shot.SpeedX(), shot.SpeedY());
    const int64_t spread = guide.Spread();
    // The offset is r*2*spread/32767 - spread. For example, r = 0 gives -spread, r = 32767 gives
    // +spread, and spread 1000 with r = 16383 gives 999 - 1000 = -1.
    const int64_t r = EngineRand();
    const int32_t angle =
        WrapHeading((r * spread * 2) / 32767 - spread + VectorAngleX100(shot.SpeedX(), shot.SpeedY()));
    // Y is negated as in SetVelocityFromHeading; both components are rebuilt from the same speed
    // and angle, so the order of the two writes does not matter.
    shot.SetInt(kActorSpeedY, static_cast<int32_t>(-(SinX100(angle) * speed) / 100));
    shot.SetInt(kActorSpeedX, static_cast<int32_t>((CosX100(angle) * speed) / 100));
}

namespace {

// Apply virtual of a plain Guide: pops the shot pushed by CallApply and does nothing with it.
void IgnoreInt(ScriptObject* receiver) {
    NativeArgs(receiver).Int();
}

// Pops the guide's class and values, makes it and pushes it. The kinds (Finish given) pop a sixth
// value, the turn rate or the spread, and finish the guide with it.
template <void (*Finish)(GuideObject&, int32_t) = nullptr>
void CreateGuide(ScriptObject* receiver) {
    // Values are popped in this order: class, picture, consumption, value F, base value, and then
    // the setting, but only for a kind.
    NativeArgs args(receiver);
    ZEMAClass* cls = args.Class("Guide");
    const uint32_t picture = args.Word();
    const int32_t consumption = args.Int();
    const int32_t valueF = args.Int();
    const int32_t baseValue = args.Int();
    // The same setting goes to field B in the constructor and to the kind's own field in Finish.
    const int32_t setting = Finish != nullptr ? args.Int() : 0;
    auto guide = std::make_unique<GuideObject>(cls, picture, consumption, valueF, baseValue, setting);
    if constexpr (Finish != nullptr) Finish(*guide, setting);
    PushNewObject(RunnerOf(receiver), std::move(guide));
}

void FinishCircle(GuideObject& guide, int32_t rate) {
    guide.SetInt(kGuideC, rate);
}

void FinishAngle(GuideObject& guide, int32_t spread) {
    guide.SetInt(kGuideA, spread);
}

void FinishSelfGuided(GuideObject&, int32_t) {}

// Saved state: one word, then the count.
void CircleStep(ScriptObject* receiver) {
    // Pops and discards the step virtual's one argument before stepping.
    NativeArgs(receiver).Int();
    Guide::StepCircle(GuideObject::Of(receiver));
}

void SelfGuidedStep(ScriptObject* receiver) {
    NativeArgs(receiver).Int();
    Guide::StepSelfGuided(GuideObject::Of(receiver));
}

// Follows the ship that holds it: its velocity becomes the ship's, then the Visual step moves it.
void AngleStep(ScriptObject* receiver) {
    NativeArgs(receiver).Int();
    GuideObject& guide = GuideObject::Of(receiver);
    // A holder that is not an actor leaves the last direction in place.
    if (const auto* holder = dynamic_cast<const ActorObject*>(guide.Ship())) {
        guide.SetInt(kVisualDirX, holder->SpeedX());
        guide.SetInt(kVisualDirY, holder->SpeedY());
    }
    // Adding as unsigned makes an overflowing sum wrap modulo 2^32 rather than overflow a signed
    // value.
    guide.SetInt(kVisualX, static_cast<int32_t>(static_cast<uint32_t>(guide.Int(kVisualX)) +
                                                static_cast<uint32_t>(guide.Int(kVisualDirX))));
    guide.SetInt(kVisualY, static_cast<int32_t>(static_cast<uint32_t>(guide.Int(kVisualY)) +
                                                static_cast<uint32_t>(guide.Int(kVisualDirY))));
    guide.Step();
}

void AngleApply(ScriptObject* receiver) {
    NativeArgs args(receiver);
    // Pops the apply argument; a null shot, or one that is not an actor, is left untouched.
    auto* shot = dynamic_cast<ActorObject*>(args.ObjectOrNull(0, "shot"));
    if (shot != nullptr) Guide::Scatter(GuideObject::Of(receiver), *shot);
}

void ReleaseTarget(ScriptObject* receiver) {
    NativeArgs args(receiver);
    // Only an argument of 0 lets go of the target; any other value keeps it.
    if (args.Int() == 0) GuideObject::Of(receiver).SetTarget(nullptr);
}

void AcquireTarget(ScriptObject* receiver) {
    NativeArgs args(receiver);
    GuideObject& guide = GuideObject::Of(receiver);
    // Sets the nearest actor of list 5, or null when there is none.
    guide.SetTarget(Guide::NearestActor(guide));
}

// Opens a kind's settings panel over the window that asked (its number on the stack) and sets field
// to what the panel answers, while the guide still lives: a script may delete it meanwhile.
void RunGuidePanel(ScriptObject* receiver, uint32_t field,
                   const std::function<std::optional<int32_t>(DialogWindow&, const GuideObject&)>& panel) {
    NativeArgs args(receiver);
    DialogWindow& caller = CallingWindow(args.Word());
    GuideObject& guide = GuideObject::Of(receiver);
    // Taken before the panel runs, so that its Get afterwards shows whether the guide was deleted;
    // the guide is written only when it was not.
    const WeakObject self(&guide);
    const std::optional<int32_t> value = panel(caller, guide);
    if (value && self.Get() != nullptr) guide.SetInt(field, *value);
}

// A slider's answer in hundredths.
std::optional<int32_t> Hundredths(const std::optional<int32_t>& value) {
    // Scales the slider's whole units back to field units: 7 becomes 700, and no answer stays no
    // answer.
    return value ? std::optional<int32_t>(*value * 100) : std::nullopt;
}

void CirclePanel(ScriptObject* receiver) {
    RunGuidePanel(receiver, kGuideB, [](DialogWindow& caller, const GuideObject& guide) {
        // The slider runs from -C/100 to C/100, C being the rate set at creation, and starts at
        // the current rate. For example, C 1250 gives -12..12, and an answer of 7 writes 700 to
        // field B.
        const int32_t r0 = guide.Int(kGuideC);
        return Hundredths(RunSliderPanel(caller, {kCircleGuideCaption, -Truncate100(r0), Truncate100(r0),
                                                  kSliderSnap, Truncate100(guide.TurnRate())}));
    });
}

void AnglePanel(ScriptObject* receiver) {
    RunGuidePanel(receiver, kGuideA, [](DialogWindow& caller, const GuideObject& guide) {
        // The range runs from 0 to B/100, B being the spread set at creation, and starts at the
        // current spread; the answer times 100 goes to field A.
        return Hundredths(RunSliderPanel(caller, {kAngleGuideCaption, 0, Truncate100(guide.Int(kGuideB)), 0,
                                                  Truncate100(guide.Spread())}));
    });
}

void SelfGuidedPanel(ScriptObject* receiver) {
    RunGuidePanel(receiver, kGuideC,
                  [](DialogWindow& caller, const GuideObject& guide) -> std::optional<int32_t> {
                      // Starts checked when the guide is locked; a checked answer writes 1 to
                      // field C, an unchecked one writes 0, and no answer leaves the field as it
                      // was.
                      const std::optional<bool> checked =
                          RunCheckPanel(caller, kSelfGuidedGuideCaption, guide.Locked());
                      if (!checked) return std::nullopt;
                      return *checked ? 1 : 0;
                  });
}

// A kind's own virtual methods: its step, its state (the field it keeps) saved and restored, and
// its settings panel.
template <uint32_t kField>
void BindOwnMethods(ZEMAClass& target, NativeHandler step, NativeHandler panel) {
    // kField is B for circling guides, A for angle guides and C for self-guided ones: the field
    // each kind's panel writes.
    target.SetVirtualMethod(step, kStepVirtual);
    target.SetVirtualMethod(SaveField<GuideObject, kField>, kSaveStateVirtual);
    target.SetVirtualMethod(PopFieldValue<GuideObject, kField>, kRestoreStateVirtual);
    target.SetVirtualMethod(panel, kItemSettingsVirtual);
}

// What the three kinds share after their own virtual methods: the Guide binding (the default of
// 17, Option's binding, the plain create) and the references to A and B.
void BindKind(ZEMAClass& target, const NativeClassRow& row, NativeHandler create) {
    BindNativeBase(row, target);
    target.SetMethod(create, 0);
    target.SetMethod(PushFieldAddress<GuideObject, kGuideB>, 26);
    target.SetMethod(PushFieldAddress<GuideObject, kGuideA>, 27);
}

}  // namespace

void Guide::Bind(ZEMAClass& target, const NativeClassRow& row) {
    // A plain Guide's apply discards its argument, and its create takes no sixth value, so its
    // field B stays 0.
    target.SetVirtualMethod(IgnoreInt, kGuideApplyVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateGuide<>, 0);
}

void CircleGuide::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindOwnMethods<kGuideB>(target, CircleStep, CirclePanel);
    BindKind(target, row, CreateGuide<FinishCircle>);
}

void AngleGuide::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindOwnMethods<kGuideA>(target, AngleStep, AnglePanel);
    // Replaces the apply method, so applying this guide scatters the shot.
    target.SetVirtualMethod(AngleApply, kGuideApplyVirtual);
    BindKind(target, row, CreateGuide<FinishAngle>);
}

void SelfGuidedGuide::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindOwnMethods<kGuideC>(target, SelfGuidedStep, SelfGuidedPanel);
    // The release virtual pops one value; AcquireTarget, at method 28, targets the nearest actor
    // on demand.
    target.SetVirtualMethod(ReleaseTarget, kGuideReleaseVirtual);
    BindKind(target, row, CreateGuide<FinishSelfGuided>);
    target.SetMethod(AcquireTarget, 28);
}
