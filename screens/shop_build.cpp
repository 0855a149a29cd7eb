// The shop window's build (event 8): every control is made again by class name after each change.
#include <algorithm>
#include <string>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/script_memory.h"
#include "foundation/word.h"
#include "graphics/display.h"
#include "graphics/frame.h"
#include "graphics/image.h"
#include "graphics/screen_surface.h"
#include "screens/screen_helpers.h"
#include "screens/shop_dialog.h"
#include "script/method_runner.h"
#include "script/object_manager.h"
#include "script/object_walk.h"
#include "script/processor.h"
#include "shell/game_ids.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/help_topics.h"
#include "ui/text_controls.h"
#include "ui/visual.h"
#include "ui/window_services.h"
#include "world/option.h"
#include "world/player.h"
#include "world/running_processor.h"
#include "world/ship.h"
#include "world/slot.h"

namespace {

// Vertical distance between the tool buttons in the right-hand column.
constexpr int32_t kButtonStep = 25;
// The rows below the tool buttons are closer, and the first of them a little closer still, so that
// the text of a column with one customer ends a few pixels above y 200, where the all-items shop
// puts its fields.
constexpr int32_t kRowStep = 20;
constexpr int32_t kFirstRowStep = 21;
// Customer buttons take consecutive ids from kShopFirstCustomerId, so at most this many fit.
constexpr int32_t kMaxCustomers = kShopLastCustomerId - kShopFirstCustomerId + 1;

// A button's id, its SystemMessage number and its help topic.
struct ButtonText {
    int32_t id;
    uint32_t text;
    int32_t help;
};
constexpr ButtonText kToolButtons[] = {{kShopSellId, 182, kHelpShopSell},
                                       {kShopRechargeId, 345, kHelpShopRecharge},
                                       {kShopInformationId, 104, kHelpShopInformation},
                                       {kShopCloseId, 102, kHelpShopClose}};
constexpr ButtonText kShipItems{kShopShipItemsId, 477, kHelpShopShipItems};
constexpr ButtonText kPlayerItems{kShopPlayerItemsId, 478, kHelpShopPlayerItems};
constexpr ButtonText kShipWindow{kShopShipWindowId, 183, kHelpShopShipWindow};
constexpr ButtonText kSecondShip{kShopSecondShipId, 189, kHelpShopSecondShip};
constexpr uint32_t kMoneyUnitText = 310;

// The script's extra controls are added twice, with 0 pushed before the built-in controls are made
// and 1 after them.
void CallExtraControls(ShopDialogObject& shop, int32_t when) {
    MethodRunner& runner = RunnerOf(&shop);
    runner.DataStack().Push(Word(when));
    runner.CallVirtual(&shop, kShopExtraControlsVirtual);
}

int32_t ScreenWidth(DialogWindow& window) {
    const ScreenSurface* surface = ScreenSurfaceOf(window);
    // Falls back to a width of 640 when the window has no screen surface.
    return surface != nullptr ? surface->Width() : 640;
}

// A label or button of a text kept in script memory while the control is made (it copies it).
ControlObject& TextControl(ShopDialogObject& shop, const char* className, int32_t id, const std::string& text,
                           int32_t x, int32_t y, int32_t align) {
    MadeControl<StaticTextObject> control = NewTextControl(ShopProcessor(shop), className, x, y, text, id);
    control->SetInt(kTextHorizontalAlign, align);
    return AddOwned(shop.Window(), std::move(control));
}

ControlObject& MessageControl(ShopDialogObject& shop, const char* className, const ButtonText& button,
                              int32_t x, int32_t y) {
    const String message = SystemMessage(ShopProcessor(shop), button.text);
    // Alignment 2 is used for every right-column control, which are all placed at the same x.
    ControlObject& control = TextControl(shop, className, button.id, std::string(message.View()), x, y, 2);
    control.SetHelpText(kHelpFile, button.help);
    return control;
}

void PictureControl(ShopDialogObject& shop, Image* picture, int32_t id, int32_t x, int32_t y) {
    // A missing picture gives no control and no error.
    if (picture == nullptr) return;
    AddOwned(shop.Window(),
             MakeControl(ShopProcessor(shop), "Control", {picture->Address(), Word(x), Word(y), Word(id)}));
}

// The width and height one slot control takes.
void SlotCell(ShopDialogObject& shop, int32_t& width, int32_t& height) {
    width = height = 40;
    Image* picture = shop.SlotPicture();
    Frame* frame = picture != nullptr && picture->FrameCount() > 0 ? picture->GetFrame(0) : nullptr;
    if (frame == nullptr) return;
    // Frame sizes are capped at 1000 so the grid positions derived from them stay in range.
    width = static_cast<int32_t>(std::min<uint32_t>(frame->Width(), 1000));
    height = static_cast<int32_t>(std::min<uint32_t>(frame->Height(), 1000));
}

void AddCustomers(ShopDialogObject& shop, int32_t x, int32_t& y) {
    auto* list = PlayerList(ShopProcessor(shop));
    if (list == nullptr) return;
    const String unit = SystemMessage(ShopProcessor(shop), kMoneyUnitText);
    // Making a button runs its class's scripts, which may change the list: the walk goes over the
    // players there when it began, and a button's number is its player's place among those still
    // there, where the command looks for it.
    const ObjectWalk<> walk(ObjectWalk<>::ItemsOf(list->ObjectList()));
    int32_t index = 0;
    walk.ForEachAlive([&](ScriptObject& entry) {
        auto* player = dynamic_cast<PlayerObject*>(&entry);
        // Entries past kMaxCustomers get no button. index counts entries that are not players too,
        // so button ids follow list places.
        if (index >= kMaxCustomers) return;
        if (player != nullptr) {
            const std::string label = std::string(player->Name().View()) + " : " +
                                      std::to_string(player->MoneyUnits()) + " " + std::string(unit.View());
            TextControl(shop, "TextButton", kShopFirstCustomerId + index, label, x, y, 2)
                .SetHelpText(kHelpFile, kHelpShopCustomer);
            // Only players move the row down; other entries take an id but no space.
            y += kRowStep;
        }
        ++index;
    });
}

void AddStockGrid(ShopDialogObject& shop, int32_t cellW, int32_t cellH) {
    const int32_t columns = shop.GridColumns();
    const int32_t rows = shop.GridRows();
    const int32_t x0 = shop.GridX();
    const int32_t y0 = shop.GridY();
    // int64_t keeps ScrollRow times columns from overflowing before the compare with StockCount.
    const int64_t first = int64_t{shop.ScrollRow()} * columns;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int64_t index = first + int64_t{r} * columns + c;
            // The first index past the stock ends both loops, since later cells are past it too.
            if (index < 0 || index >= shop.StockCount()) return;
            if (SlotObject* slot = shop.StockAt(static_cast<uint32_t>(index)))
                ShopDialog::AddSlotControl(shop, *slot, x0 + c * cellW, y0 + r * cellH);
        }
    }
}

