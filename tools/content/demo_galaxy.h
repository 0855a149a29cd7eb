// The demo game's galaxy: three star systems on the galaxy map, two planets in each, every planet
// named and described in both languages; the planets' own windows (the first system's show the
// system with its two planets, where one opens the shop and the other tells about itself; the
// others' each open a shop); and a conversation with the foreman of one planet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/fd_writer.h"
#include "tools/content/script_subclass.h"

// The table is kDemoStarSystemTable; the first system, kDemoStarSystemName, is where a new pilot
// stands, at its shop's planet (demo_content.h).

struct DemoPlanetPlace {
    const char* cls;
    const char* name;
    int32_t x, y, id;
};
struct DemoSystemPlace {
    const char* name;
    const char* windowClass;
    int32_t mapX, mapY;
    std::vector<DemoPlanetPlace> planets;
};
// The systems in table order, with their planets as their windows place them.
const std::vector<DemoSystemPlace>& DemoGalaxy();

// The window of a planet of the second system has a button that opens its conversation; every
// planet's window has one that opens a shop, below the conversation's where there is one (the first
// system's window, which shows both its planets, below them).
constexpr int32_t kDemoTalkButtonId = 30;
constexpr int32_t kDemoShopButtonId = 33;
constexpr int32_t kDemoPlanetButtonX = 330;
constexpr int32_t kDemoPlanetButtonY = 280;
constexpr int32_t kDemoPlanetButtonStep = 30;
constexpr int32_t kDemoOrbitShopButtonX = 245;
constexpr int32_t kDemoOrbitShopButtonY = 330;
// A planet's window places its own picture here; the map's star of a system stands at its place.
constexpr int32_t kDemoPlanetViewX = 180;
constexpr int32_t kDemoPlanetViewY = 250;

class DemoScript;

// The star systems' music, the CD's track kDemoSystemCdTrack looped, is started by each star-system
// window as it is made, and the scene reset that ends the galaxy makes the windows again: a script
// that leaves the galaxy stops the disc after it (through "SoundSystem", which its class must use).
void StopSystemMusic(DemoScript& s);

// The script classes: the star-system windows, the planets, the planets' windows.
std::vector<ScriptSubclass> DemoGalaxyClasses();
// The table, the systems' description entries, and the message and characteristics files of the
// planets and the conversation.
std::vector<FdEntry> DemoGalaxyFiles();
