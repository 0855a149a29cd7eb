/*
 * Gives the script classes "Planet" and "PlanetZoomed" their native methods. A planet's default
 * virtuals answer a fixed name, a hint taken from its name virtual, a window built as a
 * "PlanetZoomed" dialog, and fixed numbers for the rest. Planet::GetView asks the window virtual
 * once and keeps the result in the PlanetObject, and ReleaseOwned destroys that window. A
 * PlanetZoomed dialog's methods add the standard buttons and the game time, or record a requested
 * move in the game manager and end the window with a result; its event virtual ends the window for
 * its buttons. Much of this runs script code, so objects are checked alive after such calls.
 */
#include "campaign/planet.h"

#include "campaign/game_manager.h"
#include "campaign/in_game_menu.h"
#include "foundation/exceptions.h"
#include "foundation/script_memory.h"
#include "foundation/word.h"
#include "graphics/display.h"
#include "graphics/image.h"
#include "graphics/screen_buffer.h"
#include "script/cleanup_steps.h"
#include "script/create_native.h"
#include "script/native_args.h"
#include "script/native_binder.h"
#include "script/processor.h"
#include "script/receiver_of.h"
#include "script/script_object.h"
#include "script/zema_class.h"
#include "ui/dialog_window.h"
#include "ui/help_topics.h"
#include "ui/interface_pictures.h"
#include "ui/script_dialog.h"
#include "ui/text_controls.h"
#include "ui/window_services.h"
#include "world/running_processor.h"

