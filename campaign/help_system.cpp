/*
 * Shows a help or tip text in a modal script "Dialog" window and keeps a global tips switch in
 * step with the "DONTSHOWTIPS" event. Scripts reach ShowTips through natives 4 and 5, and engine
 * code reaches it through the help-request hook. ShowTips builds the window: the wrapped text sits
 * in a list box, with a label and an on/off button below it. OnTipsEvent handles that window's
 * buttons. The switch is read from the event when ShowTips starts and written back after the
 * window closes.
 */
#include "campaign/help_system.h"

#include <algorithm>
#include <memory>

#include "campaign/player_input.h"
#include "foundation/engine_string.h"
#include "foundation/exceptions.h"
#include "foundation/word.h"
#include "graphics/font.h"
#include "graphics/text_layout.h"
#include "script/create_native.h"
#include "script/message_manager.h"
#include "script/native_args.h"
#include "script/native_binder.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "script/script_object.h"
#include "shell/game_globals.h"
#include "shell/game_ids.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/input_holder.h"
#include "ui/multi_control.h"
#include "ui/script_dialog.h"
#include "ui/text_controls.h"
#include "ui/ui_kinds.h"
#include "ui/visual.h"
#include "ui/window_frame.h"
#include "ui/window_requests.h"
#include "ui/window_services.h"
#include "world/event_manager.h"
#include "world/player.h"
#include "world/running_processor.h"

namespace {

// The switch is off while any event manager holds this event. Removing or recording it after the
// window closes is what makes the choice last beyond that window.
constexpr const char* kDontShowTips = "DONTSHOWTIPS";
// 440 wide leaves 20 on each side of the 400-wide text, since the list box starts at x = 20.
constexpr int32_t kHelpTextWidth = 400;
constexpr int32_t kWindowWidth = 440;
constexpr int32_t kMaxTextHeight = 300;
constexpr uint32_t kSwitchLabel = 473;
constexpr uint32_t kSwitchOn = 474;
constexpr uint32_t kSwitchOff = 475;

// Reloaded from the event at each ShowTips, and flipped by the switch button while the window
// runs. TipsEnabled reports whatever value it last held.
bool tipsEnabled = true;

MessageManager& Messages(Processor& processor) {
    auto* messages = dynamic_cast<MessageManager*>(processor.Objects().GetObject(kMessageManagerId));
    if (messages == nullptr) ThrowFatal("No message manager (object %u)", kMessageManagerId);
    return *messages;
}

void AddTo(DialogWindow& window, ControlObject& control, ControlObject* parent) {
    if (parent != nullptr) control.SetParent(parent);
    window.AddControl(&control, kListOwned);
}

// Natives 4 and 5: number, file, dialog (or 0).
void ShowFromScript(ScriptObject* receiver, uint32_t flags) {
    Processor& processor = RunningProcessor(receiver, "HelpSystem");
    NativeArgs args(receiver);
    const int32_t number = args.Int();
    const String file = args.TextCopy();
    ScriptObject* dialog = args.ObjectOrNull(kZEMADialogKind, "help dialog");
    // A null dialog leaves the window null, so ShowTips falls back to the first player's input
    // device.
    DialogWindow* window = dialog != nullptr ? &ZEMADialogObject::Of(dialog).Window() : nullptr;
    HelpSystem::ShowTips(processor, window, std::string_view(file.Text(), file.Size()), number, flags);
}

void ShowHelpNative(ScriptObject* receiver) {
    ShowFromScript(receiver, 0);
}

void ShowTipNative(ScriptObject* receiver) {
    ShowFromScript(receiver, kHelpIsTip);
}

}  // namespace

void HelpSystem::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    // Method 0 constructs the object. Native 4 shows help whatever the switch says; native 5 shows
    // a tip, which is skipped while tips are off.
    target.SetMethod(CreateNative<ScriptObject, "HelpSystem">, 0);
    target.SetMethod(ShowHelpNative, 4);
    target.SetMethod(ShowTipNative, 5);
}

bool HelpSystem::TipsEnabled() {
    return tipsEnabled;
}

