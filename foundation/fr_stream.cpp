/*
 * Implements three raw read streams behind FRStream: over an archive entry through an FD::File
 * handle, over a stdio file on disk, and over bytes already in memory. Each has a closed state
 * (handle -1, null file, or open_ false) in which reads and seeks return 0. Opening first closes
 * what the stream had open, and the name is stored only after the open succeeds.
 */
#include "foundation/fr_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/disk_path.h"
#include "foundation/exceptions.h"
#include "foundation/fd_file.h"
#include "platform/whole_file.h"

FREntryStream::~FREntryStream() {
    CloseEntry();
}

// The previous handle is released before the new Open, so a failed open leaves the stream closed.
// Open throws its own not-found error; -1 comes only when no handle record could be made.
void FREntryStream::OpenEntry(const String& name) {
    if (archive_ == nullptr) throw FatalExep(String("File Directory is not assigned"));
    CloseEntry();
    int handle = archive_->Open(name);
    if (handle < 0) ThrowFatalCoded(1, 0, "FD::File \"%s\" could not be opened", name.Text());
    handle_ = handle;
    name_ = name;
}

// handle_ returns to -1 even without an archive, so a second call does nothing.
void FREntryStream::CloseEntry() {
    if (handle_ != -1 && archive_ != nullptr) archive_->Close(handle_);
    handle_ = -1;
}

size_t FREntryStream::RawRead(uint8_t* buffer, size_t n) {
    if (handle_ == -1) return 0;
    // Archive reads take 32-bit counts, so larger requests are cut to UINT32_MAX bytes and come
    // back short.
    return archive_->Read(handle_, buffer, static_cast<uint32_t>(std::min<size_t>(n, UINT32_MAX)));
}

uint32_t FREntryStream::RawSeek(int64_t offset, int origin) {
    if (handle_ == -1) return 0;
    return archive_->Seek(handle_, offset, origin);
}

uint32_t FREntryStream::RawSize() {
    return handle_ == -1 ? 0 : archive_->Size(handle_);
}

FRFileStream::~FRFileStream() {
    CloseFile();
}

// Failures are told apart in order: a folder at the name, something not a regular file, any other
// open error with strerror's text, and only last a name not found.
void FRFileStream::OpenFile(const String& name) {
    CloseFile();
    std::optional<std::string> path = FindDiskFile(name.View());
    // A file that is there but cannot be read is not reported as missing.
    if (!path && IsDiskFolder(name.View())) ThrowFatalCoded(1, 0, "FR::File \"%s\" is a folder", name.Text());
    // A pipe or a device put at the name since it was looked at is refused, never waited on.
    const int fd = path ? OpenRegularFile(*path) : -1;
    if (fd >= 0 && (file_ = fdopen(fd, "rb")) == nullptr) {
        // errno is saved around close so the reported reason is fdopen's.
        const int error = errno;
        close(fd);
        errno = error;
    }
    if (file_ == nullptr && path && errno == kNotARegularFile)
        ThrowFatalCoded(1, 0, "FR::File \"%s\" is not a regular file", name.Text());
    if (file_ == nullptr && path) {
        ThrowFatalCoded(1, 0, "FR::File \"%s\" cannot be read (%s)", name.Text(), std::strerror(errno));
    }
    if (file_ == nullptr) ThrowFatalCoded(1, 0, "FR::File \"%s\"Not Found", name.Text());
    name_ = name;
}

void FRFileStream::CloseFile() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

size_t FRFileStream::RawRead(uint8_t* buffer, size_t n) {
    if (file_ == nullptr) return 0;
    return std::fread(buffer, 1, n, file_);
}

uint32_t FRFileStream::RawSeek(int64_t offset, int origin) {
    if (file_ == nullptr) return 0;
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) return 0;
    off_t position = ftello(file_);
    // Positions past 4 GiB are reported as UINT32_MAX; a failed seek or tell gives 0.
    return position < 0 ? 0 : static_cast<uint32_t>(std::min<off_t>(position, UINT32_MAX));
}

uint32_t FRFileStream::RawSize() {
    if (file_ == nullptr) return 0;
    struct stat st;
    if (fstat(fileno(file_), &st) != 0 || st.st_size < 0) return 0;
    // Content sizes are 32-bit; a larger file is read as its first 4 GiB.
    return static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
}

void FRBytesStream::OpenBytes(std::string_view bytes, const String& name) {
    bytes_ = bytes.substr(0, std::min<size_t>(bytes.size(), UINT32_MAX));
    at_ = 0;
    open_ = true;
    name_ = name;
}

size_t FRBytesStream::RawRead(uint8_t* buffer, size_t n) {
    if (!open_) return 0;
    // Example: 10 bytes with at_ 8 and n 5 copies 2 and leaves at_ at 10.
    n = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
}

uint32_t FRBytesStream::RawSeek(int64_t offset, int origin) {
    if (!open_) return 0;
    const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(at_) : RawSize();
    // Clamped to 0 through the size, so at_ never passes the end that RawRead subtracts it from.
    at_ = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, RawSize()));
    return static_cast<uint32_t>(at_);
}
