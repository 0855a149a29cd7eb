#include "platform/process_settings.h"

#include <csignal>

void InstallProcessSettings() {
    std::signal(SIGPIPE, SIG_IGN);
}