namespace {

// The first creation argument of the default window's "HeavenControl".
constexpr int32_t kHeavenStars = 200;
// Control id of the galaxy button; OnEventNative tells the buttons apart by comparing the event's
// id with this and the two game-menu ids, so the three must differ.
constexpr uint32_t kGalaxyButtonId = 11;
constexpr uint32_t kGameMenuButtonId = 21;
// The game-menu button id that BuildControlsAltNative uses; OnEventNative opens the menu with
// kGameMenuNoSave for this id and with no flags for kGameMenuButtonId.
constexpr uint32_t kGameMenuNoSaveButtonId = 25;
// System message numbers passed to SystemMessageAddress for the two buttons' captions.
constexpr uint32_t kGalaxyButtonText = 100;
constexpr uint32_t kGameMenuButtonText = 350;
// Distance from the screen edges for the hint, buttons and time; right-hand controls sit at width
// minus it, bottom ones at height minus it.
constexpr int32_t kMargin = 10;

// Texts handed to scripts stay for the program's life: scripts may keep their addresses.
uint32_t UnknownNameText() {
    // Made once, on the first call, and never freed, so every planet gets the same address back.
    static const ScriptBuffer<char> text = CopyTextToScript("Unknown");
    return ToScript(text.get());
}

uint32_t UnknownFullNameText() {
    static const ScriptBuffer<char> text = CopyTextToScript("Unknown planet");
    return ToScript(text.get());
}

Processor& ProcessorOf(ScriptObject* object) {
    return RunningProcessor(object, "Planet");
}

// Throws a fatal error when InterfaceScreenSize fails, so callers use width and height without
// checking them.
void ScreenSize(const ScriptObject* from, int32_t& width, int32_t& height) {
    if (!InterfaceScreenSize(from, width, height)) ThrowFatal("No screen for the planet window");
}

// Calls a virtual method of the object and pops the one value it leaves.
uint32_t AskVirtual(Processor& processor, ScriptObject* object, uint32_t number) {
    processor.CallVirtual(object, number);
    return processor.DataStack().Pop();
}

// The default of the no-question virtual: its answer is 0.
void PushZeroNative(ScriptObject* receiver) {
    NativeArgs(receiver).Stack().Push(0);
}

// The default of both the arrive and the leave virtual: pushes all bits set, which is -1 when read
// as signed.
void PushMinusOneNative(ScriptObject* receiver) {
    NativeArgs(receiver).Stack().Push(static_cast<uint32_t>(-1));
}

// Pushes the address of the shared "Unknown" text, never a fresh copy.
void NameNative(ScriptObject* receiver) {
    NativeArgs(receiver).Stack().Push(UnknownNameText());
}

void FullNameNative(ScriptObject* receiver) {
    NativeArgs(receiver).Stack().Push(UnknownFullNameText());
}

// The hint is the name: virtual method 17 leaves it on the stack for the caller.
void HintNative(ScriptObject* receiver) {
    RunnerOf(receiver).CallVirtual(receiver, kPlanetNameVirtual);
}

void AddOwned(ZEMADialogObject& dialog, ControlObject& control) {
    dialog.Window().AddControl(&control, kListOwned);
}

// The default planet window: stars, the empty planet, the planet's hint, and the galaxy and
// game-menu buttons.
void OpenViewNative(ScriptObject* receiver) {
    Processor& processor = ProcessorOf(receiver);
    int32_t width = 0;
    int32_t height = 0;
    ScreenSize(receiver, width, height);
    // Made by class name and checked with dynamic_cast; an object of another kind is discarded
    // before the fatal error, so it does not stay behind.
    ScriptObject* made = processor.NewObjectByName(String("PlanetZoomed"));
    auto* view = dynamic_cast<ZEMADialogObject*>(made);
    if (view == nullptr) {
        DiscardObject(made);
        ThrowFatal("Class PlanetZoomed made no dialog");
    }
    // Any failure while adding controls discards the half-built dialog and rethrows, so a failed
    // view leaves no window behind.
    try {
        AddOwned(*view, NewControlByName(processor, "HeavenControl", {Word(kHeavenStars), 0}));
        // Only entry 0 of the picture is used, passed with the screen's width and height.
        Image* planets = InterfacePicture(receiver, "Planets\\EmptyPlanets.dpf");
        if (planets == nullptr) ThrowFatal("No picture Planets\\EmptyPlanets.dpf");
        AddOwned(*view, NewControlByName(processor, "Control",
                                         {planets->EntryAt(0)->Address(), Word(width), Word(height), 0}));
        // Asked through the receiver's own hint virtual, so an overriding hint is shown; by
        // default HintNative makes this the planet's name.
        const uint32_t hint = AskVirtual(processor, receiver, kPlanetHintVirtual);
        AddOwned(*view, NewControlByName(processor, "StaticText", {Word(kMargin), Word(kMargin), hint, 0}));
        ControlObject& galaxy =
            NewControlByName(processor, "TextButton",
                             {Word(width - kMargin), Word(kMargin),
                              SystemMessageAddress(processor, kGalaxyButtonText), kGalaxyButtonId});
        galaxy.SetInt(kTextHorizontalAlign, 2);
        AddOwned(*view, galaxy);
        ControlObject& menu =
            NewControlByName(processor, "TextButton",
                             {Word(width - kMargin), Word(height - kMargin),
                              SystemMessageAddress(processor, kGameMenuButtonText), kGameMenuButtonId});
        menu.SetInt(kTextHorizontalAlign, 2);
        menu.SetInt(kTextVerticalAlign, 2);
        AddOwned(*view, menu);
    } catch (...) {
        DiscardObject(view);
        throw;
    }
    // The controls' creation is script code, which may have deleted the window.
    view->CheckAlive("planet window");
    // The dialog's address is this virtual's single result, which Planet::GetView pops.
    processor.DataStack().Push(view->Address());
}

// The standard buttons of a planet window and the game time; menuId is the game-menu button's.
void BuildControls(ScriptObject* receiver, uint32_t menuId) {
    ZEMADialogObject& dialog = ZEMADialogObject::Of(receiver);
    Processor& processor = ProcessorOf(receiver);
    int32_t width = 0;
    int32_t height = 0;
    ScreenSize(receiver, width, height);

    // The same galaxy button as the default window makes, with help text added; unlike
    // OpenViewNative there is no catch here, so controls added before a failure stay in the
    // dialog.
    ControlObject& galaxy =
        NewControlByName(processor, "TextButton",
                         {Word(width - kMargin), Word(kMargin),
                          SystemMessageAddress(processor, kGalaxyButtonText), kGalaxyButtonId});
    galaxy.SetInt(kTextHorizontalAlign, 2);
    galaxy.SetHelpText(kHelpFile, kHelpGalaxyButton);
    AddOwned(dialog, galaxy);

    ControlObject& menu = NewControlByName(processor, "TextButton",
                                           {Word(width - kMargin), Word(height - kMargin),
                                            SystemMessageAddress(processor, kGameMenuButtonText), menuId});
    menu.SetInt(kTextHorizontalAlign, 2);
    menu.SetInt(kTextVerticalAlign, 2);
    menu.SetHelpText(kHelpFile, kHelpGameMenuButton);
    AddOwned(dialog, menu);

    // Placed at the left margin on the same row as the game-menu button.
    ControlObject& time =
        NewControlByName(processor, "TimeControl", {Word(kMargin), Word(height - kMargin), 0});
    time.SetInt(kTextHorizontalAlign, 0);
    time.SetInt(kTextVerticalAlign, 2);
    time.SetHelpText(kHelpFile, kHelpGameTime);
    AddOwned(dialog, time);
}

// Bound as PlanetZoomed method 19; the Alt variant, method 22, differs only in the game-menu
// button's id, which decides whether OnEventNative opens the menu with kGameMenuNoSave.
void BuildControlsNative(ScriptObject* receiver) {
    BuildControls(receiver, kGameMenuButtonId);
}

void BuildControlsAltNative(ScriptObject* receiver) {
    BuildControls(receiver, kGameMenuNoSaveButtonId);
}

// Takes one text argument, stores it as the game manager's pending planet and ends the window with
// kPlanetResultMoveToPlanet; nothing moves here, the request is only recorded.
void RequestPlanetNative(ScriptObject* receiver) {
    ZEMADialogObject& dialog = ZEMADialogObject::Of(receiver);
    NativeArgs args(receiver);
    const String planet = args.TextCopy();
    GameManagerObject::Get(ProcessorOf(receiver)).SetPendingPlanet(planet);
    dialog.Window().SetResult(kPlanetResultMoveToPlanet);
}

// The system text is read before the planet text, in that argument order; both are stored as
// pending values and the window ends with kPlanetResultMoveToSystem.
void RequestLocationNative(ScriptObject* receiver) {
    ZEMADialogObject& dialog = ZEMADialogObject::Of(receiver);
    NativeArgs args(receiver);
    const String system = args.TextCopy();
    const String planet = args.TextCopy();
    GameManagerObject& manager = GameManagerObject::Get(ProcessorOf(receiver));
    manager.SetPendingSystem(system);
    manager.SetPendingPlanet(planet);
    dialog.Window().SetResult(kPlanetResultMoveToSystem);
}

// Only commands act: the galaxy button ends the window; the game-menu buttons end it when the
// player leaves the game from the menu.
void OnEventNative(ScriptObject* receiver) {
    ZEMADialogObject& dialog = ZEMADialogObject::Of(receiver);
    NativeArgs args(receiver);
    // The event arguments are read in order: control id, one value that is skipped, then the event
    // code.
    const int32_t id = args.Int();
    args.Int();
    const int32_t code = args.Int();
    if (code != kEventPrimary) return;
    if (id == static_cast<int32_t>(kGalaxyButtonId)) {
        dialog.Window().SetResult(kPlanetResultGalaxyMap);
        return;
    }
    if (id != static_cast<int32_t>(kGameMenuButtonId) && id != static_cast<int32_t>(kGameMenuNoSaveButtonId))
        return;
    // For example, id 25 gives the flags kGameMenuNoSave and id 21 gives 0.
    const uint32_t flags = id == static_cast<int32_t>(kGameMenuButtonId) ? 0 : kGameMenuNoSave;
    const int32_t answer = OpenGameMenu(ProcessorOf(receiver), &dialog.Window(), flags);
    // Only menu answers 2 and 3 end the window, with the answer itself as its result; any other
    // answer leaves the planet window open.
    if (answer == 2 || answer == 3) dialog.Window().SetResult(answer);
}

}  // namespace

