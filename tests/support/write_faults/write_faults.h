// A seam for the game's file writer. A test program that links this library writes through its own
// definitions of the system calls a write makes, which come before the C library's (found with
// dlsym(RTLD_NEXT)): a test can fail the n-th of them with the error it chooses, as a full,
// failing or read-only disk would, and the product carries no seam of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>

// kRenameNoReplace: a rename that refuses a name that is there (renameat2 with RENAME_NOREPLACE).
// kMode: a file's mode set (fchmod); only ever refused, never counted.
enum class WriteStep {
    kCreate,
    kWrite,
    kSeek,
    kSync,
    kClose,
    kRename,
    kFolderSync,
    kRenameNoReplace,
    kLink,
    kMode
};

// "create", "write", "seek", "sync", "close", "rename", "folder sync", "rename without replacing",
// "link", "mode".
const char* WriteStepName(WriteStep step);

// While one lives, the steps of writes are counted: opening a file to create it, and the writes,
// seeks, syncs and closes of regular files and folders, renames and links. The n-th step from its start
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

// While one lives, every step of a kind refused fails with its error, having done nothing: as on a
// file system, or under a sandbox, that refuses that call (renameat2 with a flag: EINVAL; link on a
// drive without links: EPERM; fchmod on a drive without modes: ENOSYS). meanwhile, when given, runs once,
// just before the first rename, link or file made only where none is (O_EXCL) that goes ahead: as a
// second process would act between a look at a name and the taking of it.
class RefusedSteps {
  public:
    explicit RefusedSteps(std::map<WriteStep, int> refused, std::function<void()> meanwhile = {});
    ~RefusedSteps();
    RefusedSteps(const RefusedSteps&) = delete;
    RefusedSteps& operator=(const RefusedSteps&) = delete;
};
