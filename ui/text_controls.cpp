/*
 * Implements the script-bound text controls. A StaticTextObject holds the text, a weakly held
 * font, and fields for size, alignment, colour, flags and the typewriter reveal count; the button,
 * check, multi-line and edit classes derive from it and mostly change colours, flags and Draw. A
 * size field holds either a fixed positive size or the negated measure of the text, so Measure
 * must run after every change of text or font, and Width and Height give the magnitude. Step
 * advances the reveal count, and DrawOwnText draws only the revealed part, setting the count to -1
 * once all of it is shown. EditControl edits a script-owned buffer in place and fetches its bytes
 * again on every access.
 */
#include "ui/text_controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/exceptions.h"
#include "foundation/saturating.h"
#include "foundation/script_memory.h"
#include "graphics/font.h"
#include "graphics/graphics_kinds.h"
#include "graphics/screen_buffer.h"
#include "graphics/text_layout.h"
#include "script/create_native.h"
#include "script/field_natives.h"
#include "script/native_args.h"
#include "script/native_binder.h"
#include "script/receiver_of.h"
#include "script/zema_class.h"
#include "ui/draw_state.h"
#include "ui/ui_objects.h"

namespace {

// std::abs(INT32_MIN) overflows, so that one value maps to INT32_MAX; a measured field of -57
// gives 57.
int32_t Magnitude(int32_t v) {
    return v == INT32_MIN ? INT32_MAX : std::abs(v);
}

// What an alignment adds to a position: half the size for 1 (centre), all of it for 2.
int64_t AlignShift(int32_t align, int64_t size) {
    // Example: centre alignment of a 41-pixel size shifts by 20, because integer division
    // truncates.
    return align == 1 ? size / 2 : align == 2 ? size : 0;
}

// With no font the measure is 0, so an unfixed size field becomes 0, stays below 1, and is
// measured again on the next Measure.
int32_t MeasureWidth(Font* font, const char* text) {
    return font != nullptr ? TextWidth(*font, text) : 0;
}

int32_t MeasureHeight(Font* font, const char* text) {
    return font != nullptr ? TextHeight(*font, text) : 0;
}

// The key code of the character that follows the first "$h" escape ("$$" is a plain '$').
uint32_t HotKeyOf(const ScriptObject* control, const String& text) {
    const std::string_view s = text.View();
    // The loop stops one short of the end, so a trailing '$' is ignored, and "$h" as the last two
    // characters gives no key.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '$') continue;
        if (s[i + 1] == 'h' && i + 2 < s.size())
            return HotKeyCodeFor(control, static_cast<uint8_t>(s[i + 2]));
        // Example: in "$$hX" the second '$' is skipped with the first, so the 'h' is not an escape
        // and the result is 0.
        ++i;  // the escape's second character is not the start of another
    }
    return 0;
}

// --- virtual methods ---

void TextStep(ScriptObject* receiver) {
    StaticTextObject& text = StaticTextObject::Of(receiver);
    // The virtual's integer argument is taken and not used.
    NativeArgs(receiver).Int();
    text.Step();
}

void EditStep(ScriptObject* receiver) {
    EditControlObject& edit = EditControlObject::Of(receiver);
    NativeArgs(receiver).Int();
    edit.Step();
}

// A first-button press toggles the check; nothing else is taken (so no help either).
void CheckInput(ScriptObject* receiver) {
    CheckButtonObject& check = CheckButtonObject::Of(receiver);
    NativeArgs args(receiver);
    // All four arguments are taken in order; only the second, the event kind, is used.
    args.Word();
    const int32_t kind = args.Int();
    args.Int();
    args.Int();
    int32_t answer = 0;
    if (kind == kInputPress) {
        check.Toggle();
        // A handled press answers -1, pushed as its bit pattern (0xFFFFFFFF); every other event
        // answers 0.
        answer = -1;
    }
    args.Stack().Push(static_cast<uint32_t>(answer));
}

// --- natives ---

