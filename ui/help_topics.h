// The entries of "Help.mes" the game's own windows ask for: the tips a screen shows the first time,
// the help F1 shows for a window, and the help of a control (the second button over it). A message
// file the game runs with holds a text for each of them, in every language: a missing one is an
// engine error that ends the game.
#pragma once

#include <array>
#include <cstdint>

// The help file of the game's windows.
constexpr const char* kHelpFile = "Help.mes";

// Name and number of each entry, in one place.
#define VONDREL_HELP_TOPICS(X)                                         \
    X(GalaxyMap, 3) /* the galaxy map's tips */                        \
    X(ShipPage, 4)  /* the ship window's pages */                      \
    X(GuidePage, 8)                                                    \
    X(EquipmentPage, 10)                                               \
    X(PilotPage, 12) /* the player screen's pages, in page order */    \
    X(QuestsPage, 13)                                                  \
    X(DeedsPage, 14)                                                   \
    X(AchievementsPage, 15)                                            \
    X(SkillsPage, 16)                                                  \
    X(PilotName, 17) /* a name field of the player screen */           \
    X(SplitTool, 20) /* the ship window's buttons */                   \
    X(DiscardTool, 21)                                                 \
    X(ConfigureTool, 22)                                               \
    X(ShipClose, 23)                                                   \
    X(ShipPageTab, 24)                                                 \
    X(EquipmentPageTab, 25)                                            \
    X(GuidePageTab, 26)                                                \
    X(CargoView, 27)                                                   \
    X(StockView, 28)                                                   \
    X(Shop, 30)         /* the shop's tips */                          \
    X(GalaxyButton, 40) /* a planet window's buttons */                \
    X(GameMenuButton, 41)                                              \
    X(GameTime, 42)   /* the date of a planet or star-system window */ \
    X(ShopClose, 102) /* the shop's buttons */                         \
    X(ShopInformation, 104)                                            \
    X(ShopSell, 182)                                                   \
    X(ShopShipWindow, 183)                                             \
    X(ShopSecondShip, 189)                                             \
    X(ShopCustomer, 310) /* the money unit in each pilot's button */   \
    X(ShopRecharge, 345)                                               \
    X(ShopShipItems, 477)                                              \
    X(ShopPlayerItems, 478)

#define VONDREL_HELP_ENUM(name, number) kHelp##name = number,
enum HelpTopic : int32_t { VONDREL_HELP_TOPICS(VONDREL_HELP_ENUM) };
#undef VONDREL_HELP_ENUM

#define VONDREL_HELP_ENTRY(name, number) kHelp##name,
// Every entry above.
inline constexpr std::array kHelpTopics{VONDREL_HELP_TOPICS(VONDREL_HELP_ENTRY)};
#undef VONDREL_HELP_ENTRY