void HelpSystem::ShowTips(Processor& processor, DialogWindow* window, std::string_view file, int32_t number,
                          uint32_t flags) {
    const String key(kDontShowTips);
    tipsEnabled = !EventManager::AnyHasEvent(processor, key);
    // Only tips obey the switch: a call without kHelpIsTip shows its text even with tips off.
    if ((flags & kHelpIsTip) != 0 && !tipsEnabled) return;

    // The text first: a missing message shows no window.
    const String fileName = String::FromBytes(file.data(), file.size());
    MessageManager& messages = Messages(processor);
    String text(messages.GetMessage(fileName, Word(number)));
    const uint32_t scriptText = messages.ScriptMessage(fileName, Word(number));

    InputDevice* device = window != nullptr ? window->Input() : nullptr;
    const ScriptObject* owner = window != nullptr ? window->InputOwner() : nullptr;
    // Falling back to the first player's device drops the owner, which belonged to the window's
    // own device.
    if (device == nullptr) {
        device = FirstPlayerInput(processor);
        owner = nullptr;
    }
    // With no device at all, nothing is shown and the event is left untouched.
    if (device == nullptr) return;

    // Until the explicit destruction at the end, the deleter discards the dialog if any step below
    // throws.
    std::unique_ptr<ScriptObject, ObjectDiscarder> dialog(processor.NewObjectByName(String("Dialog")));
    DialogWindow& help = ZEMADialogObject::Of(dialog.get()).Window();
    help.SetParent(window);

    Font* font = NamedFont(processor, "HelpFont");
    int32_t height = 0;
    // Without "HelpFont" the height stays 0, so the list box is built with no height.
    if (font != nullptr) {
        String wrapped = text;
        WrapText(wrapped, kHelpTextWidth, *font);
        height = std::min(TextHeight(*font, wrapped.Text()), kMaxTextHeight);
    }
    // Example: wrapped text 120 high gives a frame 190 high, with the label and switch aligned 10
    // above its bottom at 180. Text taller than 300 is cut to 300 first.
    const int32_t frameHeight = height + 70;
    help.BuildFrame(kWindowWidth, frameHeight, 1);
    help.SetCallback(OnTipsEvent);
    ControlObject* frame = help.FindControl(static_cast<int32_t>(kFrameId));

    ControlObject& list =
        NewControlByName(processor, "ListBox", {20, 20, Word(kHelpTextWidth), Word(height), 0});
    AddTo(help, list, frame);
    ControlObject& shown =
        NewControlByName(processor, "MultiLineControl", {0, 0, Word(kHelpTextWidth), 0, scriptText, 0});
    auto& lines = StaticTextObject::Of(&shown);
    lines.SetInt(kTextHorizontalAlign, 1);
    lines.SetInt(kTextVerticalAlign, 0);
    lines.SetInt(kTextTypingSpeed, 400);
    lines.SetFont(font);
    // The text control is added to the list box, not to the window, so the list box holds and
    // places it.
    MultiControlObject::Of(&list).AddControl(&shown);

    ControlObject& label =
        NewControlByName(processor, "StaticText",
                         {10, Word(frameHeight - 10), SystemMessageAddress(processor, kSwitchLabel), 0});
    label.SetInt(kTextHorizontalAlign, 0);
    label.SetInt(kTextVerticalAlign, 2);
    AddTo(help, label, frame);
    // The button sits 20 pixels right of the label's width, at x = label width + 20. It reads on
    // or off by the state reloaded at entry.
    ControlObject& toggle = NewControlByName(
        processor, "TextButton",
        {Word(label.Width() + 20), Word(frameHeight - 10),
         SystemMessageAddress(processor, tipsEnabled ? kSwitchOn : kSwitchOff), Word(kTipsSwitchId)});
    toggle.SetInt(kTextHorizontalAlign, 0);
    toggle.SetInt(kTextVerticalAlign, 2);
    AddTo(help, toggle, frame);

    help.Run(*device, owner);

    if (tipsEnabled)
        EventManager::RemoveEventAll(processor, key);
    else
        EventManager::RecordEventAll(processor, key, 0, String(""), 1);
    // Destroyed here rather than by the deleter, so that errors of script destructors are heard; a
    // script may have deleted it already.
    ScriptObject* made = dialog.release();
    if (made->Alive()) DestroyObject(made);
}

void HelpSystem::OnTipsEvent(DialogWindow& window, int32_t event, int32_t, int32_t p2) {
    if (event == kEventClose) {
        window.SetResult(0);
        return;
    }
    if (event != kEventPrimary) return;
    if (p2 == kFrameCancelId) window.SetResult(0);
    if (p2 == kFrameOkId) window.SetResult(1);
    // OK and Cancel end the window with 1 or 0. The switch does not end it: it only flips the
    // state and relabels itself.
    if (p2 != kTipsSwitchId) return;
    tipsEnabled = !tipsEnabled;
    ControlObject* toggle = window.FindControl(kTipsSwitchId);
    Processor* processor = window.GetProcessor();
    // The state has already flipped when the button or processor is missing; only the label is
    // left as it was.
    if (toggle == nullptr || processor == nullptr) return;
    const String label = SystemMessage(*processor, tipsEnabled ? kSwitchOn : kSwitchOff);
    StaticTextObject::Of(toggle).SetText(std::string_view(label.Text(), label.Size()));
}

void HelpSystem::InstallHelpRequest() {
    HelpRequestHook() = [](uint32_t dialog, std::string_view file, int32_t number, int32_t flags) {
        Processor* processor = Game().processor;
        // With no running processor the request is dropped.
        if (processor == nullptr) return;
        // The window the request came from, native or a script dialog's, while its loop runs: the
        // help shows over it. A script may name a dialog that does not run.
        DialogWindow* window = RunningWindow(dialog);
        // A nonzero dialog that is not a running window is taken as a script dialog's address. A 0
        // leaves the window null, so ShowTips uses the first player's device.
        if (window == nullptr && dialog != 0)
            window = &ZEMADialogObject::Of(ScriptObject::FromAddress(dialog, kZEMADialogKind, "help dialog"))
                          .Window();
        ShowTips(*processor, window, file, number, static_cast<uint32_t>(flags));
    };
}