// Pops the class, then x, y, the text and the id.
template <class Object>
constexpr NativeHandler CreateLabel =
    CreateNative<Object, "class", int32_t, int32_t, std::string_view, int32_t>;

// Pops the class, then x, y, width, height, the text and the id.
template <class Object>
constexpr NativeHandler CreateBox =
    CreateNative<Object, "class", int32_t, int32_t, int32_t, int32_t, std::string_view, int32_t>;

void GetWidth(ScriptObject* receiver) {
    StaticTextObject& text = StaticTextObject::Of(receiver);
    // Pushes the magnitude, so a fixed and a measured width read the same way.
    NativeArgs(receiver).Stack().Push(static_cast<uint32_t>(text.Width()));
}

void GetHeight(ScriptObject* receiver) {
    StaticTextObject& text = StaticTextObject::Of(receiver);
    NativeArgs(receiver).Stack().Push(static_cast<uint32_t>(text.Height()));
}

void SetFontNative(ScriptObject* receiver) {
    StaticTextObject& text = StaticTextObject::Of(receiver);
    const uint32_t value = NativeArgs(receiver).Word();
    // A script value of 0 means no font. SetFont is virtual, so a multi-line control re-wraps
    // here.
    text.SetFont(value != 0 ? Font::FromAddress(value) : nullptr);
}

void SetTextNative(ScriptObject* receiver) {
    StaticTextObject& text = StaticTextObject::Of(receiver);
    // Only Measure follows, so text set this way keeps the line breaks it was given.
    text.SetText(NativeArgs(receiver).Text());
}

}  // namespace

// --- StaticText ---

StaticTextObject::StaticTextObject(ZEMAClass* cls, int32_t x, int32_t y, std::string_view text, int32_t id,
                                   const char* fontName, uint32_t extraFields)
    : ControlObject(cls, 0, x, y, id, kStaticTextFieldCount - kControlFieldCount + extraFields),
      text_(String::FromBytes(text.data(), text.size())) {
    Font* font = InterfaceFont(this, fontName);
    // The field stores the font's script value (0 for none). font_ holds the same font weakly, and
    // TextFont reads both together.
    Own(kTextFont) = font != nullptr ? font->Address() : 0;
    font_ = WeakObject(font);
    // Entry 1 of the colour table is the normal text colour; the buttons add entries 2 and 3.
    Own(kTextColour) = ColourEntryAddress(this, 1);
    // Measure comes last because the measures need the font set just above.
    Measure();
}

Font* StaticTextObject::TextFont() const {
    return ObjectBesideField<Font>(Own(kTextFont), font_, kFontKind);
}

void StaticTextObject::Measure() {
    Font* font = TextFont();
    // Only fields below 1 are replaced. Storing the negated measure keeps them below 1, so they
    // are measured again each time, while a positive size stays fixed. Example: text 57 pixels
    // wide stores -57.
    if (Int(kTextWidth) < 1) SetInt(kTextWidth, -MeasureWidth(font, text_.Text()));
    if (Int(kTextHeight) < 1) SetInt(kTextHeight, -MeasureHeight(font, text_.Text()));
}

int32_t StaticTextObject::Width() {
    return Magnitude(Int(kTextWidth));
}

int32_t StaticTextObject::Height() {
    return Magnitude(Int(kTextHeight));
}

int32_t StaticTextObject::SetFont(Font* font) {
    Own(kTextFont) = font != nullptr ? font->Address() : 0;
    font_ = WeakObject(font);
    Measure();
    // The raw field is returned, so a measured height comes back negative, for example -12.
    return Int(kTextHeight);
}

void StaticTextObject::SetText(std::string_view text) {
    text_ = String::FromBytes(text.data(), text.size());
    Measure();
}

void StaticTextObject::Step() {
    const int32_t typed = Int(kTextTypedCount);
    // -1 means the whole text is shown and no reveal is running.
    if (typed == -1) return;
    // The speed is a script's value: kept within 0 and the text's length whatever it is.
    const int64_t next = (int64_t{typed} * 100 + Int(kTextTypingSpeed)) / 100;
    SetInt(kTextTypedCount, static_cast<int32_t>(std::clamp<int64_t>(next, 0, text_.Size())));
}

