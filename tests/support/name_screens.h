// What the screens that take a typed name need in a started game: the high-score name entry (a
// scenario "Arena" whose table is empty), the player screen, and the player set-up's all-items shop;
// and pilots typing with the keys a player binds.
#pragma once

#include <string>

class GameHarness;
class InputDevice;
class PlayerObject;
struct DialogKeys;

// Before Start: the name entry's and the high-score list's pictures, fonts and texts, and the
// scenario class "Arena".
void AddHighScoreScreens(GameHarness& game);
// After Start: an "Arena" as the game's scenario (object 27).
void KeepArenaScenario(GameHarness& game);
// Before Start: the player screen's pictures, font and texts.
void AddPlayerScreen(GameHarness& game);
// Runs the player screen as the ship window opens it: over a window of the game, on its device.
void RunPlayerScreen(GameHarness& game, InputDevice& input);
// Before Start: the shop's content, "AllItems.lst" with one item, one default pilot "Ann" and the
// key mapping of "Keys.INPD" on the keys given, which reads the mouse.
void AddPlayerSetup(GameHarness& game, const DialogKeys& keys);
// A pilot with a keyboard device on the keys given, at the end of the player list.
PlayerObject& AddTypist(GameHarness& game, const std::string& name, const DialogKeys& keys);
