/*
 * Runs the zoomed star-system dialog as a native script class: Bind installs the event, step and
 * question handlers, BuildControls lays out the galaxy and stay buttons, the game clock and four
 * date-step buttons, and OnEvent turns clicks into a window result, a new date step or a trip. The
 * planet the player stands on is whatever the window under kStarSystemViewId holds as selected;
 * null there means the player is not yet in this system. A trip goes through TravelToPlanet, which
 * checks fuel, lets the scripts refuse, autosaves, advances the date and drains each ship's energy
 * sources. DrawWindowControls draws the fuel reach around that planet before the controls.
 */
#include "campaign/star_system_window.h"

#include <algorithm>
#include <cmath>

#include "campaign/autosave.h"
#include "campaign/date_steps.h"
#include "campaign/game_manager.h"
#include "campaign/planet.h"
#include "foundation/exceptions.h"
#include "foundation/saturating.h"
#include "foundation/script_memory.h"
#include "foundation/word.h"
#include "graphics/display.h"
#include "graphics/screen_buffer.h"
#include "graphics/screen_surface.h"
#include "script/create_native.h"
#include "script/native_args.h"
#include "script/native_binder.h"
#include "script/object_manager.h"
#include "script/object_walk.h"
#include "script/processor.h"
#include "script/receiver_of.h"
#include "script/zema_class.h"
#include "shell/game_ids.h"
#include "ui/dialog_window.h"
#include "ui/gtime.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/text_controls.h"
#include "ui/ui_objects.h"
#include "ui/visual.h"
#include "ui/window_services.h"
#include "world/option.h"
#include "world/player.h"
#include "world/running_processor.h"
#include "world/ship.h"
#include "world/slot.h"

