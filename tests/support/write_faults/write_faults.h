// A seam for the game's file writer. A test program that links this library writes through its own
// definitions of the system calls a write makes, which come before the C library's (found with
// dlsym(RTLD_NEXT)): a test can fail the n-th of them with the error it chooses, as a full,
// failing or read-only disk would, and the product carries no seam of its own.
#pragma once

#include <cstddef>
#include <optional>

enum class WriteStep { kCreate, kWrite, kSeek, kSync, kClose, kRename, kFolderSync };

// "create", "write", "seek", "sync", "close", "rename", "folder sync".
const char* WriteStepName(WriteStep step);

// While one lives, the steps of writes are counted: opening a file to create it, and the writes,
// seeks, syncs and closes of regular files and folders, and renames. The n-th step from its start
// (1 the first; 0 none) fails with error, having done nothing (a close still lets go of its
// descriptor, as a failed close does); onward, so does every step after it, as on a full disk.
class WriteFaults {
  public:
    WriteFaults(size_t n, int error, bool onward = false);
    ~WriteFaults();
    WriteFaults(const WriteFaults&) = delete;
    WriteFaults& operator=(const WriteFaults&) = delete;

    // The steps counted so far, and the first that failed (none before the n-th).
    size_t Counted() const;
    std::optional<WriteStep> Failed() const;
};
