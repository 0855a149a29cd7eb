// A display that goes away in the middle of a run. The toolkit's own handler ends the process at
// once, wherever the tool is (an install half-extracted, left for the journal to undo by the next
// run); ours lets the tool end as an interrupted tool ends, rolling an install back first.
#pragma once

// While the object lives, a lost connection to the default display (an X11 one; another keeps the
// toolkit's handler) calls lost on the thread that found it; that thread then never returns to the
// toolkit (returning would end the process): lost must see that the process ends.
class DisplayLossWatch {
  public:
    explicit DisplayLossWatch(void (*lost)());
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

  private:
    bool watching_ = false;
};
