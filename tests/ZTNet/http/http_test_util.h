// Small loopback helpers for the HTTP tests: a scripted one-thread HTTP
// server on plain sockets and a command runner.
#pragma once

#include "zt_command.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zt_http_test {

inline std::string run(const std::string& cmd) { return zt_test::command_output(cmd); }

// port works both ways: 0 lets the system choose, and the port really bound is written back.
// Returns -1 if binding or listening fails; otherwise the caller owns the descriptor and closes
// it.
inline int listen_loopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    // After a bind to port 0 only the socket knows its port, so the address is read back from it.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Nothing reserves the port once the socket is closed; it is merely one that was free a moment
// ago.
inline int free_port()
{
    int port = 0;
    int fd = listen_loopback(port);
    ::close(fd);
    return port;
}

// Reads one request head (and its Content-Length body) from fd; false on EOF.
inline bool read_request(int fd, std::string& pending, std::string& head, std::string& body, int timeout_ms = 20000)
{
    // Looks into pending before reading from the socket, because an earlier call may have left the
    // start of this request there.
    for (;;) {
        size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = pending.substr(0, end + 4);
            size_t len = 0;
            // The name has 15 characters with its colon; stoul skips the space after it and stops
            // at the line end. Without either spelling the body counts as empty.
            for (const char* key : {"Content-Length:", "content-length:"}) {
                size_t k = head.find(key);
                if (k != std::string::npos)
                    len = std::stoul(head.substr(k + 15));
            }
            // With the head ending at 100 and a length of 7, this waits for 111 bytes. Anything
            // beyond stays in pending for the next call.
            if (pending.size() >= end + 4 + len) {
                body = pending.substr(end + 4, len);
                pending.erase(0, end + 4 + len);
                return true;
            }
        }
        pollfd p{fd, POLLIN, 0};
        // The timeout applies to each wait, not to the whole request, and running into it returns
        // false just as EOF does.
        if (::poll(&p, 1, timeout_ms) <= 0)
            return false;
        char buf[8192];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        pending.append(buf, static_cast<size_t>(n));
    }
}

inline std::string header_value(const std::string& head, const std::string& name)
{
    // The search uses lower-case copies, but the value is cut from the original and keeps its
    // case. Both have the same length, so positions agree.
    std::string lower = head, key = name + ":";
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The line break in front keeps the name from matching the tail of a longer one, such as
    // "Cookie" in "Set-Cookie".
    size_t k = lower.find("\r\n" + key);
    if (k == std::string::npos)
        return {};
    size_t b = k + 2 + key.size();
    while (b < head.size() && head[b] == ' ')
        ++b;
    return head.substr(b, head.find("\r\n", b) - b);
}

inline void send_all(int fd, const std::string& s)
{
    size_t off = 0;
    while (off < s.size()) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error; SIGPIPE would by
        // default end the whole test program. send may take only part, hence the loop.
        ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        off += static_cast<size_t>(n);
    }
}

// One-thread server: every request goes to handler(head, body, connection
// number) which returns the raw reply; an empty reply means "say nothing",
// "hang" holds the connection silent, "close" closes it without a reply.
class script_server {
public:
    using handler = std::function<std::string(const std::string& head, const std::string& body, int conn)>;

    explicit script_server(handler h) : h_(std::move(h))
    {
        // Listening starts before the thread does, so port() is valid and clients can connect as
        // soon as the constructor returns.
        fd_ = listen_loopback(port_);
        th_ = std::thread([this] { loop(); });
    }
    ~script_server()
    {
        // The order matters: the thread polls fd_, so it has to be joined before the descriptor is
        // closed.
        stop_ = true;
        th_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    int connections() const { return conns_; }
    std::vector<std::string> heads() const
    {
        // Returns a copy, because the server thread may append at any moment.
        std::lock_guard<std::mutex> lk(mu_);
        return heads_;
    }

private:
    // Serves one connection to its end before accepting the next; others wait in the listen queue
    // meanwhile.
    void loop()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            // Connections are numbered from 1.
            int n = ++conns_;
            std::string pending, head, body;
            while (!stop_) {
                pollfd q{c, POLLIN, 0};
                // Short waits let the loop notice stop_ while a kept connection is idle.
                if (::poll(&q, 1, 50) <= 0)
                    continue;
                if (!read_request(c, pending, head, body))
                    break;
                {
                    // Recorded before the handler runs, so a test can see a request in heads()
                    // even if it is never answered.
                    std::lock_guard<std::mutex> lk(mu_);
                    heads_.push_back(head);
                }
                std::string reply = h_(head, body, n);
                if (reply == "hang") {
                    while (!stop_)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    break;
                }
                if (reply == "close")
                    break;
                // An empty reply sends nothing and leaves the connection open for another request.
                send_all(c, reply);
                if (reply.find("Connection: close") != std::string::npos)
                    break;
            }
            ::close(c);
        }
    }

    handler h_;
    int port_ = 0;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> conns_{0};
    mutable std::mutex mu_;
    std::vector<std::string> heads_;
    std::thread th_;
};

// Serves every connection on a thread of its own, at once: each request's
// body comes back as the body of a 200 reply on the kept connection.
class echo_server {
public:
    echo_server()
    {
        fd_ = listen_loopback(port_);
        th_ = std::thread([this] { loop(); });
    }
    ~echo_server()
    {
        stop_ = true;
        // Once the accepting thread is joined nobody adds to served_, so the loop below can walk
        // it without a lock.
        th_.join();
        for (auto& t : served_)
            t.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    int connections() const { return conns_; }

private:
    void loop()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            ++conns_;
            // c is captured by value, since each thread needs its own descriptor, which serve()
            // closes at its end.
            served_.emplace_back([this, c] { serve(c); });
        }
    }
    void serve(int c)
    {
        std::string pending, head, body;
        while (!stop_) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0)
                continue;
            if (!read_request(c, pending, head, body))
                break;
            send_all(c, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        }
        ::close(c);
    }

    int port_ = 0;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> conns_{0};
    std::vector<std::thread> served_; // the accepting thread's only
    std::thread th_;
};

} // namespace zt_http_test
