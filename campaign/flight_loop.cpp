/*
 * Runs one campaign flight for a script: FlightLoop marks it running, checks the GameManager and
 * hands over to a Flight, whose Run places ships, may autosave, creates the level and loops frame
 * by frame. Each frame takes a release turn, steps players, counts live ships, runs the end
 * countdown, steps the level and the lists in fixed order, reads keys, draws, collides and sweeps.
 * Almost every step runs scripts that may delete the level, manager, ships or lists, so these are
 * fetched anew or held weakly and checked after each call. Finish resets the scene to the marks
 * taken at the start, after the result is pushed on the data stack.
 */
#include "campaign/flight_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/flight_collisions.h"
#include "campaign/flight_draw.h"
#include "campaign/flight_lists.h"
#include "campaign/flight_record.h"
#include "campaign/game_manager.h"
#include "campaign/scene_reset.h"
#include "campaign/screen_hooks.h"
#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/saturating.h"
#include "foundation/trace_flag.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/screen_buffer.h"
#include "graphics/screen_presenter.h"
#include "graphics/screen_surface.h"
#include "platform/key_table.h"
#include "platform/timer.h"
#include "script/cleanup_steps.h"
#include "script/native_args.h"
#include "script/object_lifetime.h"
#include "script/object_manager.h"
#include "script/object_walk.h"
#include "script/processor.h"
#include "shell/draw_layers.h"
#include "shell/game_ids.h"
#include "shell/game_stop.h"
#include "shell/input_device.h"
#include "shell/input_queue.h"
#include "ui/message_box.h"
#include "ui/screen_effects.h"
#include "ui/ui_objects.h"
#include "ui/visual.h"
#include "ui/window_services.h"
#include "world/level.h"
#include "world/player.h"
#include "world/ship.h"
#include "world/supply.h"
#include "world/world_sound.h"

namespace {

constexpr uint32_t kQuestionMessage = 352;
constexpr uint32_t kNoShipMessage = 309;
constexpr uint32_t kLeavingMessage = 500;
constexpr uint32_t kEndedMessage = 501;
constexpr uint32_t kTextColourEntry = 3;
constexpr uint32_t kNoShipBoxStyle = 1;

// Frames that pass from the end condition (no ship alive, level finished, or ships leaving) to
// leaving the loop: Countdown is entered with 90, 89, …, 1 and leaves on that ninetieth call.
constexpr int32_t kEndCountdown = 90;
// When the countdown is entered with this value the closing fade starts, so it spans the last
// eight counted frames.
constexpr int32_t kFadeOutAt = 8;
constexpr int32_t kLeavingRise = 3000;  // hundredths of a pixel a frame
constexpr int32_t kBlinkPeriod = 20;
// The rate text is measured over this many frames: see the worked example where rate10_ is
// computed.
constexpr int32_t kRatePeriod = 100;
constexpr int32_t kHeadUpMargin = 10;
constexpr int32_t kRateTextY = 30;
constexpr int32_t kQuestionWaits = 3;
constexpr int32_t kShipStartRow = 80;  // ships start at screen height x 80 hundredths
constexpr uint32_t kInactiveSleep = 300;
// A paused flight looks for a key this often, sleeping in between.
constexpr uint32_t kPauseSleep = 10;

// F5 in the question sends the ships away, F6 toggles the rate text, F7 toggles the pause.
constexpr int32_t kKeyF5 = 0x74;
constexpr int32_t kKeyF6 = 0x75;
constexpr int32_t kKeyF7 = 0x76;
// Typed in this order, they make collisions harmless to ships for the rest of the flight.
constexpr int32_t kHiddenSequence[] = {'G', 'H', 'O', 'S', 'T'};
constexpr int32_t kHiddenSteps = 5;

// Starting minimum for Census; only reached when no ship is alive, and the spread is then set to 0
// anyway.
constexpr int32_t kNotAlive = 1000000000;

// Set and cleared only by RunningFlight and read by FlightRunning; a second flight while it is set
// is fatal.
bool gFlightRunning = false;

// The devices were not polled while the flight waited for a key: what was pressed meanwhile is no
// fresh press to them.
void HearPressesSoFar() {
    // Without an input service there is nothing to reset.
    if (Input* input = CurrentInputServices().input) input->HearAllPresses();
}

// Adds the time from its making to its end to a phase counter, when one is installed.
class PhaseClock {
  public:
    // phase chooses which FlightPhaseTimes counter takes the nanoseconds; the start is read only
    // when a counter table is installed, and the destructor checks again before adding.
    explicit PhaseClock(uint64_t FlightPhaseTimes::*phase) : phase_(phase) {
        if (FlightCampaignHooks().phaseTimes != nullptr) start_ = std::chrono::steady_clock::now();
    }
    ~PhaseClock() {
        FlightPhaseTimes* times = FlightCampaignHooks().phaseTimes;
        if (times == nullptr) return;
        const auto spent = std::chrono::steady_clock::now() - start_;
        times->*phase_ +=
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
    }
    PhaseClock(const PhaseClock&) = delete;
    PhaseClock& operator=(const PhaseClock&) = delete;

