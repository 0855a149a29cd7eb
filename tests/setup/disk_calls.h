// The calls that change the disk or make it durable, as the setup tools make them. The tools are
// linked into the test program, whose own definitions of these system calls come before the C
// library's: a test can log them in order (what reaches the disk before what), stop the process
// as the n-th of them begins, as a kill at that moment would, or fail them as a drive would.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class DiskCall { Mkdir, Rmdir, Unlink, Rename, Link, Truncate, Fsync };

struct SeenCall {
    DiskCall call;
    std::string path;  // a sync's file or folder, a rename's or link's target, else the path named
                       // (from the folder of its descriptor, for the calls that take one)
};

// Logs every call from now on, from every thread, until TakeDiskLog.
void StartDiskLog();
std::vector<SeenCall> TakeDiskLog();
// The calls logged so far (a mark for a moment the test knows of).
size_t DiskLogSize();

// Raises SIGKILL as the n-th call from now begins (1: the next one); 0 disarms.
void KillAtDiskCall(size_t n);

// Calls act as each call begins, before the system takes it, until act returns true (the calls act
// makes itself pass unseen by it); an empty act disarms.
void BeforeDiskCall(std::function<bool(const SeenCall& call)> act);

// Fails each call for which errorFor gives an error number (errno), without the system seeing it;
// 0 lets it through. An empty errorFor disarms.
void FailDiskCalls(std::function<int(const SeenCall& call)> errorFor);