namespace {

// Ids of the window's own controls; the date-step buttons carry the numbers of their texts.
constexpr int32_t kGalaxyButtonId = 10;
constexpr int32_t kStayButtonId = 22;
// The step buttons take ids 490 to 493; the button for date step code c has id 490 - kStepMinute +
// c, so code kStepMinute is the first button.
constexpr int32_t kFirstStepButtonId = 490;
constexpr int32_t kStepButtonCount = 4;
constexpr uint32_t kGalaxyButtonText = 190;
constexpr uint32_t kStayButtonText = 119;
constexpr int32_t kMargin = 10;
constexpr int32_t kFirstStepButtonX = 120;
constexpr uint32_t kNormalColourEntry = 1;
constexpr uint32_t kChosenColourEntry = 3;
constexpr uint32_t kReachColourEntry = 7;
constexpr uint32_t kInfoBoxStyle = 1;
constexpr uint32_t kQuestionBoxStyle = 12;
constexpr int32_t kQuestionGoOn = 2;
constexpr int32_t kBoxTypingSpeed = 200;
constexpr int32_t kDaysPerTripPixel = 3;  // a trip takes its distance div 3 days

// The start angle of the reach circle, which turns a degree each time it is drawn.
int32_t reachAngle = 0;

Processor& ProcessorOf(ScriptObject* receiver) {
    return RunningProcessor(receiver, "Star-system window");
}

// Runs a virtual method that answers one integer.
int32_t AskInt(Processor& processor, ScriptObject* object, uint32_t number) {
    processor.CallVirtual(object, number);
    // The answer is one data-stack word read as signed, so ReturnMinusOne's word comes back as -1,
    // which is not 0 and so counts as consent.
    return static_cast<int32_t>(processor.DataStack().Pop());
}

String AskText(Processor& processor, ScriptObject* object, uint32_t number) {
    processor.CallVirtual(object, number);
    // The text left by the virtual is copied, so it stays valid after later script calls.
    return NativeArgs(processor).TextCopy();
}

int64_t Distance(const ControlObject& a, const ControlObject& b) {
    return PlaceDistance(a.Int(kVisualX), a.Int(kVisualY), b.Int(kVisualX), b.Int(kVisualY));
}

// One entry for each node of the player list, in list order, null for an item that is no player or
// a player whose ship is no ShipObject; empty when the list is absent.
std::vector<ShipObject*> PlayerShips(Processor& processor) {
    std::vector<ShipObject*> ships;
    auto* players = processor.Objects().ListAt(kPlayerListId);
    if (players == nullptr) return ships;
    for (auto* node = players->ObjectList().Head(); node != nullptr; node = node->next) {
        auto* player = dynamic_cast<PlayerObject*>(node->item);
        ships.push_back(player != nullptr ? dynamic_cast<ShipObject*>(player->Ship()) : nullptr);
    }
    return ships;
}

// Slot i of the ship's energy group, or null when the slot is missing or its first item is no
// AkbObject.
AkbObject* EnergySource(const ShipObject& ship, uint32_t i) {
    SlotObject* slot = ship.SlotAt(kEnergyGroup, static_cast<int32_t>(i));
    return slot != nullptr ? dynamic_cast<AkbObject*>(slot->First()) : nullptr;
}

// Buttons that are missing or are not static texts are skipped; the one whose id equals chosen
// gets colour entry 3, the others entry 1.
void ColourStepButtons(ScriptObject* from, DialogWindow& window, int32_t chosen) {
    for (int32_t i = 0; i < kStepButtonCount; ++i) {
        ControlObject* button = window.FindControl(kFirstStepButtonId + i);
        if (button == nullptr || dynamic_cast<StaticTextObject*>(button) == nullptr) continue;
        const uint32_t entry = kFirstStepButtonId + i == chosen ? kChosenColourEntry : kNormalColourEntry;
        button->Own(kTextColour) = ColourEntryAddress(from, entry);
    }
}

// Copied into script memory once, on first use, and its script address pushed on every call.
uint32_t StandardSystemText() {
    static const ScriptBuffer<char> text = CopyTextToScript("Standard system");
    return ToScript(text.get());
}

// Takes the step's one argument word off the native arguments and does nothing else.
void DropFrame(ScriptObject* receiver) {
    NativeArgs(receiver).Word();
}

void KindText(ScriptObject* receiver) {
    NativeArgs(receiver).Stack().Push(StandardSystemText());
}

// Pushes 0xFFFFFFFF, the -1 that AskInt treats as yes for the enter, leave and travel-in-system
// questions.
void ReturnMinusOne(ScriptObject* receiver) {
    NativeArgs(receiver).Stack().Push(static_cast<uint32_t>(-1));
}

void OnEvent(ScriptObject* receiver) {
    StarSystemZoomedObject& window = StarSystemZoomedObject::Of(receiver);
    NativeArgs args(receiver);
    // The arguments come off in reverse of their push order: p2 (the control id) first, p1
    // (dropped), then the event.
    const int32_t p2 = args.Int();
    args.Int();
    const int32_t event = args.Int();
    Processor& processor = ProcessorOf(receiver);
    DialogWindow& dialog = window.Window();

    if (event == kEventPrimary) {
        if (p2 == kGalaxyButtonId) return dialog.SetResult(kSystemResultGalaxy);
        if (p2 == kStayButtonId) return dialog.SetResult(kSystemResultStay);
        if (p2 >= kFirstStepButtonId && p2 < kFirstStepButtonId + kStepButtonCount) {
            // A click on id 492, for example, sets date step code kStepMinute + 2 and recolours
            // that button as chosen.
            SetDateStep(GameManagerObject::Get(processor).DateStep(), p2 - kFirstStepButtonId + kStepMinute);
            ColourStepButtons(receiver, dialog, p2);
            return;
        }
    }
    // Any other event, or a primary click on an id that is no button of this window, acts only
    // when the control is a planet.
    ControlObject* control = dialog.FindControl(p2);
    if (control == nullptr || !PlanetObject::IsPlanet(control)) return;
    dialog.SetHint(AskText(processor, control, kPlanetHintVirtual));
    // The hint is script code, which may have deleted the planet or this window.
    if (!control->Alive() || !window.Alive()) return;
    if (event == kEventSecondary) {
        const String description = AskText(processor, control, kDescriptionVirtual);
        if (!window.Alive()) return;
        // The description is shown in an info box that types it at speed 200, over this window.
        MessageBoxOverWindow(processor, dialog, description, kInfoBoxStyle, nullptr, kBoxTypingSpeed);
    } else if (event == kEventPrimary) {
        TravelToPlanet(processor, window, *control);
    }
}

void BuildControlsNative(ScriptObject* receiver) {
    StarSystemZoomedObject::Of(receiver).BuildControls();
}

}  // namespace

