// What a sandbox or a container does with a system call its filter does not know: answers it with
// EPERM, never running it. A seccomp filter, for the rest of the process and what it starts.
#pragma once

#include <string>
#include <vector>

// Refuses, with EPERM, each call named ("openat2", "statx") from now on in this process and every
// process it starts. An empty text, or why not (a name it does not know, or the system's refusal).
std::string RefuseCalls(const std::vector<std::string>& names);
