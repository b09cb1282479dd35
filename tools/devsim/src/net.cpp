/*
 * Provides blocking TCP helpers and an acceptor that runs a callback on a thread of its own for
 * each connection. The accepting thread puts a connection in a shared list before starting its
 * thread, which marks it done at the end. Joining and closing are left to reap(), so a descriptor
 * stays valid while it is in the list. One mutex guards that list and another the listening state,
 * which lets accepting stop and resume while open connections carry on.
 */
#include "net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zt_devsim::net {

// Returns a descriptor the caller must close, or throws. Port 0 lets the system choose, and
// bound_port receives the choice. Without listen_now the port is merely bound, so it is reserved
// but takes no connections.
int listen_tcp(const std::string& address, uint16_t port, uint16_t* bound_port, bool listen_now)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        throw std::runtime_error("bad bind address " + address);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || (listen_now && ::listen(fd, 64) != 0)) {
        // Saved first, because close() may overwrite errno.
        int e = errno;
        ::close(fd);
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(e));
    }
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    if (bound_port)
        *bound_port = ntohs(sa.sin_port);
    return fd;
}

// False on an error or when the peer closes, even if part of the data has arrived; a length of 0
// succeeds at once.
bool read_exact(int fd, void* p, size_t n)
{
    auto* c = static_cast<uint8_t*>(p);
    while (n) {
        ssize_t r = ::recv(fd, c, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        c += r;
        n -= size_t(r);
    }
    return true;
}

bool write_all(int fd, const void* p, size_t n)
{
    auto* c = static_cast<const uint8_t*>(p);
    while (n) {
        // With MSG_NOSIGNAL a closed peer makes send() fail instead of raising SIGPIPE, which
        // would end the process.
        ssize_t r = ::send(fd, c, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        c += r;
        n -= size_t(r);
    }
    return true;
}

// Wakes a thread blocked on the socket but keeps the descriptor, so its number cannot be reused
// under that thread.
void shut(int fd)
{
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

Acceptor::Acceptor(const std::string& address, uint16_t port, Serve serve, bool listen_now)
    : address_(address), serve_(std::move(serve))
{
    listen_fd_ = listen_tcp(address, port, &port_, listen_now);
    if (listen_now) {
        listening_ = true;
        thread_ = std::thread([this] { run(); });
    }
}

// Accepting ends first, so no connection can join the list after drop_all(); the shutdowns then
// unblock the threads that reap() waits for.
Acceptor::~Acceptor()
{
    {
        std::lock_guard<std::mutex> g(listen_mu_);
        close_listener();
    }
    drop_all();
    reap(true);
}

// Call with listen_mu_ held. stopping_ is set before the shutdown wakes accept4(), the join comes
// before close() so the thread cannot use a recycled descriptor, and the flag is cleared for a
// later run().
void Acceptor::close_listener()
{
    if (listen_fd_ < 0)
        return;
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    ::close(listen_fd_);
    listen_fd_ = -1;
    listening_ = false;
    stopping_ = false;
}

void Acceptor::stop_accepting()
{
    std::lock_guard<std::mutex> g(listen_mu_);
    close_listener();
}

void Acceptor::resume_accepting()
{
    std::lock_guard<std::mutex> g(listen_mu_);
    if (listening_)
        return;
    // After a stop a new socket is opened on the same port; one that was bound without listening
    // just starts to listen.
    if (listen_fd_ < 0)
        listen_fd_ = listen_tcp(address_, port_, nullptr);
    else if (::listen(listen_fd_, 64) != 0)
        throw std::runtime_error("cannot listen on " + address_ + ":" + std::to_string(port_) + ": " +
                                 std::strerror(errno));
    listening_ = true;
    thread_ = std::thread([this] { run(); });
}

bool Acceptor::accepting() const
{
    std::lock_guard<std::mutex> g(listen_mu_);
    return listening_;
}

void Acceptor::run()
{
    // Named, so a test can tell the device's threads from its client's.
    pthread_setname_np(pthread_self(), "devsim");
    // Ids count from 1 in each run, so they start over after resume_accepting().
    int id = 0;
    const int listen_fd = listen_fd_; // set before the thread starts
    while (!stopping_) {
        int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A connection given up before it was accepted does not end the loop; other errors do,
            // among them the one caused by shutting the listener down.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        if (stopping_) {
            ::close(fd);
            break;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++accepted_;
        // Finished connections are cleaned up when the next one arrives, or at the latest by the
        // destructor.
        reap(false);
        auto c = std::make_unique<Conn>();
        Conn* raw = c.get();
        raw->fd = fd;
        {
            std::lock_guard<std::mutex> lk(mu_);
            conns_.push_back(std::move(c));
        }
        int cid = ++id;
        raw->thread = std::thread([this, raw, cid] {
            pthread_setname_np(pthread_self(), "devsim");
            serve_(raw->fd, cid);
            raw->done = true;
        });
    }
}

void Acceptor::drop_all()
{
    std::lock_guard<std::mutex> lk(mu_);
    for (auto& c : conns_)
        if (!c->done)
            shut(c->fd);
}

int Acceptor::open() const
{
    std::lock_guard<std::mutex> lk(mu_);
    int n = 0;
    for (auto& c : conns_)
        n += !c->done;
    return n;
}

void Acceptor::reap(bool all)
{
    // Moved out under the lock but joined without it, so a connection thread that needs mu_ to
    // finish cannot deadlock with this one.
    std::list<std::unique_ptr<Conn>> done;
    {
        std::lock_guard<std::mutex> lk(mu_);
        for (auto it = conns_.begin(); it != conns_.end();) {
            if (all || (*it)->done) {
                done.push_back(std::move(*it));
                it = conns_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : done) {
        if (c->thread.joinable())
            c->thread.join();
        ::close(c->fd);
    }
}

} // namespace zt_devsim::net