StarSystemZoomedObject::StarSystemZoomedObject(ZEMAClass* cls) : ZEMADialogObject(cls) {}

StarSystemZoomedObject::~StarSystemZoomedObject() = default;

ControlObject* StarSystemZoomedObject::SelectedPlanet() const {
    return selectedPlanet_.As<ControlObject>();
}

void StarSystemZoomedObject::SetSelectedPlanet(ControlObject* planet) {
    selectedPlanet_ = WeakObject(planet);
}

void StarSystemZoomedObject::SetNames(const String& name, const String& displayName) {
    name_ = name;
    displayName_ = displayName;
}

void StarSystemZoomedObject::SelectPlanet(std::string_view planetName) {
    // The names are script code, which may delete planets, add controls or delete this window:
    // the walk goes over the planets there were, and one deleted by its own name is passed over.
    ObjectWalk<ControlObject> planets;
    DialogWindow& window = Window();
    for (uint32_t i = 0; i < window.ControlCount(); ++i) {
        ControlObject* control = window.ControlAt(i);
        if (control != nullptr && PlanetObject::IsPlanet(control)) planets.Add(control);
    }
    // Each candidate becomes the selection before its name is asked; the first planet whose name
    // matches ends the search, and when none matches the last living planet asked stays selected.
    bool found = false;
    planets.ForEachAlive([&](ControlObject& planet) {
        if (found) return;
        const WeakObject before = selectedPlanet_;
        SetSelectedPlanet(&planet);
        const bool named = Planet::CallGetName(&planet).View() == planetName;
        if (!planet.Alive()) {
            selectedPlanet_ = before;
            return;
        }
        found = named;
    });
    CheckAlive("star-system window");
    // Reached only when the window has no living planet at all.
    if (SelectedPlanet() == nullptr) ThrowFatal("Star system is empty!");
}

void StarSystemZoomedObject::BuildControls() {
    Processor& processor = ProcessorOf(this);
    DialogWindow& window = Window();
    const int32_t width = GameDisplay().Surface()->Width();
    const int32_t height = GameDisplay().Surface()->Height();

    // Each button shows system message text at (x, y) with the given alignments and is owned by
    // the window's control list.
    auto addButton = [&](int32_t x, int32_t y, uint32_t text, int32_t id, int32_t across, int32_t down) {
        ControlObject& button = NewControlByName(
            processor, "TextButton", {Word(x), Word(y), SystemMessageAddress(processor, text), Word(id)});
        button.SetInt(kTextHorizontalAlign, across);
        button.SetInt(kTextVerticalAlign, down);
        window.AddControl(&button, kListOwned);
        return &button;
    };
    addButton(width - kMargin, kMargin, kGalaxyButtonText, kGalaxyButtonId, 2, 0);
    addButton(width - kMargin, height - kMargin, kStayButtonText, kStayButtonId, 2, 2);

    ControlObject& clock =
        NewControlByName(processor, "TimeControl", {Word(kMargin), Word(height - kMargin), 0});
    clock.SetInt(kTextHorizontalAlign, 0);
    clock.SetInt(kTextVerticalAlign, 2);
    clock.SetHelpText(kHelpFile, kHelpGameTime);
    window.AddControl(&clock, kListOwned);

    // For example, a game date step of kStepMinute + 1 gives chosen = 491, the second button.
    const int32_t chosen =
        kFirstStepButtonId - kStepMinute + DateStepCode(GameManagerObject::Get(processor).DateStep());
    int32_t x = kFirstStepButtonX;
    for (int32_t i = 0; i < kStepButtonCount; ++i) {
        const int32_t id = kFirstStepButtonId + i;
        ControlObject* button = addButton(x, height - kMargin, static_cast<uint32_t>(id), id, 0, 2);
        // Buttons sit side by side with a 10-pixel gap: widths of 60 give x = 120, 190, 260, 330;
        // the sum saturates rather than wraps.
        x = SaturateInt32(int64_t{x} + button->Width() + kMargin);
    }
    ColourStepButtons(this, window, chosen);
}

void StarSystemZoomedObject::StepWindow(int32_t) {
    // Time runs only while no child window, such as a message box, is open over this one.
    if (!Window().ChildOpen()) AdvanceDate(ProcessorOf(this));
}