  private:
    uint64_t FlightPhaseTimes::*phase_;
    std::chrono::steady_clock::time_point start_{};
};

// Marks the flight as running while it lives; the layers never outlive the flight with records
// that name frames the scene reset frees.
class RunningFlight {
  public:
    RunningFlight() {
        // Flights do not nest: the globals and draw layers belong to one flight.
        if (gFlightRunning) ThrowFatal("A flight is already running");
        gFlightRunning = true;
    }
    ~RunningFlight() {
        // Runs however the flight ends, a throw included, before the flag drops.
        ClearDrawLayers(GameDrawLayers());
        gFlightRunning = false;
    }
    RunningFlight(const RunningFlight&) = delete;
    RunningFlight& operator=(const RunningFlight&) = delete;
};

// The buffer's origin and clip as they were before the flight, put back however it ends, on the
// display's buffer of the moment (a script may have rebuilt the display meanwhile).
class SavedView {
  public:
    explicit SavedView(Display& display) : display_(display) {
        const ScreenBuffer* buffer = display_.Buffer();
        // With no buffer at the start there is nothing to put back, and the destructor does
        // nothing.
        if (buffer == nullptr) return;
        saved_ = true;
        x_ = buffer->OriginX();
        y_ = buffer->OriginY();
        clip_ = buffer->Clip();
    }
    ~SavedView() {
        ScreenBuffer* buffer = display_.Buffer();
        // The buffer is fetched again, not kept, because the display may hold a different one by
        // now.
        if (!saved_ || buffer == nullptr) return;
        buffer->SetOrigin(x_, y_);
        buffer->SetClip(clip_);
    }
    SavedView(const SavedView&) = delete;
    SavedView& operator=(const SavedView&) = delete;

  private:
    Display& display_;
    bool saved_ = false;
    int32_t x_ = 0;
    int32_t y_ = 0;
    Rect clip_{};
};

// The members of the flight list under id that are of the kind, in list order.
template <class Kind>
std::vector<Kind*> MembersOf(Processor& processor, uint32_t id) {
    std::vector<Kind*> members;
    // A missing list gives an empty result; members that are not of the kind are passed over by
    // the dynamic_cast.
    if (ObjectManager* list = FlightList(processor, id)) {
        for (const auto* node = list->ObjectList().Head(); node != nullptr; node = node->next) {
            if (auto* member = dynamic_cast<Kind*>(node->item)) members.push_back(member);
        }
    }
    return members;
}

std::vector<ShipObject*> Ships(Processor& processor) {
    return MembersOf<ShipObject>(processor, kShipListId);
}

// Calls visit with each screen effect of the flight (object 33) that is in the state when its turn
// comes. The members are taken first: the calls run scripts, which may change or delete the list.
template <class Visit>
void ForEachEffectIn(Processor& processor, int32_t state, Visit visit) {
    ObjectManager* effects = FlightList(processor, kFlightEffectListId);
    if (effects == nullptr) return;
    // Weak references let each member be checked for deletion at its turn instead of being used as
    // a dangling pointer.
    std::vector<WeakObject> members;
    for (const auto* node = effects->ObjectList().Head(); node != nullptr; node = node->next)
        members.emplace_back(node->item);
    for (const WeakObject& ref : members) {
        auto* effect = ref.As<ScreenEffectObject>();
        if (effect != nullptr && effect->State() == state) visit(*effect);
    }
}

// Turns a vector of pointers into weak references, so a loop that runs scripts can check each
// object before using it.
std::vector<WeakObject> Weak(const auto& objects) {
    std::vector<WeakObject> out;
    out.reserve(objects.size());
    for (const auto* object : objects) out.emplace_back(object);
    return out;
}

// One Flight lives for one FlightLoop call. view_ is initialised from display_, so display_ must
// stay declared before it; release_ is declared first, so it is destroyed last, after every other
// member.
class Flight {
  public:
    Flight(Processor& processor, GameManagerObject& manager)
        : cpu_(processor), manager_(manager), display_(GameDisplay()), view_(display_) {}

    int32_t Run();

  private:
    // Go lets the frame continue; Leave ends the frame loop and goes to Finish.
    enum class Pass { Go, Leave };

    // --- set-up ---
    // Places the ships; true when one of them can start.
    bool PlaceShips();
    void CreateLevel(const String& className);
    void NewEffect(int32_t framesLeft, int32_t level, int32_t levelStep);
    void ShowNoShipBox();

    // --- one frame ---
    void WaitWhileInactive() const;
    void Pace() const;
    void Census();
    Pass EndHandling();
    void Countdown(Pass& pass);
    void StepLists();
    bool TryLock();
    // Step 11; false when the frame goes on without drawing.
    Pass Keys(bool& draw);
    void HandlePlayKey(int32_t key);
    void Draw();
    void DrawTexts(LevelObject& level, ScreenBuffer& buffer);
    void Collide();
    void Sweep();
    void ClampView(LevelObject& level);
    void CheckStacks();
    void PlaceMice();

    // --- the end ---
    void Finish(bool flew);

    LevelObject* Level() const { return level_.As<LevelObject>(); }
    int32_t ScreenWidth() const;
    int32_t ScreenHeight() const;
    uint32_t Now() const;
    int32_t ResultNow() const;