void StaticTextObject::DrawOwnText(ScreenBuffer& buffer, const char* text, int32_t x, int32_t y,
                                   uint32_t colourAddress, uint32_t flags) {
    const uint32_t colour = ColourAt(colourAddress);
    FontSwitch font(buffer, TextFont());
    const int32_t typed = Int(kTextTypedCount);
    // The reveal applies only while the speed is non-zero and the count is not -1; otherwise the
    // whole text is drawn.
    const bool revealing = Int(kTextTypingSpeed) != 0 && typed != -1;
    const int32_t hAlign = Int(kTextHorizontalAlign);
    const int32_t vAlign = Int(kTextVerticalAlign);
    if (!revealing) {
        buffer.DrawTextAligned(text, x, y, colour, hAlign, vAlign, flags);
        return;
    }
    // VisibleCharOffset turns the count of visible characters into a byte length of text. A
    // negative count is treated as 0.
    const String shown = String::FromBytes(text, ScreenBuffer::VisibleCharOffset(text, std::max(typed, 0)));
    buffer.DrawTextAligned(shown.Text(), x, y, colour, hAlign, vAlign, flags);
    // Once the count reaches the stored text's length, it becomes -1, so later draws and Steps
    // skip the reveal.
    if (std::max(typed, 0) >= static_cast<int64_t>(text_.Size())) SetInt(kTextTypedCount, -1);
}

void StaticTextObject::DrawOwnText(ScreenBuffer& buffer, const char* text, uint32_t colourAddress) {
    DrawOwnText(buffer, text, AbsoluteX(), AbsoluteY(), colourAddress, Own(kTextFlags));
}

void StaticTextObject::Draw(ScreenBuffer& buffer) {
    DrawOwnText(buffer, text_.Text(), Own(kTextColour));
}

// Rather than moving the box, the point is moved by the alignment shift. Example: for centred text
// 40 wide, x + 20 is tested. The 64-bit sums cannot overflow.
bool StaticTextObject::HitTest(int32_t x, int32_t y) {
    const int64_t w = Width();
    const int64_t h = Height();
    const int64_t px = x + AlignShift(Int(kTextHorizontalAlign), w);
    const int64_t py = y + AlignShift(Int(kTextVerticalAlign), h);
    return InBoxAtPlace(px, py, w, h);
}

StaticTextObject& StaticTextObject::Of(ScriptObject* receiver) {
    return ReceiverOf<StaticTextObject>(receiver, "StaticText object expected");
}

// --- TextButton, CheckButton ---

TextButtonObject::TextButtonObject(ZEMAClass* cls, int32_t x, int32_t y, std::string_view text, int32_t id,
                                   uint32_t extraFields)
    : StaticTextObject(cls, x, y, text, id, "TextButton",
                       kTextButtonFieldCount - kStaticTextFieldCount + extraFields) {
    // Entry 2 of the colour table is the highlight colour.
    Own(kTextHighlightColour) = ColourEntryAddress(this, 2);
    // Flags 3 turn on bit 1, the shadow, as well as bit 0.
    Own(kTextFlags) = 3;
    // Computed once, from the text the base constructor stored; a later SetText leaves the hot key
    // as it was.
    Own(kControlHotKey) = HotKeyOf(this, Text());
}

void TextButtonObject::Draw(ScreenBuffer& buffer) {
    // The highlight takes precedence over the normal colour.
    const uint32_t colour = Own(Highlighted() ? kTextHighlightColour : kTextColour);
    DrawOwnText(buffer, Text().Text(), colour);
}

CheckButtonObject::CheckButtonObject(ZEMAClass* cls, int32_t x, int32_t y, std::string_view text, int32_t id)
    : TextButtonObject(cls, x, y, text, id, kCheckButtonFieldCount - kTextButtonFieldCount) {
    Own(kCheckUncheckedColour) = ColourEntryAddress(this, 3);
}