PlanetObject::PlanetObject(ZEMAClass* cls, uint32_t picture, int32_t x, int32_t y, int32_t id)
    : ControlObject(cls, picture, x, y, id) {}

PlanetObject::~PlanetObject() {
    ReleaseOwnedQuietly();
}

// The reference is cleared before the destroy step runs, so View() answers null during and after
// the window's destruction; the destroy is skipped for a window already gone, and the base release
// runs last.
void PlanetObject::ReleaseOwned() {
    ScriptObject* view = view_.Get();
    view_.Reset();
    CleanupSteps steps(this);
    // A window whose loop runs now is closed all the same: the loop stops at its next check.
    steps.Run([view] {
        if (view != nullptr && view->Alive()) DestroyObject(view);
    });
    steps.Finish();
    ControlObject::ReleaseOwned();
}

// GetView treats null as no window yet and makes one.
ZEMADialogObject* PlanetObject::View() const {
    return view_.As<ZEMADialogObject>();
}

void PlanetObject::SetView(ZEMADialogObject* view) {
    view_ = WeakObject(view);
}

PlanetObject& PlanetObject::Of(ScriptObject* receiver) {
    return ReceiverOf<PlanetObject>(receiver, "Planet object expected");
}

// True only when the script class inherits from "Planet" and the native object really is a
// PlanetObject; both checks must pass.
bool PlanetObject::IsPlanet(const ScriptObject* object) {
    return object != nullptr && object->Class() != nullptr && object->Class()->InheritsFrom("Planet") &&
           dynamic_cast<const PlanetObject*>(object) != nullptr;
}