    // Spans the whole flight, its set-up and its end: each frame gives back what the frames before
    // destroyed, and the end gives back the scene its reset took. The flight keeps nothing it made
    // across a turn but through weak references.
    ReleaseLoop release_;
    Processor& cpu_;
    // Made before the flight, so its memory stays while the flight runs; scripts may delete it, so
    // it is asked whether it lives before each use.
    GameManagerObject& manager_;
    Display& display_;
    SavedView view_;
    ResourceMarks marks_{};
    StackDepths depths_{};
    WeakObject level_;
    String question_;
    uint32_t textColour_ = 0;
    Font* energyFont_ = nullptr;

    // frame_ counts the frames flown and also feeds the blink, the rate text and the game time
    // added in Finish.
    int32_t frame_ = 0;
    // Live ships as counted by Census each frame; 0 starts the end countdown.
    int32_t alive_ = 0;
    int32_t countdown_ = kEndCountdown;
    bool flyAwayPlayed_ = false;
    bool question_mode_ = false;
    bool paused_ = false;
    bool showRate_ = false;
    int32_t hiddenStep_ = 0;
    bool answeredYes_ = false;
    // Whether the flight holds the surface lock; every path that ends drawing or the loop must
    // drop the lock and clear it.
    bool locked_ = false;
    // Milliseconds at the ship placement; with the end tick it gives the time in the fps record.
    uint32_t startTick_ = 0;
    uint32_t rateTick_ = 0;
    // The first measurement has no earlier tick, so it shows a rate of 0 and only stores the tick.
    bool rateTaken_ = false;
    int32_t rate10_ = 0;
    // The flight state last read from the level, kept so ResultNow still answers after scripts
    // have deleted the level.
    int32_t flightStateSeen_ = kFlightFlying;
};

int32_t Flight::ScreenWidth() const {
    // 0 when no surface exists, which places every ship at x 0 and makes the clamp width 0.
    return display_.Surface() != nullptr ? display_.Surface()->Width() : 0;
}

int32_t Flight::ScreenHeight() const {
    return display_.Surface() != nullptr ? display_.Surface()->Height() : 0;
}

uint32_t Flight::Now() const {
    Timer* timer = display_.Services().timer;
    // 0 without a timer, so the rate stays 0 and the fps record gets no time.
    return timer != nullptr ? timer->Milliseconds() : 0;
}

int32_t Flight::ResultNow() const {
    // Ships that left win over a Yes answer; otherwise Yes is a quit and anything else is an
    // ordinary end.
    if (flightStateSeen_ == kFlightLeaving) return kFlightShipsLeft;
    return answeredYes_ ? kFlightQuit : kFlightOver;
}

bool Flight::PlaceShips() {
    // Working out a ship's energy runs the scripts of its equipment and its pilot's skills, which
    // may delete ships: the ships there were are placed, each by its place in the list, and one
    // deleted before or during its turn is passed over.
    const std::vector<ShipObject*> ships = Ships(cpu_);
    const ObjectWalk<ShipObject> walk(ships);
    const int64_t n = static_cast<int64_t>(ships.size());
    const int64_t width = ScreenWidth();
    bool able = false;
    walk.ForEachAlive([&](ShipObject& ship) {
        // The index in the snapshot, not in the live list, so a ship's place does not shift when
        // another is deleted.
        const int64_t i = std::find(ships.begin(), ships.end(), &ship) - ships.begin();
        // The state is set before the energy scripts run, which may kill the ship; one that dies
        // there is neither placed nor counted.
        ship.SetState(kActorAlive);
        ship.RecomputeEnergy();
        if (!ship.Alive()) return;
        // Ships spread evenly across the width in hundredths of a pixel, computed in 64 bits: with
        // 2 ships and width 640, ship 0 gets 1*640*100/3 = 21333 and ship 1 gets 42666.
        ship.SetInt(kVisualX, static_cast<int32_t>((i + 1) * width * 100 / (n + 1)));
        ship.SetInt(kVisualY, ScreenHeight() * kShipStartRow);
        // A ship with no balance left is destroyed at once and cannot make the flight able.
        if (ship.Balance() <= 0) {
            ship.SetState(kActorDestroyed);
            return;
        }
        // Only a ship that can move makes the flight able; its delays start again for the new
        // flight.
        if (ship.MaxSpeed() != 0) {
            able = true;
            ship.ResetDelays();
        }
        InputDevice* input = ship.Pilot() != nullptr ? ship.Pilot()->PilotInput() : nullptr;
        if (input != nullptr && input->MouseEnabled()) ship.PlaceMouse();
    });
    return able;
}

void Flight::PlaceMice() {
    for (ShipObject* ship : Ships(cpu_)) {
        InputDevice* input = ship->Pilot() != nullptr ? ship->Pilot()->PilotInput() : nullptr;
        if (input != nullptr && input->MouseEnabled()) ship->PlaceMouse();
    }
}

// The three values go on the data stack in this order for the FadeEffect's making script. The two
// calls here mirror each other: 0 stepping by 32 at the start, and 256 stepping by -32 at the end,
// each over 8 frames.
void Flight::NewEffect(int32_t framesLeft, int32_t level, int32_t levelStep) {
    // Without the effect list no effect is made, so its arguments are never pushed.
    if (FlightList(cpu_, kFlightEffectListId) == nullptr) return;
    cpu_.DataStack().Push(static_cast<uint32_t>(framesLeft));
    cpu_.DataStack().Push(static_cast<uint32_t>(level));
    cpu_.DataStack().Push(static_cast<uint32_t>(levelStep));
    // The discarder owns the new effect until the list takes it, so a throw from AppendObject does
    // not leak it.
    std::unique_ptr<ScriptObject, ObjectDiscarder> fade(cpu_.NewObjectByName(String("FadeEffect")));
    if (fade == nullptr) return;
    // Its making is script code, which may have deleted the list: the effect then goes at once.
    ObjectManager* effects = FlightList(cpu_, kFlightEffectListId);
    if (effects == nullptr) {
        DestroyObject(fade.release());
        return;
    }
    effects->AppendObject(fade.get());
    // The list owns it from here.
    fade.release();
}

void Flight::ShowNoShipBox() {
    const std::vector<PlayerObject*> players = GamePlayers(cpu_);
    // The box runs with the first pilot's device; with none it could never be answered.
    InputDevice* input = players.empty() ? nullptr : players.front()->Input();
    if (input == nullptr) return;
    MessageBox(cpu_, input, nullptr, SystemMessage(cpu_, kNoShipMessage), kNoShipBoxStyle, nullptr, 0);
}

void Flight::CreateLevel(const String& className) {
    ScriptObject* made = cpu_.NewObjectByName(className);
    auto* level = dynamic_cast<LevelObject*>(made);
    // A made object of the wrong class is discarded before the fatal error, so it does not outlive
    // the throw.
    if (level == nullptr) {
        DiscardObject(made);
        ThrowFatal("%s is not a level class", className.Text());
    }
    // The level is registered under kLevelId for scripts, and Finish clears that slot; the flight
    // itself holds it only weakly.
    cpu_.Objects().SetObject(level, kLevelId);
    level->SetFlightState(kFlightFlying);
    level_ = WeakObject(level);
}

int32_t Flight::Run() {
    // The level class name is the native call's argument.
    const String className = NativeArgs(cpu_).TextCopy();
    question_ = SystemMessage(cpu_, kQuestionMessage);
    textColour_ = ColourAt(ColourEntryAddress(&manager_, kTextColourEntry));

    // The resource marks are for the ResetScene in Finish; the stack depths are for CheckStacks.
    marks_ = SaveResourceMarks(cpu_);
    cpu_.SaveStackDepths(depths_);
    CreateFlightLists(cpu_);
    // The opening fade is made before the ships are placed.
    NewEffect(8, 0, 32);

    auto* supply = dynamic_cast<SupplyObject*>(cpu_.Objects().GetObject(kSupplyId));
    if (supply != nullptr) Supply::ChooseSupplier(cpu_, *supply);
    const bool able = PlaceShips();
    startTick_ = Now();
    PublishedFlight().screenHeightX100 = ScreenHeight() * 100;

    // No ship can start: the box is shown and the result is pushed, and Finish(false) skips
    // emptying the lists, clearing the level slot and adding game time.
    if (!able) {
        ShowNoShipBox();
        cpu_.DataStack().Push(kFlightOver);
        Finish(false);
        return kFlightOver;
    }
    // The scripts run so far may have deleted the manager.
    if (manager_.Alive() && manager_.AutoSaveBeforeFlight() && FlightCampaignHooks().autoSave)
        FlightCampaignHooks().autoSave(cpu_);
    if (manager_.Alive()) manager_.SetAutoSaveBeforeFlight(true);
    ShowLoadingScreen(cpu_, 0);

    CreateLevel(className);
    energyFont_ = NamedFont(cpu_, "Energy");
    for (PlayerObject* player : GamePlayers(cpu_)) player->ClearStatusMessage();
    PublishedFlight().hiddenMode = false;
    frame_ = 0;

    for (;;) {
        // Gives back what the frames before destroyed; nothing the flight made may be held across
        // this call except through weak references.
        release_.Turn();
        WaitWhileInactive();
        Pace();
        LevelObject* level = Level();
        // A script deleted the level: nothing is left to fly in.
        if (level == nullptr) break;
        PublishedFlight().sceneWidthX100 = level->SceneWidth() * 100;
        cpu_.SetFrameNumber(frame_);
        // Optional, so the stepping time can stop before drawing, while any break out of the loop
        // still ends it.
        std::optional<PhaseClock> stepping(std::in_place, &FlightPhaseTimes::step);
        // Players are held weakly because stepping one may delete another.
        for (const WeakObject& player : Weak(GamePlayers(cpu_))) {
            auto* pilot = player.As<PlayerObject>();
            if (pilot == nullptr) continue;
            if (pilot->Input() != nullptr) pilot->Input()->Poll();
            GTTClass::CallStep(pilot, frame_);
        }
        Census();
        // The countdown may end the flight before the level steps.
        if (EndHandling() == Pass::Leave) break;
        if (Level() == nullptr) break;
        GTTClass::CallStep(Level(), frame_);
        // A lock that failed earlier is tried again here and between the lists.
        TryLock();
        StepLists();
        stepping.reset();

        bool draw = true;
        bool leave = false;
        // Keys and drawing repeat only while the question is shown, so the frame freezes until it
        // is answered; leaving the question without drawing ends the round at once.
        for (;;) {
            if (Keys(draw) == Pass::Leave) {
                leave = true;
                break;
            }
            if (!draw) break;
            Draw();
            if (!question_mode_) break;
            // The question may wait for long: what the drawing's scripts made and destroyed meanwhile
            // goes at each of its rounds.
            release_.Turn();
        }
        if (leave) break;
        level = Level();
        if (level == nullptr) break;
        // Kept for ResultNow, since the level may be gone once the loop ends.
        flightStateSeen_ = level->FlightState();
        if (level->FlightState() == kFlightEnded) break;
        {
            const PhaseClock colliding(&FlightPhaseTimes::collide);
            Collide();
            Sweep();
        }
        if (Level() == nullptr) break;
        ClampView(*Level());
        CheckStacks();
        ++frame_;
    }
    // A lock taken by TryLock that no drawing presented is dropped here.
    if (locked_ && display_.Surface() != nullptr) display_.Surface()->Unlock();
    locked_ = false;
    const int32_t result = ResultNow();
    // The calling script reads the result from the data stack, so it is pushed before Finish
    // resets the scene.
    cpu_.DataStack().Push(static_cast<uint32_t>(result));
    Finish(true);
    return result;
}

void Flight::WaitWhileInactive() const {
    // Loops for as long as the window stays inactive, with no frame drawn and no step taken.
    while (!display_.Services().Active()) {
        // No frame is shown meanwhile: the window follows its display from here.
        display_.FollowDisplay();
        display_.Services().Pause(kInactiveSleep);
    }
}

void Flight::Pace() const {
    // With pacing the frame waits its turn; without it the flight only checks whether the game
    // must stop.
    if (FlightCampaignHooks().framePacing)
        GameFrameWait();
    else
        CheckGameStop();
}

void Flight::Census() {
    alive_ = 0;
    int32_t smallest = kNotAlive;
    int32_t largest = 0;
    for (ShipObject* ship : Ships(cpu_)) {
        if (ship->State() != kActorAlive) continue;
        ++alive_;
        smallest = std::min(smallest, ship->X());
        largest = std::max(largest, ship->X());
    }
    if (LevelObject* level = Level()) {
        // X is in hundredths, so the spread is in pixels, subtracted in 64 bits: ships at 21333
        // and 42666 give 213.
        level->SetShipSpread(alive_ == 0 ? 0 : static_cast<int32_t>((int64_t{largest} - smallest) / 100));
    }
}

void Flight::Countdown(Pass& pass) {
    // The fade starts on the call that enters with 8, and the call that brings the count to 0
    // leaves.
    if (countdown_ == kFadeOutAt) NewEffect(8, 256, -32);
    if (--countdown_ <= 0) pass = Pass::Leave;
}

Flight::Pass Flight::EndHandling() {
    LevelObject* level = Level();
    if (level == nullptr) return Pass::Leave;
    Pass pass = Pass::Go;
    // The end comes first: while it counts down, a leaving state neither raises the ships nor
    // plays the sound.
    if (alive_ == 0 || level->Finished()) {
        Countdown(pass);
        if (pass == Pass::Leave) {
            // The level is fetched again because the fade's making scripts may have deleted it.
            if (LevelObject* still = Level()) still->SetFlightState(kFlightEnded);
            flightStateSeen_ = kFlightEnded;
        }
        return pass;
    }
    if (level->FlightState() != kFlightLeaving) return pass;
    // The sound plays once per flight, however many frames the leaving takes.
    if (!flyAwayPlayed_) {
        PlayNamedSound(cpu_, "Misc\\FlyAway.mp3");
        flyAwayPlayed_ = true;
    }
    for (ShipObject* ship : Ships(cpu_)) {
        if (ship->State() == kActorAlive)
            ship->SetInt(kVisualY, SaturateInt32(int64_t{ship->Y()} - kLeavingRise));
    }
    Countdown(pass);
    if (pass == Pass::Leave) flightStateSeen_ = kFlightLeaving;
    return pass;
}

bool Flight::TryLock() {
    // Lock may fail; locked_ stays false and the next call tries again.
    if (!locked_ && display_.Surface() != nullptr) locked_ = display_.Surface()->Lock();
    return locked_;
}

void Flight::StepLists() {
    // The order in which the lists step each frame; Draw registers the same lists in this order.
    static constexpr uint32_t kOrder[] = {kFlightList7Id,  kFlightList31Id, kFlightActorListId,
                                          kShipListId,     kFlightList35Id, kShotsManagerId,
                                          kFlightList11Id, kTestRunListId,  kBonusListId};
    std::vector<WeakObject> members;
    for (size_t n = 0; n < std::size(kOrder); ++n) {
        const uint32_t id = kOrder[n];
        LevelObject* level = Level();
        // Read again for each list, since an earlier list's steps may have sent the ships away.
        const bool leaving = level != nullptr && level->FlightState() == kFlightLeaving;
        // Ships stop stepping while they leave, so only the rise in EndHandling moves them.
        if (!(id == kShipListId && leaving)) {
            AliveActors(cpu_, id, members);
            for (const WeakObject& member : members) {
                if (ActorObject* actor = AliveActor(member)) GTTClass::CallStep(actor, frame_);
            }
        }
        // No lock is tried after the last list.
        if (n + 1 < std::size(kOrder)) TryLock();
    }
    // The supply and the running effects step after every list.
    if (auto* supply = cpu_.Objects().GetObject(kSupplyId)) GTTClass::CallStep(supply, frame_);
    ForEachEffectIn(cpu_, kEffectRunning,
                    [this](ScreenEffectObject& effect) { GTTClass::CallStep(&effect, frame_); });
}

Flight::Pass Flight::Keys(bool& draw) {
    InputQueue& keys = KeyQueue();
    if (question_mode_) {
        // No answer yet: draw stays true, so the frozen frame is drawn again.
        if (keys.Empty()) return Pass::Go;
        const int32_t key = keys.ReadInt();
        LevelObject* level = Level();
        // Yes ends the flight at once, and ResultNow later reports it as a quit.
        if (key == 'Y') {
            answeredYes_ = true;
            if (level != nullptr) level->SetFlightState(kFlightEnded);
            flightStateSeen_ = kFlightEnded;
            return Pass::Leave;
        }
        if (key == 'N' || key == VK_ESCAPE) {
            PlaceMice();
            question_mode_ = false;
            draw = false;
        } else if (key == kKeyF5) {
            if (level != nullptr) level->SetFlightState(kFlightLeaving);
            question_mode_ = false;
            draw = false;
        }
        // The devices were not polled while the question waited: the answer and what was pressed
        // meanwhile are no fresh presses to the flight that goes on.
        if (!question_mode_) HearPressesSoFar();
        // No drawing follows, so a held lock would not be released by a present.
        if (!draw && locked_ && display_.Surface() != nullptr) {
            display_.Surface()->Unlock();
            locked_ = false;
        }
        return Pass::Go;
    }
    if (paused_) {
        // Blocks until a key comes; the key is then handled as in play, so F7 ends the pause and
        // any other key is handled with the pause kept.
        while (keys.Empty()) {
            display_.FollowDisplay();
            display_.Services().Pause(kPauseSleep);
        }
        // Nor were they polled while the pause waited for a key.
        HearPressesSoFar();
    }
    if (!keys.Empty()) HandlePlayKey(keys.ReadInt());
    return Pass::Go;
}

void Flight::HandlePlayKey(int32_t key) {
    if (key == VK_ESCAPE) {
        question_mode_ = true;
    } else if (key == kKeyF6) {
        showRate_ = !showRate_;
    } else if (key == kKeyF7) {
        paused_ = !paused_;
    } else if (hiddenStep_ < kHiddenSteps && key == kHiddenSequence[hiddenStep_]) {
        if (++hiddenStep_ == kHiddenSteps) PublishedFlight().hiddenMode = true;
        return;
    }
    // Any key but the next of the sequence starts it over.
    hiddenStep_ = 0;
}

void Flight::Draw() {
    std::optional<PhaseClock> drawing(std::in_place, &FlightPhaseTimes::draw);
    // Draw always locks, even when TryLock failed; locked_ only goes false again once the frame is
    // presented.
    if (!locked_) {
        display_.LockSurface();
        locked_ = true;
    }
    LevelObject* level = Level();
    ScreenBuffer* buffer = display_.Buffer();
    // Without a level or a buffer the frame is neither drawn nor presented, and the lock stays
    // held.
    if (level == nullptr || buffer == nullptr) return;
    if (level->BackgroundColour() != kNoBackgroundFill && display_.Surface() != nullptr)
        display_.Surface()->Fill(static_cast<uint32_t>(level->BackgroundColour()));

    const uint16_t flags = display_.Surface() != nullptr && display_.Surface()->Settings() != nullptr
                               ? display_.Surface()->Settings()->Flags()
                               : 0;
    DrawLayerLists& layers = GameDrawLayers();
    ClearDrawLayers(layers);
    std::vector<WeakObject> members;
    // members is refilled for each list. Ships in their grace time are left out on odd frames, so
    // they blink.
    auto registerList = [&](uint32_t id, bool blinkGrace) {
        AliveActors(cpu_, id, members);
        for (const WeakObject& member : members) {
            ActorObject* actor = AliveActor(member);
            if (actor == nullptr) continue;
            auto* ship = blinkGrace ? dynamic_cast<ShipObject*>(actor) : nullptr;
            if (ship != nullptr && ship->Grace() != 0 && frame_ % 2 != 0) continue;
            RegisterActorFrames(cpu_, *actor, layers);
        }
    };
    registerList(kFlightList7Id, false);
    registerList(kFlightList31Id, false);
    // Registering runs scripts, so the level is fetched again before it is used.
    level = Level();
    if (level == nullptr) return;
    // In layer mode 0 the first two lists are drawn on their own and cleared, and the tint below
    // is skipped.
    if (level->LayerMode() == 0) {
        DrawFlightLayers(*buffer, layers, flags);
        ClearDrawLayers(layers);
    }
    registerList(kFlightActorListId, false);
    registerList(kShipListId, true);
    for (uint32_t id : {kFlightList35Id, kShotsManagerId, kFlightList11Id, kTestRunListId, kBonusListId})
        registerList(id, false);
    level = Level();
    if (level == nullptr) return;
    // Tinting needs a background colour, a layer mode other than 0 and the pair effects setting.
    if (level->BackgroundColour() != kNoBackgroundFill && level->LayerMode() != 0 &&
        (flags & kPairEffects) != 0)
        TintFlightLayers(*buffer, layers, static_cast<uint32_t>(level->BackgroundColour()),
                         level->TintValue());
    DrawFlightLayers(*buffer, layers, flags);
    DrawTexts(*level, *buffer);
    drawing.reset();
    {
        const PhaseClock presenting(&FlightPhaseTimes::present);
        if (display_.Presenter() != nullptr) display_.Presenter()->ShowFrame();
        // After the present the surface counts as unlocked, and the next frame locks it again.
        locked_ = false;
    }
}

void Flight::DrawTexts(LevelObject& levelAtStart, ScreenBuffer& buffer) {
    // Held weakly because the script calls at the end of the texts may delete the level.
    const WeakObject levelRef(&levelAtStart);
    const int32_t width = ScreenWidth();
    const int32_t height = ScreenHeight();
    const int32_t viewX = levelAtStart.ViewX();
    char text[96];

    int32_t position = 0;
    for (ShipObject* ship : Ships(cpu_)) {
        if (ship->State() != kActorAlive) continue;
        // Only the first two live ships get numbers: the first is left-aligned at the left margin,
        // the second right-aligned at the right margin, energy at the bottom and experience at the
        // top.
        const int32_t x = (position == 0 ? kHeadUpMargin : width - kHeadUpMargin) - viewX;
        const int32_t align = position == 0 ? 0 : 2;
        // Balance is shown divided by 100.
        std::snprintf(text, sizeof text, "%d", ship->Balance() / 100);
        buffer.DrawTextAlignedWithFont(text, x, height - kHeadUpMargin, textColour_, energyFont_, align, 2,
                                       0);
        if (auto* pilot = dynamic_cast<PlayerObject*>(ship->Owner())) {
            std::snprintf(text, sizeof text, "%d", pilot->Experience());
            buffer.DrawTextAlignedWithFont(text, x, kHeadUpMargin, textColour_, energyFont_, align, 0, 0);
        }
        if (++position == 2) break;
    }

    if (question_mode_) {
        buffer.DrawTextAligned(question_.Text(), width / 2 - viewX, height / 2, textColour_, 1, 1, 0);
        // The frozen frame is held back for three frame periods before it is shown.
        for (int32_t i = 0; i < kQuestionWaits; ++i) Pace();
    } else if (frame_ % kBlinkPeriod < kBlinkPeriod / 2) {
        const std::vector<PlayerObject*> players = GamePlayers(cpu_);
        const int64_t slots = static_cast<int64_t>(players.size()) + 1;
        for (size_t i = 0; i < players.size(); ++i) {
            PlayerObject& player = *players[i];
            if (player.StatusDuration() <= 0) continue;
            // Players share the height evenly: two players and height 480 give 3 slots, so y is
            // 160 and 320.
            const auto y = static_cast<int32_t>(height / slots * static_cast<int64_t>(i + 1));
            buffer.DrawTextAligned(player.StatusText().Text(), width / 2 - viewX, y,
                                   ColourAt(player.StatusColour()), 1, 1, 0);
        }
    }

    if (showRate_) {
        if (frame_ % kRatePeriod == 0) {
            const uint32_t now = Now();
            // Tenths of frames per second over 100 frames: 100 frames in 2000 ms give 1000000 /
            // 2000 = 500, shown as "FPS: 50.0".
            rate10_ = rateTaken_ && now != rateTick_ ? static_cast<int32_t>(1000000u / (now - rateTick_)) : 0;
            rateTaken_ = true;
            rateTick_ = now;
        }
        std::snprintf(text, sizeof text, "FPS: %d.%d Time: %d", rate10_ / 10, rate10_ % 10, frame_);
        buffer.DrawTextAligned(text, kHeadUpMargin - viewX, kRateTextY, textColour_, 0, 0, 0);
    }

    if (auto* level = levelRef.As<LevelObject>()) CallScriptMethod7(level);
    ForEachEffectIn(cpu_, kEffectRunning, [](ScreenEffectObject& effect) { CallScriptMethod7(&effect); });

    auto* level = levelRef.As<LevelObject>();
    // The end texts blink in the other half of the period, frames 10 to 19, and are not shifted by
    // the view.
    if (level == nullptr || frame_ % kBlinkPeriod < kBlinkPeriod / 2) return;
    if (alive_ == 0 || level->Finished())
        buffer.DrawTextAligned(SystemMessage(cpu_, kEndedMessage).Text(), width / 2, height / 2, textColour_,
                               1, 1, 0);
    if (level->FlightState() == kFlightLeaving)
        buffer.DrawTextAligned(SystemMessage(cpu_, kLeavingMessage).Text(), width / 2, height / 2,
                               textColour_, 1, 1, 0);
}

void Flight::Collide() {
    LevelObject* level = Level();
    // Whether the ships are leaving goes to the collisions.
    CollideFlight(cpu_, level != nullptr && level->FlightState() == kFlightLeaving);
    for (const WeakObject& ref : Weak(Ships(cpu_))) {
        auto* ship = ref.As<ShipObject>();
        if (ship == nullptr || ship->State() != kActorDestroyed) continue;
        // The explosion runs scripts that may delete the ship, so the state is set only if it
        // still exists.
        cpu_.CallVirtual(ship, kExplodeVirtual);
        if (auto* still = ref.As<ShipObject>()) still->SetState(kActorGone);
    }
}

void Flight::Sweep() {
    // The ship and bonus lists are not swept here; destroyed ships end in the gone state through
    // Collide instead.
    for (uint32_t id : {kFlightList35Id, kFlightActorListId, kFlightList7Id, kFlightList31Id, kShotsManagerId,
                        kFlightList11Id, kTestRunListId}) {
        if (ObjectManager* list = FlightList(cpu_, id)) SweepActorList(*list);
    }
    ForEachEffectIn(cpu_, kEffectFinished, [this](ScreenEffectObject& effect) {
        // The list is fetched again for each effect, since removing one may run scripts.
        if (ObjectManager* list = FlightList(cpu_, kFlightEffectListId)) RemoveFromList(*list, &effect);
    });
}

void Flight::ClampView(LevelObject& level) {
    const int32_t width = ScreenWidth();
    // The view needs no clamp while the scene still reaches the right edge: width 640, scene 1000
    // and view -500 give 500, so the view becomes 640 - 1000 = -360, the scene's end flush with
    // the edge; a scene narrower than the screen is set to 0.
    if (int64_t{level.ViewX()} + level.SceneWidth() >= width) return;
    level.SetViewX(level.SceneWidth() < width ? 0 : width - level.SceneWidth());
    if (ScreenBuffer* buffer = display_.Buffer()) buffer->SetOrigin(level.ViewX(), 0);
}

void Flight::CheckStacks() {
    // Checked only with the trace flag; a mismatch warns, and the depths are put back either way.
    if (!TraceFlag()) return;
    if (cpu_.SameStackDepths(depths_) == 0) ThrowWarn(0, 0, "Stacks are not clear");
    cpu_.RestoreStackDepths(depths_);
}

void Flight::Finish(bool flew) {
    // Every step of the end runs, whatever a script destructor of the flight's objects does; the
    // first error passes on once the scene is reset.
    CleanupSteps steps(cpu_);
    if (flew) {
        EmptyFlightLists(cpu_, steps);
        steps.Run([this] { cpu_.Objects().SetObject(nullptr, kLevelId); });
        GTime duration;
        // With frame_ 4500 the third value is 7 and the fourth 25.
        duration.Set(0, 0, frame_ / 2000 + 5, frame_ % 2000 / 20, 0);
        if (manager_.Alive()) manager_.GameTime().Add(duration);
        steps.Run([this] {
            if (FlightCampaignHooks().stampLastDate) FlightCampaignHooks().stampLastDate(cpu_);
        });
    }
    // The end tick is read before the supply lets go of what it holds.
    const uint32_t endTick = Now();
    steps.Run([this] {
        if (auto* supply = dynamic_cast<SupplyObject*>(cpu_.Objects().GetObject(kSupplyId)))
            supply->ReleaseHeld();
    });
    AppendFpsRecord(endTick - startTick_, frame_);
    ClearDrawLayers(GameDrawLayers());
    // The layers are cleared before the scene reset frees the frames they name.
    steps.Run([this] { ResetScene(cpu_, marks_, false); });
    // The flight's last turn: nothing it made is used from here on.
    energyFont_ = nullptr;
    release_.Turn();
    steps.Finish();
}

}  // namespace

void FlightLoop(Processor& processor, ScriptObject& gameManager) {
    // Made first, so a throw from the checks below still clears the layers and the flag.
    RunningFlight running;
    auto* manager = dynamic_cast<GameManagerObject*>(&gameManager);
    if (manager == nullptr) ThrowFatal("The flight needs the GameManager");
    manager->CheckAlive("GameManager");
    // The returned result is not used here: the script reads it from the data stack.
    Flight(processor, *manager).Run();
}

bool FlightRunning() {
    return gFlightRunning;
}

FlightHooks& FlightCampaignHooks() {
    // One table for the process, empty until the campaign fills it; every hook is checked for null
    // before it is called.
    static FlightHooks hooks;
    return hooks;
}

void FlightLoopNative(ScriptObject* receiver) {
    Processor& processor = Actor::ProcessorOf(receiver);
    // The campaign's script flies round after round: what the rounds before made and destroyed is
    // given back as each flight begins.
    processor.ReleaseBetweenCalls(receiver);
    FlightLoop(processor, GameManagerObject::Of(receiver));
}
