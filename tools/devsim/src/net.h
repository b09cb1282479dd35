// Blocking loopback sockets for the simulator: one thread per connection
// keeps the device logic sequential, the way a device's firmware reads it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zt_devsim::net {

// Creates a TCP socket bound to the address (listening unless listen_now is
// false); port 0 picks a free one. Throws on failure.
int listen_tcp(const std::string& address, uint16_t port, uint16_t* bound_port, bool listen_now = true);
bool read_exact(int fd, void* p, size_t n);
bool write_all(int fd, const void* p, size_t n);
// Wakes a thread blocked on the socket; closing is left to its owner.
void shut(int fd);

// Accepts connections on one listening socket and runs each on its own thread.
class Acceptor {
public:
    using Serve = std::function<void(int fd, int id)>;
    // Without listen_now the port is only bound (taken, but connection
    // attempts are refused) until resume_accepting().
    Acceptor(const std::string& address, uint16_t port, Serve serve, bool listen_now = true);
    ~Acceptor(); // stops accepting, wakes and joins every connection thread
    uint16_t port() const { return port_; }
    void drop_all();
    // Closes the listening socket (connection attempts are refused; open
    // connections stay) and listens again on the same port.
    void stop_accepting();
    void resume_accepting();
    bool accepting() const;
    int accepted() const { return accepted_; }
    int open() const;

private:
    struct Conn {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void run();
    void reap(bool all);

    void close_listener();

    std::string address_;
    mutable std::mutex listen_mu_; // listen_fd_ and thread_
    int listen_fd_ = -1;
    bool listening_ = false; // listen_fd_ listens and thread_ accepts
    uint16_t port_ = 0;
    Serve serve_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    mutable std::mutex mu_;
    std::list<std::unique_ptr<Conn>> conns_;
    std::thread thread_;
};

} // namespace zt_devsim::net
