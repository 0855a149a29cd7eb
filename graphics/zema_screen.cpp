/*
 * Script-side methods of the ZEMAScreen class, each a handler bound to a numbered slot. A handler
 * resolves its receiver to a ZEMAScreen and reaches the screen buffer through a callback that
 * throws when no display is wired. It takes its arguments in order through NativeArgs and pushes
 * any result onto the method runner's data stack. RegisterScreenNatives makes these bindings, and
 * FontManager's, available by class name.
 */
#include "graphics/zema_screen.h"

#include <cstring>

#include "foundation/config_blocks.h"
#include "foundation/exceptions.h"
#include "graphics/font.h"
#include "graphics/font_manager.h"
#include "graphics/frame.h"
#include "graphics/screen_buffer.h"
#include "graphics/screen_surface.h"
#include "script/method_runner.h"
#include "script/native_args.h"
#include "script/native_binder.h"

namespace {

// The two settings bits read by methods 7 and 8. With flags 0x000C, method 7 pushes 8 and method 8
// pushes 4.
constexpr uint16_t kFlagBit2 = 1u << 2;
constexpr uint16_t kFlagBit3 = 1u << 3;

ZEMAScreen& ScreenOf(ScriptObject* receiver) {
    auto* screen = dynamic_cast<ZEMAScreen*>(receiver);
    // A receiver that is not itself a screen may be an instance whose class object is one, so the
    // class is tried second. A null receiver fails both tries and throws.
    if (screen == nullptr && receiver != nullptr) screen = dynamic_cast<ZEMAScreen*>(receiver->Class());
    if (screen == nullptr) throw FatalExep(String("ZEMAScreen expected as receiver"));
    return *screen;
}

DStack<uint32_t>& StackOf(ScriptObject* receiver) {
    return RunnerOf(receiver).DataStack();
}

ScreenSurface& SurfaceOf(ScriptObject* receiver) {
    // Buffer() throws rather than return a buffer without a surface, so the dereference here does
    // not need its own check.
    return *ScreenOf(receiver).Buffer().Surface();
}

void WidthHandler(ScriptObject* receiver) {
    StackOf(receiver).Push(static_cast<uint32_t>(SurfaceOf(receiver).Width()));
}

void HeightHandler(ScriptObject* receiver) {
    StackOf(receiver).Push(static_cast<uint32_t>(SurfaceOf(receiver).Height()));
}

void DepthHandler(ScriptObject* receiver) {
    StackOf(receiver).Push(static_cast<uint32_t>(SurfaceOf(receiver).BitsPerPixel()));
}

uint16_t SettingsFlags(ScriptObject* receiver) {
    const ScreenSettingsBlock* settings = SurfaceOf(receiver).Settings();
    // Screens without settings report no flags, so both flag methods then push 0.
    return settings != nullptr ? settings->Flags() : 0;
}

// Methods 7 and 8 push the flag bit's own value, not 1.
void FlagBit3Handler(ScriptObject* receiver) {
    StackOf(receiver).Push(SettingsFlags(receiver) & kFlagBit3);
}

void FlagBit2Handler(ScriptObject* receiver) {
    StackOf(receiver).Push(SettingsFlags(receiver) & kFlagBit2);
}

// Text, x, y, the two alignments (the vertical one first where verticalFirst), then the colour,
// drawn with flags.
void DrawTextFrom(ScriptObject* receiver, NativeArgs& args, uint32_t flags, bool verticalFirst) {
    // The buffer is fetched before any argument is read. A screen without a display therefore
    // throws with its arguments still unread.
    ScreenBuffer& buffer = ScreenOf(receiver).Buffer();
    // Arguments come off in a fixed order, so these reads must stay in the order the script passes
    // them.
    const String text = args.TextCopy();
    const int32_t x = args.Int();
    const int32_t y = args.Int();
    const int32_t first = args.Int();
    const int32_t second = args.Int();
    const uint32_t colour = args.Word();
    // DrawTextAligned takes the horizontal alignment before the vertical one, so the swap puts
    // method 10's arguments in that order. The colour is read last but passed ahead of the
    // alignments.
    buffer.DrawTextAligned(text.Text(), x, y, colour, verticalFirst ? second : first,
                           verticalFirst ? first : second, flags);
}

// Method 9: text, x, y, then the horizontal alignment before the vertical one, then the colour.
void DrawTextHandler(ScriptObject* receiver) {
    NativeArgs args(receiver);
    DrawTextFrom(receiver, args, 0, false);
}

// Method 10: flags, text, x, y, then the vertical alignment before the horizontal one, then the
// colour.
void DrawTextFlagsHandler(ScriptObject* receiver) {
    NativeArgs args(receiver);
    // The flags are read from the same NativeArgs before DrawTextFrom runs, so its reads continue
    // from the text that follows.
    const uint32_t flags = args.Word();
    DrawTextFrom(receiver, args, flags, true);
}

// Method 11: frame, orientation, x, y, mode. A null frame draws nothing.
void DrawFrameHandler(ScriptObject* receiver) {
    // As with text, the buffer is fetched before any argument is read.
    ScreenBuffer& buffer = ScreenOf(receiver).Buffer();
    NativeArgs args(receiver);
    const uint32_t address = args.Word();
    const uint32_t orientation = args.Word();
    const int32_t x = args.Int();
    const int32_t y = args.Int();
    const uint32_t mode = args.Word();
    // All five arguments are consumed even for a null frame, so the stack is left the same either
    // way.
    if (address != 0) buffer.DrawFrameBlended(Frame::FromAddress(address), x, y, orientation, mode);
}

void GetFontHandler(ScriptObject* receiver) {
    const Font* font = ScreenOf(receiver).Buffer().CurrentFont();
    // A screen with no font pushes 0, the same value SetFontHandler takes for "none".
    StackOf(receiver).Push(font != nullptr ? font->Address() : 0);
}

// Method 13: pops a font (0 for none); pushes the font it replaces.
void SetFontHandler(ScriptObject* receiver) {
    ScreenBuffer& buffer = ScreenOf(receiver).Buffer();
    NativeArgs args(receiver);
    // The result is pushed onto the stack the argument came from, after the font has been read off
    // it.
    DStack<uint32_t>& stack = args.Stack();
    const uint32_t address = args.Word();
    Font* font = address != 0 ? Font::FromAddress(address) : nullptr;
    const Font* previous = buffer.CurrentFont();
    // The previous font is read and pushed before SetFont replaces it. Otherwise the push would
    // report the new font.
    stack.Push(previous != nullptr ? previous->Address() : 0);
    buffer.SetFont(font);
}

const String& ScreenName() {
    // Allocated and never freed, so the returned reference stays valid even during static
    // destruction.
    static const String* name = new String("ZEMAScreen");
    return *name;
}

}  // namespace