void CheckButtonObject::Draw(ScreenBuffer& buffer) {
    // Precedence: highlighted, then checked in the normal colour, then the unchecked colour (entry
    // 3).
    const uint32_t colour = Own(Highlighted() ? kTextHighlightColour
                                : Checked()   ? kTextColour
                                              : kCheckUncheckedColour);
    DrawOwnText(buffer, Text().Text(), colour);
}

// --- MultiLineControl, MultiLineButton ---

MultiLineControlObject::MultiLineControlObject(ZEMAClass* cls, int32_t x, int32_t y, int32_t width,
                                               int32_t height, std::string_view text, int32_t id,
                                               uint32_t extraFields)
    : StaticTextObject(cls, x, y, text, id, "StaticText", extraFields) {
    // Only positive sizes become fixed; other values keep the measure the base constructor stored.
    if (width > 0) SetInt(kTextWidth, width);
    if (height > 0) SetInt(kTextHeight, height);
    // Re-applies the same font so that the override wraps the text to the width just fixed and
    // measures the wrapped text.
    SetFont(TextFont());
}

int32_t MultiLineControlObject::SetFont(Font* font) {
    const int32_t width = Int(kTextWidth);
    // Wrapping needs both a fixed width and a font. It rewrites a copy of the text, stores the
    // copy, and only then does the base SetFont measure, so the height is that of the wrapped
    // lines.
    if (width > 0 && font != nullptr) {
        String wrapped = Text();
        WrapText(wrapped, width, *font);
        SetStoredText(std::move(wrapped));
    }
    return StaticTextObject::SetFont(font);
}

void MultiLineControlObject::DrawWrapped(ScreenBuffer& buffer, uint32_t colourAddress, uint32_t flags) {
    const int64_t w = Width();
    const int64_t h = Height();
    const int64_t left = AbsoluteX();
    // The box's top is raised by the vertical alignment shift. Example: bottom alignment with a
    // height of 30 puts the top 30 pixels above AbsoluteY.
    const int64_t top = AbsoluteY() - AlignShift(Int(kTextVerticalAlign), h);
    const ClipGuard clip(buffer);
    // The clip is one pixel wider and taller than the measured box.
    buffer.IntersectClipRect(BoxRect(left, top, w + 1, h + 1));
    // Left is shifted by the horizontal alignment and y is left unshifted, because DrawOwnText
    // applies both alignments itself. SaturateInt32 brings the 64-bit sum back into range.
    DrawOwnText(buffer, Text().Text(), SaturateInt32(left + AlignShift(Int(kTextHorizontalAlign), w)),
                AbsoluteY(), colourAddress, flags);
}

void MultiLineControlObject::Draw(ScreenBuffer& buffer) {
    DrawWrapped(buffer, Own(kTextColour), Own(kTextFlags));
}

bool MultiLineControlObject::HitTest(int32_t x, int32_t y) {
    const int64_t w = Width();
    const int64_t h = Height();
    // Unlike StaticText's HitTest, the box is moved here, in absolute coordinates, rather than the
    // point.
    const int64_t left = AbsoluteX() + AlignShift(Int(kTextHorizontalAlign), w);
    const int64_t top = AbsoluteY() - AlignShift(Int(kTextVerticalAlign), h);
    return InBox(x, y, left, top, w, h);
}

MultiLineButtonObject::MultiLineButtonObject(ZEMAClass* cls, int32_t x, int32_t y, int32_t width,
                                             int32_t height, std::string_view text, int32_t id)
    : MultiLineControlObject(cls, x, y, width, height, text, id,
                             kTextButtonFieldCount - kStaticTextFieldCount) {
    Own(kTextFlags) = 1;
    Own(kTextHighlightColour) = ColourEntryAddress(this, 2);
}

void MultiLineButtonObject::Draw(ScreenBuffer& buffer) {
    // Bit 0 is forced on, whatever flags a script has set.
    DrawWrapped(buffer, Own(Highlighted() ? kTextHighlightColour : kTextColour), Own(kTextFlags) | 1u);
}

