// A network namespace of the test process's own, with lo up, so that fixed
// ports (the lookup services, the P2P server stand-in) are the test's alone.
// Call before any thread exists: every later thread inherits the namespace.
#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zt_test {

inline bool write_file(const char* path, const std::string& text)
{
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// Own network namespace with lo up; as root directly, else through a user
// namespace as `unshare -rn` does.
inline std::string enter_netns()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        const int first = errno;
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return std::string("unshare(CLONE_NEWNET): ") + strerror(first) +
                   "; with a user namespace: " + strerror(errno);
        write_file("/proc/self/setgroups", "deny");
        if (!write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "cannot map the user into the new user namespace";
    }
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return std::string("socket: ") + strerror(errno);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    if (up) {
        ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
        up = ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    }
    std::string err = up ? "" : std::string("bringing lo up: ") + strerror(errno);
    ::close(s);
    return err;
}

} // namespace zt_test
