// Pieces the fuzz targets share: a network namespace of the process's own
// (the SDK's clients then reach nothing but our own loopback peers, and the
// lookups can take their fixed ports), a loopback peer that answers each
// request with bytes the target chooses, and a reader that touches every
// byte handed out so a short buffer shows under ASan.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zt_fuzz {

inline volatile uint8_t g_sink;

inline void touch(const void* p, size_t n)
{
    if (!p)
        return;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i)
        x ^= b[i];
    g_sink = x;
}

inline bool write_text(const char* path, const std::string& text)
{
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// Moves the process into a network namespace with only lo up (as root
// directly, else through a user namespace). Before any thread starts.
inline bool enter_netns()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        write_text("/proc/self/setgroups", "deny");
        if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    if (up) {
        ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
        up = ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    }
    ::close(s);
    return up;
}

// Once per process: a target that talks to peers runs isolated or not at
// all (it would otherwise connect to whatever address an input names).
inline void require_netns()
{
    static bool ok = [] {
        if (enter_netns())
            return true;
        std::fprintf(stderr, "fuzz: cannot enter a network namespace of its own\n");
        std::abort();
    }();
    (void)ok;
}

// One accepted connection of a Peer.
class PeerConn {
public:
    explicit PeerConn(int fd) : fd_(fd) {}
    ~PeerConn() { close(); }
    PeerConn(const PeerConn&) = delete;
    PeerConn& operator=(const PeerConn&) = delete;

    // Waits up to timeout_ms for bytes; appends what came. False on end,
    // error or time-out.
    bool read_some(std::string& into, int timeout_ms)
    {
        if (fd_ < 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0)
            return false;
        char buf[16384];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        into.append(buf, size_t(n));
        return true;
    }

    // One HTTP request (head and a Content-Length body, any relay prefix in
    // front kept in the head); false when none came in time.
    bool read_request(std::string& head, std::string& body, int timeout_ms)
    {
        for (;;) {
            size_t end = pending_.find("\r\n\r\n");
            if (end != std::string::npos) {
                head = pending_.substr(0, end + 4);
                size_t length = content_length(head);
                if (pending_.size() >= end + 4 + length) {
                    body = pending_.substr(end + 4, length);
                    pending_.erase(0, end + 4 + length);
                    return true;
                }
            }
            if (pending_.size() > (1u << 20) || !read_some(pending_, timeout_ms))
                return false;
        }
    }

    // The request target of a request head ("" when there is none).
    static std::string target_of(const std::string& head)
    {
        size_t m = head.find("POST ");
        if (m == std::string::npos)
            m = head.find("GET ");
        if (m == std::string::npos)
            return "";
        size_t b = head.find(' ', m) + 1, e = head.find(' ', b);
        return e == std::string::npos ? "" : head.substr(b, e - b);
    }

    void write(const std::string& bytes)
    {
        size_t off = 0;
        while (fd_ >= 0 && off < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += size_t(n);
        }
    }

    // Ends the connection; the other side sees the end once it read all.
    void close()
    {
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_WR);
            ::close(fd_);
            fd_ = -1;
        }
    }

    std::string& pending() { return pending_; }

private:
    static size_t content_length(const std::string& head)
    {
        std::string lower(head);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : size_t(std::strtoul(lower.c_str() + at + 17, nullptr, 10));
    }

    int fd_;
    std::string pending_;
};

// A loopback TCP peer. Each accepted connection runs the current handler
// on a thread of its own; idle() tells when no handler runs any more.
class Peer {
public:
    using Handler = std::function<void(PeerConn&)>;

    // port 0: any free port.
    explicit Peer(uint16_t port = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0) {
            std::fprintf(stderr, "fuzz: cannot listen on 127.0.0.1:%u\n", unsigned(port));
            std::abort();
        }
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { accept_loop(); });
        thread_.detach(); // lives as long as the process
    }

    uint16_t port() const { return port_; }

    void set_handler(Handler h)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(h);
    }

    // Waits until no connection is being handled; false after timeout_ms.
    bool wait_idle(int timeout_ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return active_ == 0; });
    }

    int connections() const { return accepted_.load(); }

private:
    void accept_loop()
    {
        for (;;) {
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Handler h;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                h = handler_;
                ++active_;
            }
            ++accepted_;
            std::thread([this, c, h]() mutable {
                {
                    // The handler and what it holds go before the count
                    // does: an input's peers are done with it once idle.
                    Handler run = std::move(h);
                    PeerConn conn(c);
                    if (run)
                        run(conn);
                }
                std::lock_guard<std::mutex> lock(mutex_);
                --active_;
                cv_.notify_all();
            }).detach();
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    Handler handler_;
    int active_ = 0;
    std::atomic<int> accepted_{0};
};

// Splits a fuzz input into pieces at a marker that mutations keep finding.
inline std::vector<std::string> split(const uint8_t* data, size_t size, const std::string& marker = "\n@@\n")
{
    std::vector<std::string> out;
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (;;) {
        size_t next = all.find(marker, at);
        if (next == std::string::npos) {
            out.push_back(all.substr(at));
            return out;
        }
        out.push_back(all.substr(at, next - at));
        at = next + marker.size();
    }
}

} // namespace zt_fuzz