void StarSystemZoomedObject::DrawWindowControls() {
    Processor& processor = ProcessorOf(this);
    // The reach circle is drawn around the planet selected in the view window, which need not be
    // this object, and before the controls so that they cover it.
    auto* shown = StarSystemZoomedObject::AsWindow(processor.Objects().GetObject(kStarSystemViewId));
    ControlObject* selected = shown != nullptr ? shown->SelectedPlanet() : nullptr;
    if (selected != nullptr) {
        // The radius in pixels is the largest ship's fuel total divided by kFuelPerPixel.
        const int32_t radius = SaturateInt32(LargestFuelTotal(processor) / kFuelPerPixel);
        if (ScreenBuffer* buffer = GameDisplay().Buffer())
            buffer->DrawCircleDots(selected->Int(kVisualX), selected->Int(kVisualY), radius, radius,
                                   ColourAt(ColourEntryAddress(this, kReachColourEntry)), reachAngle);
        // The dotted circle's start angle moves one degree on each draw, wrapping from 359 back to
        // 0.
        reachAngle = (reachAngle + 1) % 360;
    }
    ZEMADialogObject::DrawWindowControls();
}

StarSystemZoomedObject& StarSystemZoomedObject::Of(ScriptObject* receiver) {
    return ReceiverOf<StarSystemZoomedObject>(receiver, "StarSystemZoomed object expected");
}

StarSystemZoomedObject* StarSystemZoomedObject::AsWindow(ScriptObject* object) {
    return dynamic_cast<StarSystemZoomedObject*>(object);
}

// The largest of the ships' running totals of their energy sources' charges: ships with charges 30
// and 50 and one with 100 give 80 against 100, so 100; 0 when there are no ships.
int64_t LargestFuelTotal(Processor& processor) {
    int64_t largest = 0;
    for (ShipObject* ship : PlayerShips(processor)) {
        if (ship == nullptr) continue;
        int64_t total = 0;
        for (uint32_t i = 0; i < ship->SlotCount(kEnergyGroup); ++i) {
            if (AkbObject* source = EnergySource(*ship, i)) total += source->Charge();
            largest = std::max(largest, total);
        }
    }
    return largest;
}

// Each ship pays the whole need on its own, draining its sources in slot order: with need 70 and
// charges 30 and 50, the first falls to 0 and the second to 10. A ship with less than the need is
// left at 0 in every source.
void TakeFuel(Processor& processor, int64_t need) {
    for (ShipObject* ship : PlayerShips(processor)) {
        if (ship == nullptr) continue;
        int64_t left = need;
        for (uint32_t i = 0; i < ship->SlotCount(kEnergyGroup) && left > 0; ++i) {
            AkbObject* source = EnergySource(*ship, i);
            if (source == nullptr) continue;
            const int64_t charge = source->Charge();
            const int64_t taken = std::min(charge, left);
            source->SetCharge(SaturateInt32(std::max<int64_t>(charge - left, 0)));
            left -= taken;
        }
    }
}

// Straight-line distance, truncated toward zero: (0,0) to (3,4) gives 5, and (0,0) to (1,1) gives
// 1. Working in doubles keeps the differences of extreme coordinates from overflowing.
int64_t PlaceDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

int64_t PlanetTripFuel(int64_t distance) {
    return kFuelPerPixel * distance;
}

// Integer division: fuel 1000 allows any distance up to 5, and fuel 1199 allows the same.
bool PlanetTripAllowed(int64_t fuel, int64_t distance) {
    return fuel / 100 >= 2 * distance;
}

