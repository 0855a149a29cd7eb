/*
 * Test support for the settings screens. It loads their pictures, fonts and texts into a
 * GameHarness, finds the on-screen middle of a control by hit-testing pixels, and schedules clicks
 * and key presses on the harness clock. It also reads settings files back as bytes and checks
 * whether a file starts packed. SettingsScreensTest sets the screen mode and loads the content
 * before Start.
 */
#include "tests/support/settings_screens.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/block_reader.h"
#include "foundation/engine_string.h"
#include "graphics/display.h"
#include "graphics/screen_surface.h"
#include "platform/key_table.h"
#include "ui/control.h"
#include "ui/dialog_window.h"

void AddSettingsScreensContent(GameHarness& game) {
    for (const char* picture : {"Misc\\Stars.dpf", "Misc\\SchemaLine.dpf"}) game.AddPicture(picture);
    game.AddPicture("Misc\\InputSettings.dpf", {.frames = 2});
    game.AddFont("BigMenu");
    game.AddFont("Science");
    std::vector<MessageText> texts = {
        {117, "OK"},       {119, "Cancel"},   {120, "Yes"},      {121, "No"},       {123, "Go on?"},
        {314, "Keys"},     {315, "Options"},  {326, "Mouse"},    {327, "No mouse"}, {329, "Reload"},
        {330, "Screen"},   {331, "Colours"},  {332, "Kind"},     {333, "Sound"},    {334, "Music"},
        {335, "Full"},     {336, "Window"},   {337, "8 bits"},   {338, "16 bits"},  {339, "Restart"},
        {356, "Switch 2"}, {357, "Switch 3"}, {396, "Joystick"}, {400, "None"},     {401, "First"},
        {402, "Second"},   {472, "Switch 4"}};
    // Adds nine row texts, "Row 317" to "Row 325".
    for (uint32_t n = 317; n <= 325; ++n) texts.push_back({n, "Row " + std::to_string(n)});
    game.AddMessages("system.mes", texts);
    game.AddMessages("Keys.mes", {{0x25, "Left"}, {0x4B, "K"}});
}

ScreenPoint ControlPlace(GameHarness& game, const std::function<void(DialogWindow&)>& build, int32_t id) {
    // A throwaway window with no cursor; build fills it, and its controls are cleared before it
    // goes.
    DialogWindow window(&game.Cpu(), &game.Screen(), nullptr);
    build(window);
    const ScreenSurface* surface = game.Screen().Surface();
    // With no surface, width and height are 0, the search loops never run, and the default point
    // comes back.
    const int32_t width = surface != nullptr ? surface->Width() : 0;
    const int32_t height = surface != nullptr ? surface->Height() : 0;
    // The middle of the pixels the control takes, looked for around its anchor.
    ScreenPoint found;
    if (ControlObject* control = window.FindControl(id)) {
        const int32_t ax = control->AbsoluteX();
        const int32_t ay = control->AbsoluteY();
        int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        // The search covers 80 rows by 400 columns around the anchor, clipped to the screen. Hits
        // spanning x 100 to 140 and y 50 to 60 give (120, 55). Pixels of the control outside the
        // box are not counted.
        for (int32_t y = std::max(ay - 40, 0); y < std::min(ay + 40, height); ++y) {
            for (int32_t x = std::max(ax - 200, 0); x < std::min(ax + 200, width); ++x) {
                if (!control->HitTest(x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // If no pixel hits, the default ScreenPoint is returned.
        if (right >= 0) found = {(left + right) / 2, (top + bottom) / 2};
    }
    window.ClearControls();
    return found;
}

SettingsScreensTest::SettingsScreensTest() {
    game.Settings().screenFlags = 1;  // DirectDraw: the headless screen's own 565
    AddSettingsScreensContent(game);
    device.SetMouseEnabled(true);
}

void SettingsScreensTest::Start() {
    game.Start();
}

void SettingsScreensTest::ClickAt(uint32_t time, ScreenPoint point) {
    // this is captured, so the test object must outlive the scheduled actions.
    game.At(time, [this, point] {
        game.MovePointer(point.x, point.y);
        game.SetButton(VK_LBUTTON, true);
    });
    game.At(time + 80, [this] { game.SetButton(VK_LBUTTON, false); });
}

uint32_t SettingsScreensTest::Clicks(const std::vector<ScreenPoint>& points) {
    uint32_t t = game.Now();
    // The first click comes 400 ms after now and each later one 400 ms after the last. The return
    // is the last click's time, whose release at +80 is still pending.
    for (const ScreenPoint& point : points) ClickAt(t += 400, point);
    return t;
}

void SettingsScreensTest::KeyAt(uint32_t time, int32_t key, bool* pressed) {
    game.At(time, [this, key, pressed] {
        game.PressKey(key);
        // pressed is set only when the press action runs, so the test can tell that it has
        // happened.
        if (pressed != nullptr) *pressed = true;
    });
    game.At(time + 80, [this, key] { game.ReleaseKey(key); });
}

ScreenPoint SettingsScreensTest::Where(const std::function<void(DialogWindow&)>& build, int32_t id) {
    return ControlPlace(game, build, id);
}

std::string SettingsScreensTest::FileBytes(const std::string& name) const {
    return SettingsFileBytes(name);
}

std::string SettingsFileBytes(const std::string& name) {
    // A missing file gives an empty string, the same as an empty file.
    if (!std::filesystem::exists(name)) return "";
    FileBlockReader reader;
    reader.Open(String(name.c_str()));
    std::string bytes(reader.Size(), '\0');
    // The string is cut to what Read reports, so a short read gives fewer bytes than Size.
    bytes.resize(reader.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

bool SettingsScreensTest::FilePacked(const std::string& name) const {
    // head starts zeroed, so unread bytes stay 0. A missing file never matches, but a file holding
    // only "SEPK" matches the six bytes.
    std::ifstream in(name, std::ios::binary);
    char head[6] = {};
    in.read(head, sizeof head);
    return std::string(head, sizeof head) == std::string("SEPK\0\0", 6);
}