// Slots 4 to 13. Each call binds one slot, so adding a method means a new slot here and a larger
// reservation in ReserveMethodTables.
void BindZEMAScreenMethods(ZEMAClass& target) {
    target.SetMethod(WidthHandler, 4);
    target.SetMethod(HeightHandler, 5);
    target.SetMethod(DepthHandler, 6);
    target.SetMethod(FlagBit3Handler, 7);
    target.SetMethod(FlagBit2Handler, 8);
    target.SetMethod(DrawTextHandler, 9);
    target.SetMethod(DrawTextFlagsHandler, 10);
    target.SetMethod(DrawFrameHandler, 11);
    target.SetMethod(GetFontHandler, 12);
    target.SetMethod(SetFontHandler, 13);
}

void RegisterScreenNatives() {
    // Each binder applies the row's base bindings before its own methods, so the class's own
    // handlers are set last.
    RegisterNativeBinder("FontManager", [](ZEMAClass& target, const NativeClassRow& row) {
        BindNativeBase(row, target);
        BindFontManagerMethods(target);
    });
    RegisterNativeBinder("ZEMAScreen", [](ZEMAClass& target, const NativeClassRow& row) {
        BindNativeBase(row, target);
        BindZEMAScreenMethods(target);
    });
}

ZEMAScreen::ZEMAScreen(MethodRunner* processor, BufferSource buffer)
    : ZEMAClass(processor), buffer_(std::move(buffer)) {}

bool ZEMAScreen::IsKindOf(const char* name) const {
    // Answers for its own name first, then defers to the base chain for the names ZEMAClass knows.
    return std::strcmp(name, "ZEMAScreen") == 0 || ZEMAClass::IsKindOf(name);
}

void ZEMAScreen::RegisterMethods(ZEMAClass& target) {
    BindZEMAClassMethods(target);
    BindZEMAScreenMethods(target);
}

void ZEMAScreen::ReserveMethodTables(ZEMAClass& target) {
    // 14 covers the highest bound slot, 13.
    target.ReserveMethods(14, 2);
}

const String& ZEMAScreen::ClassName() const {
    return ScreenName();
}

ScreenBuffer& ZEMAScreen::Buffer() const {
    // An empty source, a null buffer and a buffer without a surface all throw the same error.
    ScreenBuffer* buffer = buffer_ ? buffer_() : nullptr;
    if (buffer == nullptr || buffer->Surface() == nullptr)
        throw FatalExep(String("ZEMAScreen has no display"));
    return *buffer;
}
