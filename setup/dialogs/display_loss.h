// A display that goes away in the middle of a run, or refuses a request of the dialogs. The
// toolkit's own handlers end the process at once, wherever the tool is (an install half-extracted,
// left for the journal to undo by the next run); ours let the tool end as an interrupted tool ends,
// rolling an install back first.
#pragma once

#include <string>

// While the object lives, a lost connection to the default display (an X11 one; another keeps the
// toolkit's handlers) calls lost with an empty reason, and an X protocol error the toolkit did not
// expect (one outside its error traps, which it would end the process for) calls lost with the
// display's text for the error. Either way lost is called on the thread that found it, which then
// never returns to the toolkit: lost must see that the process ends. Errors the toolkit traps stay
// its own. Errors that only say a window of ours is not there come to nothing, whenever they are
// read, inside the toolkit's traps too: another client destroyed the window, and the toolkit asked
// something of it, or of what it made to draw in it, before it read so. The window's dialog sees
// its destruction.
class DisplayLossWatch {
  public:
    explicit DisplayLossWatch(void (*lost)(const std::string& reason));
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

  private:
    bool watching_ = false;
};
