// What a sandbox or a container does with a system call its filter does not know: answers it with
// EPERM, never running it; and what an older kernel does with a call it does not have: ENOSYS. A
// seccomp filter, for the rest of the process and what it starts.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

// Refuses, with error, each call named ("openat2", "statx", "renameat2", "linkat") from now on in
// this process and every process it starts. An empty text, or why not (a name it does not know, or
// the system's refusal).
std::string RefuseCalls(const std::vector<std::string>& names, int error = EPERM);
