// The display a window is on, as it is now. SDL's X11 driver reads the displays' sizes once, when it
// starts, and tells of no later change: a screen resized through RandR while the program runs
// (docking, a projector, another program) leaves it reporting the old size. Under X11 the sizes are
// asked of the X server, and its RandR notices come as events.
#pragma once

#include <SDL.h>

struct DisplayArea {
    SDL_Rect bounds{};  // the whole display
    SDL_Rect usable{};  // less the desktop's panels
};
bool operator==(const DisplayArea& a, const DisplayArea& b);

// Main thread. The display the window is on; false when there is none to be found.
bool CurrentDisplayArea(SDL_Window* window, DisplayArea* area);
// Main thread, once the window is made: the X server's RandR notices come as SDL_SYSWMEVENT events.
void WatchDisplayChanges(SDL_Window* window);
// The event may tell of a display that changed its size or of the window taken to another display.
bool MayChangeDisplay(const SDL_Event& event);
