/*
 * For one object's life, removes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the calling
 * thread's effective capabilities through raw capget and capset calls. The whole set is saved
 * first so the destructor can put it back.
 */
#include "tests/support/modes_for_root.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace {

// The calling thread's own capabilities.
__user_cap_header_struct ThisThread() {
    return __user_cap_header_struct{_LINUX_CAPABILITY_VERSION_3, 0};
}

}  // namespace

ModesHoldForRoot::ModesHoldForRoot() {
    __user_cap_header_struct header = ThisThread();
    // If capget fails, dropped_ stays false and the destructor does nothing.
    if (syscall(SYS_capget, &header, saved_) != 0) return;
    __user_cap_data_struct held[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(held, saved_, sizeof held);
    // Both capability numbers are below 32, so they live in word 0. The permitted set is left as
    // it was, which is what lets the destructor raise them again.
    held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = syscall(SYS_capset, &header, held) == 0;
}

ModesHoldForRoot::~ModesHoldForRoot() {
    __user_cap_header_struct header = ThisThread();
    if (dropped_) syscall(SYS_capset, &header, saved_);
}
