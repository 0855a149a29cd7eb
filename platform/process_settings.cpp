#include "platform/process_settings.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>

namespace {

// Fills the standard descriptor fd when it is closed. The descriptors below it are open by then, so
// the lowest free number, which open takes, is fd itself. Inherited by the programs this one starts,
// as standard descriptors are.
void OpenWhenClosed(int fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    if (open("/dev/null", O_RDWR) < 0) open("/", O_PATH);
}

}  // namespace

void InstallProcessSettings() {
    for (int fd = 0; fd <= 2; ++fd) OpenWhenClosed(fd);
    std::signal(SIGPIPE, SIG_IGN);
}
