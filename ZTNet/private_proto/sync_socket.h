// A blocking BSD socket. One thread owns it; another thread may only wake
// the owner with KillSocket.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct addrinfo;

class SyncSocket {
public:
    SyncSocket();
    virtual ~SyncSocket();
    SyncSocket(const SyncSocket&) = delete;
    SyncSocket& operator=(const SyncSocket&) = delete;

    bool FindAddr(const char* host, int port, bool tcp);
    bool Socket(const char* host, int port, const char* tag, bool tcp);
    bool Bind(const char* host, int port);
    static int FreeLocalPort();
    bool SetSockOpt(int option, int value, int level);
    bool GetSockopt(int option, int& value, int level);
    bool SetNonBlocking(bool on);
    bool Connect_();
    bool Select(bool for_write, int ms, bool* timed_out);
    bool Recv(void* buf, size_t n);
    // From here on a TCP socket reads up to `size` bytes a call into a
    // buffer of its own and Recv cuts from it (0: read only what is asked).
    // Owner thread only; a new Socket() ends it.
    void SetRecvBuffer(size_t size);
    // What a stream's reader reads ahead: packs and frame heads are cut from
    // reads this large instead of a few reads each.
    static constexpr size_t kStreamReadAhead = 65536;
    // Hands over the bytes read ahead and not yet taken (owner thread only),
    // for a reader that takes the socket over.
    void TakeReadAhead(std::vector<uint8_t>& out);
    // Bytes read ahead and not yet taken (owner thread only).
    size_t ReadAhead() const { return rend_ - rpos_; }
    // Shuts the socket down both ways to wake a blocked owner; -1 without one.
    int KillSocket(int site);
    void Close(int site);

    int fd() const { return fd_; }
    bool is_tcp() const { return tcp_; }
    const char* tag() const { return tag_.c_str(); }
    const char* name_tag() const { return name_.c_str(); }
    // Send and receive time-outs (scaled by ZT_TIME_SCALE). The receive
    // time-out bounds each whole message, not each read: a peer that
    // trickles a message byte by byte fails it when the time is up. The
    // bytes of a message whose time ran out are kept, so the next read
    // begins at that message's start, never in its middle.
    void set_timeouts(int send_ms, int recv_ms);
    // From here on the receive time-out bounds each read alone, as a media
    // stream wants: a slow link whose bytes keep coming is no lost link.
    // Kept across Socket() calls.
    void TimeEachRead(bool on) { each_read_timed_ = on; }

    // Holds one receive deadline over everything received while it lives
    // (one message of several reads); nested holds share the outer one.
    class MessageDeadline {
    public:
        explicit MessageDeadline(SyncSocket& s);
        ~MessageDeadline();
        MessageDeadline(const MessageDeadline&) = delete;
        MessageDeadline& operator=(const MessageDeadline&) = delete;

    private:
        SyncSocket& s_;
    };

    bool nothing_sent = true;
    bool nothing_received = true;

protected:
    bool send_all(const void* data, size_t len, int site);
    // Waits until the socket is readable within the current message's
    // deadline; false (logged) when the deadline passed first.
    // first: nothing of the message is in yet, so the socket's own receive
    // time-out (the same length) can stand in for the wait.
    bool wait_readable(const char* fun, int site, bool first = false);
    void log_err(const char* fun, int site, const char* extra_fmt = nullptr, long a = 0, long b = 0, long c = 0);

    // The descriptor changes only under fd_mutex_, so a KillSocket from
    // another thread can never hit a number the owner has closed and the
    // system has handed out again.
    int fd_ = -1;
    std::mutex fd_mutex_;
    addrinfo* res_ = nullptr;
    bool tcp_ = true;
    std::string tag_ = "[unknown]";
    std::string name_ = "[empty]";
    int recv_ms_ = 0; // 0: no receive deadline
    bool rcvtimeo_set_ = false; // SO_RCVTIMEO of this descriptor is recv_ms_
    std::vector<uint8_t> rbuf_; // bytes read ahead, [rpos_, rend_) not yet taken
    size_t rpos_ = 0, rend_ = 0;
    bool rbuf_drained_ = false; // the last fill took less than it could
    int deadline_depth_ = 0;
    bool each_read_timed_ = false;
    // Where the bytes of the current message went so far (the callers'
    // buffers stay untouched until the message is whole).
    std::vector<std::pair<const uint8_t*, size_t>> taken_;
    void give_back(const uint8_t* last, size_t n);
    std::chrono::steady_clock::time_point deadline_{};
};
