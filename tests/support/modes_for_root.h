// Files' modes holding for a test that runs as root, who reads every file: a file of mode 000 is one
// the test cannot read, as a player cannot.
#pragma once

#include <linux/capability.h>

// While one lives, the calling thread has no right to read or search past a file's mode: the
// capabilities that give root that right are out of its effective set, and come back after. As
// another user it changes nothing.
class ModesHoldForRoot {
  public:
    ModesHoldForRoot();
    ~ModesHoldForRoot();
    ModesHoldForRoot(const ModesHoldForRoot&) = delete;
    ModesHoldForRoot& operator=(const ModesHoldForRoot&) = delete;

  private:
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
    bool dropped_ = false;
};