// --- EditControl ---

namespace {

// The buffer's bytes; FatalExep when they are not (or no longer) script memory.
char* BufferBytes(uint32_t buffer, int32_t capacity) {
    // The capacity is cast to unsigned; every caller passes a capacity that is 0 or more.
    return reinterpret_cast<char*>(ScriptWritable(buffer, static_cast<uint32_t>(capacity)));
}

String InitialText(uint32_t buffer, int32_t capacity) {
    // A capacity of 0 or below gives empty text without touching the buffer.
    if (capacity <= 0) return String();
    const char* bytes = BufferBytes(buffer, capacity);
    return String::FromBytes(bytes, static_cast<size_t>(capacity));
}

}  // namespace

EditControlObject::EditControlObject(ZEMAClass* cls, int32_t x, int32_t y, int32_t capacity, uint32_t buffer,
                                     int32_t id)
    : StaticTextObject(cls, x, y, InitialText(buffer, capacity).View(), id, "StaticText",
                       kEditFieldCount - kStaticTextFieldCount),
      buffer_(buffer),
      capacity_(std::max(capacity, 0)) {
    // Trace with Step: the caret starts at 16 and steps by 8. Since 24 is above 23, it is pinned
    // at 23, the step becomes -8, and it pauses; then 15 is below 16, so it is pinned at 16. The
    // caret thus alternates between 16 and 23, with 10-step pauses.
    SetInt(kEditCaretFirst, 16);
    SetInt(kEditCaretLast, 23);
    SetInt(kEditCaretStep, 8);
    SetInt(kEditCaretChar, 16);
    SetInt(kEditActive, 1);
}

uint32_t EditControlObject::BufferLength() const {
    if (capacity_ == 0) return 0;
    const char* bytes = BufferBytes(buffer_, capacity_);
    // The search for the terminator stays within the capacity.
    const void* end = std::memchr(bytes, 0, static_cast<size_t>(capacity_));
    // A script may have filled the whole buffer without a terminator: it then counts as full.
    return end != nullptr ? static_cast<uint32_t>(static_cast<const char*>(end) - bytes)
                          : static_cast<uint32_t>(capacity_);
}

String EditControlObject::BufferText() const {
    if (capacity_ == 0) return String();
    return String::FromBytes(BufferBytes(buffer_, capacity_), BufferLength());
}

void EditControlObject::AddChar(uint8_t c) {
    const uint32_t length = BufferLength();
    // Both the character and a terminator must fit. With a capacity of 8, a length of 6 appends; a
    // length of 7 does not.
    if (int64_t{length} + 1 < capacity_) {
        char* bytes = BufferBytes(buffer_, capacity_);
        bytes[length] = static_cast<char>(c);
        bytes[length + 1] = 0;
    }
    // The field is marked changed even when the character did not fit.
    SetInt(kEditChanged, 1);
}

void EditControlObject::Backspace() {
    const uint32_t length = BufferLength();
    // The last character is removed by writing a terminator over it.
    if (length > 0) BufferBytes(buffer_, capacity_)[length - 1] = 0;
    SetInt(kEditChanged, 1);
}

void EditControlObject::SetActive(bool active) {
    SetInt(kEditActive, active ? 1 : 0);
    // The default text is filled in only when switching off a field that has a buffer and holds no
    // text.
    if (active || capacity_ == 0 || BufferLength() != 0) return;
    // At most capacity - 1 characters are copied so the terminator fits. With a capacity of 1,
    // only the terminator is written.
    const size_t n = std::min(kEditEmptyText.size(), static_cast<size_t>(capacity_) - 1);
    char* bytes = BufferBytes(buffer_, capacity_);
    std::memcpy(bytes, kEditEmptyText.data(), n);
    bytes[n] = 0;
    SetInt(kEditChanged, 1);
}

