// A private X display for the dialog tests: Xvfb started on the first free display number (it
// names the number it took), so that tests running at once never share or take another's display.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbDisplay {
  public:
    // Starts Xvfb and waits until it takes connections; Name() is empty and Error() says why when
    // it could not.
    XvfbDisplay();
    // Ends the server (when it still runs) and waits for it.
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N".
    const std::string& Name() const { return name_; }
    const std::string& Error() const { return error_; }
    pid_t Pid() const { return pid_; }
    // Kills the server at once (SIGKILL) and waits until it is gone: the display goes away.
    void Kill();

  private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};