void AddLowerPane(ShopDialogObject& shop, int32_t x0, int32_t y0, int32_t cellW, int32_t cellH,
                  int32_t perRow) {
    // Clearing runs the rows' script destructors: the ship and the player are asked for after it.
    shop.ClearItemRows();
    int32_t k = 0;
    auto place = [&](SlotObject& slot) {
        // Cells fill row by row: with 4 per row, the sixth slot (k = 5) goes to column 1 of row 1.
        ShopDialog::AddSlotControl(shop, slot, x0 + (k % perRow) * cellW, y0 + (k / perRow) * cellH);
        ++k;
    };
    // Page 0 places the ship's plain slots directly; any other page gives each of the player's
    // items an item row made by AddItemRow.
    if (shop.Page() == 0) {
        ShipObject* ship = shop.CustomerShip();
        for (uint32_t i = 0; ship != nullptr && i < ship->SlotCount(kPlainGroup); ++i) {
            if (SlotObject* slot = ship->SlotAt(kPlainGroup, static_cast<int32_t>(i))) place(*slot);
        }
        return;
    }
    PlayerObject* player = shop.Customer();
    if (player == nullptr) return;
    for (ScriptObject* item : player->Items()) {
        if (auto* option = dynamic_cast<OptionObject*>(item)) place(shop.AddItemRow(option));
    }
}

}  // namespace