// Sets a window result only when the player enters the system, is refused by a script or arrives;
// a lack of fuel or a "no" to the question leaves the window open with no result.
void TravelToPlanet(Processor& processor, StarSystemZoomedObject& window, ControlObject& planet) {
    ObjectManager& objects = processor.Objects();
    DialogWindow& dialog = window.Window();
    const WeakObject target(&planet);
    auto* shown = StarSystemZoomedObject::AsWindow(objects.GetObject(kStarSystemViewId));
    ControlObject* from = shown != nullptr ? shown->SelectedPlanet() : nullptr;

    // Not yet in the system: the current system window may refuse leaving and the view may refuse
    // entering. The view is looked up again after each script call, and entry costs neither fuel
    // nor time.
    if (from == nullptr) {
        ScriptObject* current = objects.GetObject(kStarSystemWindowId);
        if (current != nullptr && AskInt(processor, current, kLeaveSystemVirtual) == 0)
            return dialog.SetResult(kSystemResultStay);
        shown = StarSystemZoomedObject::AsWindow(objects.GetObject(kStarSystemViewId));
        if (shown != nullptr && AskInt(processor, shown, kEnterSystemVirtual) == 0)
            return dialog.SetResult(kSystemResultStay);
        shown = StarSystemZoomedObject::AsWindow(objects.GetObject(kStarSystemViewId));
        auto* chosen = target.As<ControlObject>();
        if (shown != nullptr && chosen != nullptr) shown->SetSelectedPlanet(chosen);
        return dialog.SetResult(kSystemResultTravelled);
    }

    const WeakObject origin(from);
    const int64_t distance = Distance(*from, planet);
    // The fuel check uses the best-fuelled ship, while TakeFuel later charges every ship.
    if (!PlanetTripAllowed(LargestFuelTotal(processor), distance)) {
        MessageBoxOverWindow(processor, dialog, SystemMessage(processor, kNoFuelMessage), kInfoBoxStyle,
                             nullptr, kBoxTypingSpeed);
        return;
    }
    // A planet whose no-question virtual answers 0 needs the player's consent; any box answer
    // other than kQuestionGoOn cancels the trip.
    if (AskInt(processor, &planet, kPlanetNoQuestionVirtual) == 0) {
        const String question = SystemMessage(processor, kTravelQuestionMessage);
        if (MessageBoxOverWindow(processor, dialog, question, kQuestionBoxStyle, nullptr, kBoxTypingSpeed) !=
            kQuestionGoOn)
            return;
    }
    // Saved after the player's consent and before any script can refuse or change the world.
    AutoSave(processor);

    // The scripts asked below may delete what they are asked about: each is looked up again.
    auto refused = [&](ScriptObject* asked, uint32_t number) {
        // An object that is gone counts as a refusal.
        return asked == nullptr || AskInt(processor, asked, number) == 0;
    };
    // Asked in this order and stopped at the first refusal, so a refused travel-in-system question
    // means neither planet is asked.
    if (refused(objects.GetObject(kStarSystemViewId), kTravelInSystemVirtual) ||
        refused(origin.Get(), kPlanetLeaveVirtual) || refused(target.Get(), kPlanetArriveVirtual))
        return dialog.SetResult(kSystemResultStay);
    // A trip asked from a window that the scripts asked meanwhile deleted is not made.
    if (!window.Alive()) return;

    GTime trip;
    // The trip's days are its distance divided by 3: a distance of 10 takes 3 days, and one under
    // 3 takes none.
    trip.Set(0, SaturateInt32(distance / kDaysPerTripPixel), 0, 0, 0);
    AdvanceDateBy(processor, trip);
    TakeFuel(processor, PlanetTripFuel(distance));

    shown = StarSystemZoomedObject::AsWindow(objects.GetObject(kStarSystemViewId));
    auto* arrived = target.As<ControlObject>();
    if (shown != nullptr && arrived != nullptr) shown->SetSelectedPlanet(arrived);
    dialog.SetResult(kSystemResultTravelled);
}

// Virtuals are installed before BindNativeBase and the creation method after it; the three system
// questions share ReturnMinusOne, so by default each answers yes.
void StarSystemZoomed::Bind(ZEMAClass& target, const NativeClassRow& row) {
    target.SetVirtualMethod(DropFrame, kStepVirtual);
    target.SetVirtualMethod(OnEvent, kDialogEventVirtual);
    target.SetVirtualMethod(KindText, 9);
    target.SetVirtualMethod(ReturnMinusOne, kEnterSystemVirtual);
    target.SetVirtualMethod(ReturnMinusOne, kLeaveSystemVirtual);
    target.SetVirtualMethod(ReturnMinusOne, kTravelInSystemVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateNative<StarSystemZoomedObject, "StarSystemZoomed">, kCreateObjectMethod);
    target.SetMethod(BuildControlsNative, 19);
}
