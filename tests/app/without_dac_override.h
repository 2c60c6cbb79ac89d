// Root reads and writes anywhere. To make an unreadable directory or a
// read-only one mean something for a test run as root, a WithoutDacOverride
// makes the thread give up the capabilities that override file and
// directory permissions for as long as it lives, and takes them back after.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutDacOverride {
  public:
    WithoutDacOverride()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        const __u32 mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (!(reduced[0].effective & mask)) {
            active = true; // nothing to give up
            return;
        }
        reduced[0].effective &= ~mask;
        active = syscall(SYS_capset, &header, reduced) == 0;
        dropped = active;
    }
    ~WithoutDacOverride()
    {
        if (dropped) syscall(SYS_capset, &header, saved);
    }
    WithoutDacOverride(const WithoutDacOverride &) = delete;
    WithoutDacOverride &operator=(const WithoutDacOverride &) = delete;

    // Permissions hold for this thread now (given up, or never overridden).
    bool active = false;

  private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
};
