// The shop window's messages (event 7): tips at the start, hints, the wheel, the buttons, clicks
// on slots and closing; and the pointer that shows the hand or the tool.
#include <algorithm>

#include "foundation/exceptions.h"
#include "screens/hand.h"
#include "screens/screen_helpers.h"
#include "screens/shop_dialog.h"
#include "script/method_runner.h"
#include "script/object_manager.h"
#include "script/processor.h"
#include "ui/control.h"
#include "ui/dialog_window.h"
#include "ui/help_topics.h"
#include "ui/visual.h"
#include "world/option.h"
#include "world/player.h"
#include "world/slot.h"

namespace {

constexpr const char* kShopTipsEvent = "HELP_SHOP";
constexpr int32_t kInformationPointer = 1;
constexpr int32_t kSellingPointer = 4;

void Refresh(ShopDialogObject& shop) {
    ShopDialog::CallBuild(shop);
}

// The slot a control of the window shows, or null when it is no slot control.
SlotObject* SlotOfControl(ShopDialogObject& shop, int32_t id) {
    return shop.SlotOfControl(id);
}

// Scrolls by whole grid rows and clamps to the last row that still fills the grid. For example, 4
// columns, 10 stock items and 2 visible rows give 3 lines, so the row stays in 0..1. With no
// columns it does nothing, which avoids dividing by zero.
void Scroll(ShopDialogObject& shop, int64_t rows) {
    const int64_t columns = shop.GridColumns();
    if (columns == 0) return;
    // Ceiling division, so a partly filled last line still counts as a line.
    const int64_t lines = (int64_t{shop.StockCount()} + columns - 1) / columns;
    const int64_t last = std::max<int64_t>(0, lines - shop.GridRows());
    shop.SetScrollRow(static_cast<int32_t>(std::clamp<int64_t>(shop.ScrollRow() + rows, 0, last)));
    Refresh(shop);
}

// When an item is held, it is sold. When nothing is held, the button toggles between the selling
// tool and the normal tool.
void SellCommand(ShopDialogObject& shop) {
    if (OptionObject* held = shop.Held()) {
        // The sale ran scripts: only what a live shop still holds goes back into its stock.
        if (ShopDialog::CallSell(shop, *held) && shop.Alive() && shop.Held() == held) {
            shop.SetHeld(nullptr);
            shop.Restock(*held, nullptr);
        }
        Refresh(shop);
    } else {
        shop.SetToolMode(shop.ToolMode() == kShopToolSelling ? kShopToolNormal : kShopToolSelling);
    }
}

// When an item is held, its item window opens. When nothing is held, the button toggles between
// the information tool and the normal tool.
void InformationCommand(ShopDialogObject& shop) {
    if (OptionObject* held = shop.Held()) {
        ShopDialog::ShowItemWindow(shop, *held);
        return;
    }
    shop.SetToolMode(shop.ToolMode() == kShopToolInformation ? kShopToolNormal : kShopToolInformation);
}

// Maps the button to a position in the player list by its distance from kShopFirstCustomerId. For
// example, kShopFirstCustomerId + 2 selects the third node. A shorter list or a non-player at that
// position changes nothing and does not rebuild the window.
void CustomerCommand(ShopDialogObject& shop, int32_t id) {
    auto* list = PlayerList(ShopProcessor(shop));
    if (list == nullptr) return;
    int32_t index = 0;
    for (auto* node = list->ObjectList().Head(); node != nullptr; node = node->next, ++index) {
        if (index != id - kShopFirstCustomerId) continue;
        auto* player = dynamic_cast<PlayerObject*>(node->item);
        if (player == nullptr) return;
        // Clicking the current customer opens their player screen. Clicking any other player makes
        // that player the customer.
        if (player == shop.Customer()) {
            // The player screen shows the list's current player.
            list->Seek(static_cast<uint32_t>(index));
            ShopDialog::ShowPlayerScreen(shop, *player);
        } else {
            shop.SetCustomer(player);
        }
        Refresh(shop);
        return;
    }
}

// Fixed buttons are matched first, then the customer range, then slot controls. An identifier that
// matches none of these is ignored.
void Command(ShopDialogObject& shop, int32_t id) {
    switch (id) {
        case kShopSellId:
            SellCommand(shop);
            return;
        case kShopInformationId:
            InformationCommand(shop);
            return;
        case kShopCloseId:
            shop.Window().PostMessage(kEventClose, 0, 0);
            return;
        case kShopShipWindowId:
            ShopDialog::OpenShipWindow(shop, false);
            return;
        case kShopSecondShipId:
            ShopDialog::OpenShipWindow(shop, true);
            return;
        case kShopScrollUpId:
            Scroll(shop, -1);
            return;
        case kShopScrollDownId:
            Scroll(shop, 1);
            return;
        case kShopRechargeId:
            ShopDialog::Recharge(shop);
            return;
        case kShopPlayerItemsId:
        case kShopShipItemsId: {
            // The player-items button selects page 1 and the ship-items button page 0. Choosing
            // the page already shown skips the rebuild.
            const int32_t page = id == kShopPlayerItemsId ? 1 : 0;
            if (shop.Page() == page) return;
            shop.SetPage(page);
            Refresh(shop);
            return;
        }
        default:
            break;
    }
    if (id >= kShopFirstCustomerId && id <= kShopLastCustomerId) {
        CustomerCommand(shop, id);
        return;
    }
    if (SlotObject* slot = SlotOfControl(shop, id)) ShopDialog::ClickSlot(shop, *slot);
}

}  // namespace

// For hint, secondary and click events, p2 carries the control identifier. For the wheel, p1
// carries the wheel amount.
void ShopDialog::OnWindowMessage(ShopDialogObject& shop, int32_t code, int32_t p1, int32_t p2) {
    switch (code) {
        case kEventStart:
            ShowHelpOnce(ShopProcessor(shop), &shop.Window(), kShopTipsEvent, kHelpShop);
            return;
        case kEventRest:
            // A hint appears only when the control is a slot that holds a first item.
            if (SlotObject* slot = SlotOfControl(shop, p2); slot != nullptr && slot->First() != nullptr)
                shop.Window().SetHint(GTTClass::CallGetName(slot->First()));
            return;
        case kEventSecondary:
            // A secondary click with p2 at 0 drops any active tool back to normal before the slot
            // lookup.
            if (p2 == 0 && shop.ToolMode() != kShopToolNormal) shop.SetToolMode(kShopToolNormal);
            if (SlotObject* slot = SlotOfControl(shop, p2); slot != nullptr && slot->First() != nullptr)
                ShowItemWindow(shop, *slot->First());
            return;
        case kEventWheel:
            // The wheel amount is negated, so a positive amount scrolls towards the top.
            Scroll(shop, -int64_t{p1});
            return;
        case kEventClose:
            // When Close refuses, the window stays open unchanged. Otherwise it is rebuilt and
            // given result 1.
            if (!Close(shop)) return;
            Refresh(shop);
            shop.Window().SetResult(1);
            return;
        case kEventPrimary:
        case kEventDoubleClick:
            Command(shop, p2);
            return;
        default:
            return;
    }
}

void ShopDialog::UpdatePointer(ShopDialogObject& shop) {
    // Information and selling modes pick their own pointer entry. Any other mode uses entry 0, and
    // the held item is passed along as well.
    const int32_t entry = shop.ToolMode() == kShopToolInformation ? kInformationPointer
                          : shop.ToolMode() == kShopToolSelling   ? kSellingPointer
                                                                  : 0;
    ShowHandPointer(shop.Window(), shop.Held(), entry);
}