void EditControlObject::Step() {
    StaticTextObject::Step();
    // While a pause runs, the caret is held and only the countdown moves.
    if (Int(kEditCaretPause) > 0) {
        SetInt(kEditCaretPause, Int(kEditCaretPause) - 1);
        return;
    }
    // The sum is taken in 64 bits so that a large step cannot overflow.
    const int64_t next = int64_t{Int(kEditCaretChar)} + Int(kEditCaretStep);
    const int32_t step = Int(kEditCaretStep);
    // Negating in unsigned arithmetic avoids the overflow of negating INT32_MIN.
    const int32_t negated = static_cast<int32_t>(0u - static_cast<uint32_t>(step));
    // Passing either end pins the caret to that end, reverses the step, and pauses for 10 steps.
    if (next < Int(kEditCaretFirst)) {
        SetInt(kEditCaretChar, Int(kEditCaretFirst));
        SetInt(kEditCaretStep, negated);
        SetInt(kEditCaretPause, 10);
    } else if (next > Int(kEditCaretLast)) {
        SetInt(kEditCaretChar, Int(kEditCaretLast));
        SetInt(kEditCaretStep, negated);
        SetInt(kEditCaretPause, 10);
    } else {
        SetInt(kEditCaretChar, static_cast<int32_t>(next));
    }
}

void EditControlObject::Draw(ScreenBuffer& buffer) {
    String shown = BufferText();
    if (Active()) {
        // Only the field's low byte is used, followed by a terminator.
        const char caret[2] = {static_cast<char>(Own(kEditCaretChar) & 0xFF), 0};
        shown += caret;
    }
    DrawOwnText(buffer, shown.Text(), Own(kTextColour));
}

CheckButtonObject& CheckButtonObject::Of(ScriptObject* receiver) {
    return ReceiverOf<CheckButtonObject>(receiver, "CheckButton object expected");
}

EditControlObject& EditControlObject::Of(ScriptObject* receiver) {
    return ReceiverOf<EditControlObject>(receiver, "Edit object expected");
}

// --- binders ---

void StaticText::Bind(ZEMAClass& target, const NativeClassRow& row) {
    // Virtual methods are set before BindNativeBase here, as in the check and edit binders.
    target.SetVirtualMethod(TextStep, kStepVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateLabel<StaticTextObject>, 0);
    target.SetMethod(GetWidth, 21);
    target.SetMethod(GetHeight, 22);
    BindFieldAddresses<StaticTextObject, 23, kTextFlags, kTextColour, kTextVerticalAlign,
                       kTextHorizontalAlign>(target);
    // Slot 27 pushes the font field's value; slots 29 and 31 push field addresses, which scripts
    // can write through.
    target.SetMethod(PushFieldValue<StaticTextObject, kTextFont>, 27);
    target.SetMethod(SetFontNative, 28);
    target.SetMethod(PushFieldAddress<StaticTextObject, kTextTypingSpeed>, 29);
    target.SetMethod(SetTextNative, 30);
}

void TextButton::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    target.SetMethod(CreateLabel<TextButtonObject>, 0);
}

void CheckButton::Bind(ZEMAClass& target, const NativeClassRow& row) {
    target.SetVirtualMethod(CheckInput, kInputEventVirtual);
    BindNativeBase(row, target);
    target.SetMethod(CreateLabel<CheckButtonObject>, 0);
    target.SetMethod(PushFieldAddress<CheckButtonObject, kCheckChecked>, 31);
}

void MultiLineControl::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    target.SetMethod(CreateBox<MultiLineControlObject>, 0);
}

void MultiLineButton::Bind(ZEMAClass& target, const NativeClassRow& row) {
    BindNativeBase(row, target);
    target.SetMethod(CreateBox<MultiLineButtonObject>, 0);
}

void EditControl::Bind(ZEMAClass& target, const NativeClassRow& row) {
    target.SetVirtualMethod(EditStep, kStepVirtual);
    BindNativeBase(row, target);
    // After the class, the pops are x, y, capacity, the buffer's script address, and the id.
    target.SetMethod(CreateNative<EditControlObject, "class", int32_t, int32_t, int32_t, uint32_t, int32_t>,
                     0);
}