// The arrive and leave virtuals share PushMinusOneNative. The create method makes a PlanetObject
// from the class, a picture and three integers, in the constructor's order.
void Planet::Bind(ZEMAClass& target, const NativeClassRow& row) {
    target.SetVirtualMethod(OpenViewNative, kPlanetViewVirtual);
    target.SetVirtualMethod(HintNative, kPlanetHintVirtual);
    target.SetVirtualMethod(FullNameNative, kPlanetFullNameVirtual);
    target.SetVirtualMethod(NameNative, kPlanetNameVirtual);
    target.SetVirtualMethod(PushZeroNative, kPlanetNoQuestionVirtual);
    target.SetVirtualMethod(PushMinusOneNative, kPlanetArriveVirtual);
    target.SetVirtualMethod(PushMinusOneNative, kPlanetLeaveVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateNative<PlanetObject, "class", uint32_t, int32_t, int32_t, int32_t>,
                     kCreateObjectMethod);
}

// Returns the kept window while it is there; otherwise runs the view virtual (OpenViewNative by
// default) and takes the popped value as the window's address.
ZEMADialogObject& Planet::GetView(PlanetObject& planet) {
    if (ZEMADialogObject* view = planet.View()) return *view;
    Processor& processor = ProcessorOf(&planet);
    const uint32_t value = AskVirtual(processor, &planet, kPlanetViewVirtual);
    ScriptObject* made = ScriptObject::FromAddress(value, 0, "planet window");
    // The virtual is script code: the object at that address may already be deleted, and so may
    // the planet, which is checked below.
    made->CheckAlive("planet window");
    auto* view = dynamic_cast<ZEMADialogObject*>(made);
    if (view == nullptr) ThrowFatal("The planet's window is not a dialog");
    if (!planet.Alive()) {
        // The method deleted the planet: the window it made for it would be nobody's.
        DestroyObject(view);
        planet.CheckAlive("planet");
    }
    planet.SetView(view);
    return *view;
}

// Runs the name virtual, then pushes its text back and takes it with NativeArgs::TextCopy, so it
// is copied the way a text argument is.
String Planet::CallGetName(ScriptObject* planet) {
    Processor& processor = ProcessorOf(planet);
    const uint32_t text = AskVirtual(processor, planet, kPlanetNameVirtual);
    NativeArgs args(processor);
    processor.DataStack().Push(text);
    return args.TextCopy();
}

// The event virtual is bound before BindNativeBase, the four numbered methods after it; 19 and 22
// build the controls, 20 and 21 request a move.
void PlanetZoomed::Bind(ZEMAClass& target, const NativeClassRow& row) {
    target.SetVirtualMethod(OnEventNative, kDialogEventVirtual);
    BindNativeBase(row, target);
    target.SetMethod(BuildControlsNative, 19);
    target.SetMethod(RequestPlanetNative, 20);
    target.SetMethod(RequestLocationNative, 21);
    target.SetMethod(BuildControlsAltNative, 22);
}
