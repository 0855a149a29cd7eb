/*
 * Reads a file whole into a string in 64 KiB blocks and gives up with EFBIG as soon as the total
 * would pass most, so the string never grows beyond the limit.
 */
#include "setup/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::optional<std::string> ReadWholeFile(const std::string& path, size_t most) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        // An interrupted read is tried again, not reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || bytes.size() + static_cast<size_t>(n) > most) {
            const int error = n < 0 ? errno : EFBIG;
            close(fd);
            // close may change errno, so the reason is saved first and set again here.
            errno = error;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(block, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}