void ShopDialog::Build(ShopDialogObject& shop) {
    DialogWindow& window = shop.Window();
    // The flag is set before the fill call, so a Build reached during it does not fill the stock
    // again.
    if (!shop.StockFilled()) {
        shop.SetStockFilled();
        RunnerOf(&shop).CallVirtual(&shop, kShopFillStockVirtual);
    }
    // For example scroll row 2, 3 rows and 4 columns show up to item 20; with 21 items in stock,
    // more lie below.
    const int64_t shown = (int64_t{shop.ScrollRow()} + shop.GridRows()) * shop.GridColumns();
    shop.SetMoreBelow(shown < shop.StockCount());

    // All controls are dropped and remade; slot controls are forgotten too, so no old one is still
    // listed.
    window.SetSkipDraw();
    window.ClearControls();
    shop.ForgetSlotControls();
    CallExtraControls(shop, 0);
    window.SetHelp(kHelpShop, String(kHelpFile));

    const int32_t w = ScreenWidth(window);
    // The whole right column is placed at 10 pixels from the screen edge.
    const int32_t column = w - 10;
    TextControl(shop, "StaticText", kShopCaptionId, std::string(GTTClass::CallGetName(&shop).View()), 10, 10,
                0);
    PictureControl(shop, shop.LinePicture(), kShopLineId, 10, 30);
    int32_t y = 10;
    for (const ButtonText& button : kToolButtons) {
        MessageControl(shop, "TextButton", button, column, y);
        y += kButtonStep;
    }
    // After the four tool buttons y is 110; this brings it to 106, so the page buttons sit at 106
    // and 126 and customers start at 146.
    y += kFirstRowStep - kButtonStep;
    // The button for the page shown is static text, so it cannot be clicked again.
    MessageControl(shop, shop.Page() == 0 ? "StaticText" : "TextButton", kShipItems, column, y);
    y += kRowStep;
    MessageControl(shop, shop.Page() == 1 ? "StaticText" : "TextButton", kPlayerItems, column, y);
    y += kRowStep;
    AddCustomers(shop, column, y);
    MessageControl(shop, "TextButton", kShipWindow, column, y);
    y += kRowStep;
    MessageControl(shop, "TextButton", kSecondShip, column, y);

    int32_t cellW = 0;
    int32_t cellH = 0;
    SlotCell(shop, cellW, cellH);
    AddStockGrid(shop, cellW, cellH);
    // Scroll arrows sit 10 pixels right of the grid: the down arrow at the last row, the up arrow
    // at the first.
    const int32_t gridRight = shop.GridX() + shop.GridColumns() * cellW + 10;
    const int32_t gridTop = shop.GridY();
    if (shop.MoreBelow())
        PictureControl(shop, shop.DownPicture(), kShopScrollDownId, gridRight,
                       gridTop + std::max(0, shop.GridRows() - 1) * cellH);
    if (shop.ScrollRow() != 0) PictureControl(shop, shop.UpPicture(), kShopScrollUpId, gridRight, gridTop);
    if (shop.LowerPaneShown()) {
        const int32_t paneTop = gridTop + shop.GridRows() * cellH + 20;
        // perRow is at least 1, so a grid of zero columns still gives a usable divisor in
        // AddLowerPane.
        AddLowerPane(shop, shop.GridX(), paneTop, cellW, cellH, std::max(shop.GridColumns(), 1));
    }
    CallExtraControls(shop, 1);
}
