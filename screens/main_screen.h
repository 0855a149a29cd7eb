// The main screen: the first screen of a normal start and the one the whole game is played from. A
// modal window over a moving star field with the ship in the middle, the notice and the version in
// the lower corners and a menu column in the upper right; MenuHandler carries out the menu.
#pragma once

#include "foundation/engine_string.h"
#include "foundation/version_words.h"

class DialogWindow;
class Processor;

// "1.11b" when the build is 0, else "1.11.03a".
String FormatVersion(const VersionWords& version);
// The number that tells versions apart; the letter takes no part.
int32_t VersionNumber(const VersionWords& version);

// Fills the window with the screen, laid out for the display's size: the star field, the ship, the
// labels and the main column.
void BuildMainScreen(DialogWindow& window);
// The main screen follows the window it is shown in: a display that changed under the window is
// built again in the window's size (RebuildGameScreen), and a screen laid out for another size than
// the display's now is laid out again, with the column it showed. Nothing before BuildMainScreen.
void FollowWindowSize(DialogWindow& window);
// Forgets the size the screen was laid out for (the start of a main screen).
void ForgetMainScreenSize();
// Builds the screen, runs it with the key mapping of "Keys.INPD" until the player quits, and
// destroys it.
void MainScreen();
