// What tells a file the setup tools wrote from any other: what it holds. A content identity is the
// file's size and the SHA-256 of its bytes, "SIZE:HEX" (64 lowercase hex digits), taken as the bytes
// are written. A drive that gives its files new numbers or times (a remount, another device, a FUSE
// drive) leaves it as it was.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class InstallStore;
// GLib's running checksum, kept out of the tools' headers.
using GChecksum = struct _GChecksum;

// The content identity of bytes given as they come.
class ContentDigest {
  public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void Update(std::string_view bytes);
    // Of every byte given so far; more may be given after.
    std::string Identity() const;

  private:
    GChecksum* sha_;
    uint64_t size_ = 0;
};

std::string ContentIdentity(std::string_view bytes);
// The content identity of what the file open at fd holds from where it is read to its end. Nothing
// when it cannot be read, with errno set.
std::optional<std::string> ReadContentIdentity(int fd);
// The content identity of the install record there now, which a run that wrote it knows it by
// later; empty when none is there, or it cannot be read.
std::string RecordIdentity(InstallStore& store);
// Whether text is of the form a content identity takes.
bool IsContentIdentity(std::string_view text);
// Whether identity is one of a file of size bytes.
bool IdentitySizeIs(std::string_view identity, off_t size);

// The identities the earlier release recorded: the device and file number, the size and the time
// last written, "DEV:INO:SIZE:SEC.NSEC". A drive may change every one of them under a file, so they
// can confirm that a name holds the very file (all four the same), never that it does not.
std::string NumberIdentity(const struct stat& st);
bool IsNumberIdentity(std::string_view text);

// Whether text is decimal digits, one to most of them.
bool IsDecimalNumber(std::string_view text, size_t most);
