/*
 * Makes a folder the process's working folder for the object's lifetime, holding a descriptor of
 * the old one so the destructor can return there by fchdir.
 */
#include "setup/entered_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/exceptions.h"

EnteredFolder::EnteredFolder(const std::string& folder)
    : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || chdir(folder.c_str()) != 0) {
        // errno is saved first, since close may overwrite it.
        const int error = errno;
        if (previous_ >= 0) close(previous_);
        ThrowFatalCoded(1, static_cast<unsigned>(error), "Cannot enter the folder %s: %s", folder.c_str(),
                        std::strerror(error));
    }
}

EnteredFolder::~EnteredFolder() {
    // Nothing better is left to do when the old folder has gone meanwhile.
    [[maybe_unused]] const int result = fchdir(previous_);
    close(previous_);
}
