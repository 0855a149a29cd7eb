/*
 * Builds a classic BPF seccomp program that answers each named system call with a chosen errno and
 * lets every other call run, then installs it for this process and the processes it starts. The
 * program loads the call's architecture and allows anything not built for this processor, loads
 * the call number, and for each name adds a compare and a return. It ends by allowing whatever
 * matched no name. No-new-privileges is set first, and the filter is installed only after that
 * succeeds.
 */
#include "tests/setup/call_filter/call_filter.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

#if defined(__x86_64__)
// The value seccomp_data.arch is compared with; the SYS_ numbers below mean these calls only on
// this architecture.
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture known for this processor"
#endif

struct Known {
    const char* name;
    long number;
};
// Only names listed here can be refused, and each one is found by a linear search.
constexpr Known kCalls[] = {
    {"openat2", SYS_openat2}, {"statx", SYS_statx}, {"renameat2", SYS_renameat2}, {"linkat", SYS_linkat}};

}  // namespace

std::string RefuseCalls(const std::vector<std::string>& names, int error) {
    // Another architecture's calls (their numbers differ) pass; a refused one ends with error.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const std::string& name : names) {
        const Known* known = nullptr;
        for (const Known& call : kCalls) {
            if (name == call.name) known = &call;
        }
        if (known == nullptr) return "no system call \"" + name + "\" known to refuse";
        // On a match, fall into the return that follows; otherwise skip it to the next compare or
        // to the final allow. For names {"statx", "linkat"} the program has 4 + 2×2 + 1 = 9
        // instructions, and a duplicate name only adds a pair that is never reached.
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(known->number), 0, 1));
        // The errno is masked to SECCOMP_RET_DATA so that it cannot change the action bits.
        program.push_back(
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // filter points into program's storage, so nothing may be added to the vector before the
    // seccomp call.
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without privileges of its own, a process may filter only what it cannot gain privileges past.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("no new privileges: ") + std::strerror(errno);
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0)
        return std::string("the filter: ") + std::strerror(errno);
    return {};
}
