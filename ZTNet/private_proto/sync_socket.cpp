/*
 * Moves bytes over one blocking TCP or UDP socket in whole units: a receive delivers the full
 * count or fails, and a send cut short counts as failed. Socket resolves the peer into res_ and
 * opens fd_ in that address family, and connecting and UDP sends then use the pair. On TCP, Recv
 * cuts requests from the read-ahead buffer rbuf_, refills it from the kernel and records each
 * finished piece in taken_. If the time for a message runs out, give_back uses taken_ to restore
 * its bytes, so that the caller can ask again. A failed receive leaves its cause in errno.
 */
#include "private_proto/sync_socket.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "private_proto/msg_head.h"
#include "util/net_log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

SyncSocket::SyncSocket() = default;

SyncSocket::~SyncSocket()
{
    Close(0);
    if (res_)
        freeaddrinfo(res_);
}

// The three values travel as long, so extra_fmt must use %ld for each one it prints; a text
// without conversions, such as "create_sock", ignores them.
void SyncSocket::log_err(const char* fun, int site, const char* extra_fmt, long a, long b, long c)
{
    if (!gEnableNetErr)
        return;
    const int err = errno;
    if (!extra_fmt) {
        net_log_printf("%s %s sock:%d, err:%d, fun:%s, line:%d\n", tag_.c_str(), name_.c_str(), fd_, err, fun, site);
    } else {
        char extra[128];
        snprintf(extra, sizeof extra, extra_fmt, a, b, c);
        net_log_printf("%s %s sock:%d, err:%d, fun:%s, line:%d, %s\n", tag_.c_str(), name_.c_str(), fd_, err, fun, site,
                       extra);
    }
    // Callers tell a time-out from a closure by errno after the log line.
    errno = err;
}

// Keeps the head of the getaddrinfo list, so freeing res_ frees the whole list, and users of res_
// take its first entry. After a failure res_ is null, which makes Connect_ and UDP sends return
// false.
bool SyncSocket::FindAddr(const char* host, int port, bool tcp)
{
    if (res_) {
        freeaddrinfo(res_);
        res_ = nullptr;
    }
    if (!host)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = tcp ? SOCK_STREAM : SOCK_DGRAM;
    char portText[16];
    snprintf(portText, sizeof portText, "%d", port);
    addrinfo* r = nullptr;
    int rc = getaddrinfo(host, portText, &hints, &r);
    if (rc != 0 || !r) {
        if (gEnableNetErr)
            net_log_printf("%s err:%d, fun:%s, line:%d, getaddrinfo_ret:%d\n", "[unknown]", errno, "FindAddr", 101, rc);
        return false;
    }
    if (r->ai_family != AF_INET && r->ai_family != AF_INET6) {
        freeaddrinfo(r);
        return false;
    }
    res_ = r;
    return true;
}

// Resolves before opening, because the address family comes from the lookup. A failed lookup
// returns before the old descriptor is touched.
bool SyncSocket::Socket(const char* host, int port, const char* tag, bool tcp)
{
    tag_ = (tag && *tag) ? std::string(tag).substr(0, 63) : "[unknown]";
    if (!FindAddr(host, port, tcp))
        return false;
    int s = ::socket(res_->ai_family, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    // Bytes read ahead from the old connection must not become the start of the new one. Swapping
    // also releases the storage, and an empty rbuf_ is what switches read-ahead off.
    std::vector<uint8_t>().swap(rbuf_);
    rpos_ = rend_ = 0;
    rbuf_drained_ = false;
    // The new descriptor has no receive time-out of its own yet, so wait_readable has to poll
    // until set_timeouts is called again.
    rcvtimeo_set_ = false;
    {
        std::lock_guard<std::mutex> lk(fd_mutex_);
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_RDWR);
            ::close(fd_);
        }
        // s may be -1 here; the old socket is closed all the same and the object is left without
        // one.
        fd_ = s;
    }
    if (s < 0) {
        log_err("Socket", 110);
        return false;
    }
    int one = 1;
#ifdef SO_NOSIGPIPE
    setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    // Turns off Nagle's algorithm, so a small message does not wait for the acknowledgement of the
    // one before it.
    if (tcp)
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    tcp_ = tcp;
    // Logged on success as well, to show the new descriptor; the err value is just what errno
    // happened to hold.
    log_err("Socket", 111, "create_sock");
    return true;
}

// A null host gives the wildcard address through AI_PASSIVE. The first address found must match
// the family fd_ was opened with, or bind fails. The result is logged either way.
bool SyncSocket::Bind(const char* host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE;
    char portText[16];
    snprintf(portText, sizeof portText, "%d", port);
    addrinfo* r = nullptr;
    if (getaddrinfo(host, portText, &hints, &r) != 0 || !r)
        return false;
    int rc = ::bind(fd_, r->ai_addr, r->ai_addrlen);
    freeaddrinfo(r);
    log_err("Bind", 120, "bind_ret:%ld", rc);
    return rc == 0;
}

// Binds to port 0 so that the system picks a free port, then reads the choice back. The probe
// socket is closed before returning, so nothing reserves the port for the caller. Returns 0 on
// failure.
int SyncSocket::FreeLocalPort()
{
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        net_log_printf("create sock = %d\n", s);
        return 0;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t l = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &l) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool SyncSocket::SetSockOpt(int option, int value, int level)
{
    if (setsockopt(fd_, level, option, &value, sizeof value) != 0) {
        log_err("SetSockOpt", 130);
        return false;
    }
    return true;
}

bool SyncSocket::GetSockopt(int option, int& value, int level)
{
    socklen_t l = sizeof value;
    if (getsockopt(fd_, level, option, &value, &l) != 0) {
        log_err("GetSockopt", 140);
        return false;
    }
    return true;
}

// Works on the current descriptor, so call it after Socket. A receive time of 0 means no limit,
// both for recv_ms_ and for the socket option.
void SyncSocket::set_timeouts(int send_ms, int recv_ms)
{
    send_ms = int(zt::scaled_ms(send_ms));
    recv_ms = int(zt::scaled_ms(recv_ms));
    recv_ms_ = recv_ms > 0 ? recv_ms : 0;
    // Splits milliseconds into seconds and microseconds: 2500 becomes 2 s and 500000 us.
    timeval tv{send_ms / 1000, (send_ms % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    timeval rv{recv_ms / 1000, (recv_ms % 1000) * 1000};
    // wait_readable skips its own poll on the strength of this flag, so it is true just when the
    // kernel accepted the value.
    rcvtimeo_set_ = fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &rv, sizeof rv) == 0;
}

bool SyncSocket::SetNonBlocking(bool on)
{
    int fl = fcntl(fd_, F_GETFL, 0);
    if (fl < 0)
        return false;
    fl = on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
    return fcntl(fd_, F_SETFL, fl) == 0;
}

// EINPROGRESS counts as success: on a non-blocking socket the connect is still running, and Select
// for writing tells how it ended.
bool SyncSocket::Connect_()
{
    if (!res_ || fd_ < 0)
        return false;
    int rc = ::connect(fd_, res_->ai_addr, res_->ai_addrlen);
    if (rc == 0 || errno == EINPROGRESS)
        return true;
    log_err("Connect_", 150);
    return false;
}

bool SyncSocket::Select(bool for_write, int ms, bool* timed_out)
{
    if (timed_out)
        *timed_out = false;
    if (fd_ < 0)
        return false;
    pollfd p{fd_, short(for_write ? POLLOUT : POLLIN), 0};
    int rc;
    do {
        rc = ::poll(&p, 1, ms);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        if (timed_out)
            *timed_out = true;
        return false;
    }
    if (rc < 0) {
        log_err("Select", 160, "select_ret:%ld", rc);
        return false;
    }
    // A refused connect also ends the poll, so readiness alone proves nothing; SO_ERROR holds the
    // real outcome.
    int err = 0;
    socklen_t l = sizeof err;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &l) != 0 || err != 0)
        return false;
    return true;
}

// The outermost hold starts the clock and empties taken_; inner ones just count. RecvMsg holds one
// and each Recv nests inside it, so with 5000 ms the head, extension and payload share a single
// 5000 ms.
SyncSocket::MessageDeadline::MessageDeadline(SyncSocket& s) : s_(s)
{
    if (s_.deadline_depth_++ == 0) {
        s_.deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_.recv_ms_);
        s_.taken_.clear();
    }
}

SyncSocket::MessageDeadline::~MessageDeadline()
{
    // The entries point into callers' buffers and have no use once the message is over.
    if (--s_.deadline_depth_ == 0)
        s_.taken_.clear();
}

// last and n describe the unfinished Recv, which taken_ does not list yet. With a 16-byte head in
// taken_ and 5 payload bytes received, 21 bytes go back and the next 16-byte read gets the head
// again.
void SyncSocket::give_back(const uint8_t* last, size_t n)
{
    // The message's bytes go back in front of what was read ahead: a caller
    // that asks again after the time-out reads the message whole.
    std::vector<uint8_t> front;
    for (const auto& t : taken_)
        front.insert(front.end(), t.first, t.first + t.second);
    front.insert(front.end(), last, last + n);
    taken_.clear();
    if (front.empty())
        return;
    front.insert(front.end(), rbuf_.begin() + long(rpos_), rbuf_.begin() + long(rend_));
    const size_t used = front.size();
    // The size of rbuf_ is also the most one fill may read, so it must not shrink here.
    if (rbuf_.size() > used)
        front.resize(rbuf_.size());
    rbuf_.swap(front);
    rpos_ = 0;
    rend_ = used;
    rbuf_drained_ = false;
}

// True means go on and receive, not that data is there: without a limit, or where the socket's own
// time-out does the waiting, it returns at once.
bool SyncSocket::wait_readable(const char* fun, int site, bool first)
{
    if (recv_ms_ <= 0 || fd_ < 0)
        return true;
    // A stream's thread waits for every frame: a poll before each receive
    // would double its system calls. The blocking receive ends after the
    // same time, reported as EAGAIN.
    if (first && rcvtimeo_set_ && deadline_depth_ > 0)
        return true;
    // Each read timed alone: the socket's own receive time-out is that wait.
    if (each_read_timed_ && rcvtimeo_set_)
        return true;
    const auto until = each_read_timed_ ? std::chrono::steady_clock::now() + std::chrono::milliseconds(recv_ms_)
                                        : deadline_;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        int rc = 0;
        if (left.count() > 0) {
            pollfd p{fd_, POLLIN, 0};
            // The cast rounds down, so one is added to keep poll from ending early: 7.9 ms left
            // waits 8. With under 1 ms left the poll is skipped and rc stays 0, a time-out.
            rc = ::poll(&p, 1, int(left.count()) + 1);
            if (rc < 0 && errno == EINTR)
                continue;
        }
        if (rc > 0)
            return true; // readable, or an error the receive reports
        // Recv gives the bytes back on ETIMEDOUT; a poll error keeps its own errno and does not.
        errno = rc == 0 ? ETIMEDOUT : errno;
        log_err(fun, site, "message deadline of %ld ms passed", long(recv_ms_));
        return false;
    }
}

// A datagram socket gets no read-ahead. With 100 bytes waiting and a size of 65536, the new buffer
// holds them at [0, 100); a size below 100 is raised to 100.
void SyncSocket::SetRecvBuffer(size_t size)
{
    if (!tcp_)
        size = 0;
    // Bytes already read ahead stay in front of what comes next.
    std::vector<uint8_t> keep(rbuf_.begin() + long(rpos_), rbuf_.begin() + long(rend_));
    rbuf_.assign(size > keep.size() ? size : keep.size(), 0);
    std::copy(keep.begin(), keep.end(), rbuf_.begin());
    rpos_ = 0;
    rend_ = keep.size();
}

// The storage stays, so read-ahead goes on afterwards. The new reader must use up these bytes
// before it reads the socket.
void SyncSocket::TakeReadAhead(std::vector<uint8_t>& out)
{
    out.assign(rbuf_.begin() + long(rpos_), rbuf_.begin() + long(rend_));
    rpos_ = rend_ = 0;
}

// Each pass tries the cheapest source first: buffered bytes, then a fill without waiting, then a
// timed wait and a receive. With 10 bytes buffered and 16 asked, 10 are copied and the next passes
// fetch the other 6.
bool SyncSocket::Recv(void* buf, size_t n)
{
    if (n > ztnet::kMsgMax)
        return false;
    if (n == 0)
        return true;
    nothing_received = false;
    MessageDeadline whole(*this);
    size_t got = 0;
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (got < n) {
        if (rpos_ < rend_) {
            size_t take = rend_ - rpos_ < n - got ? rend_ - rpos_ : n - got;
            std::memcpy(p + got, rbuf_.data() + rpos_, take);
            rpos_ += take;
            got += take;
            if (rpos_ == rend_)
                rpos_ = rend_ = 0;
            continue;
        }
        // Small reads fill the buffer; one larger than it goes straight in.
        const bool ahead = !rbuf_.empty() && n - got < rbuf_.size();
        if (ahead && !rbuf_drained_) {
            // Bytes already there are taken without waiting for them first;
            // after a read that emptied the socket this try would find
            // nothing and only cost a call.
            ssize_t r;
            do {
                r = ::recv(fd_, rbuf_.data(), rbuf_.size(), MSG_DONTWAIT);
            } while (r < 0 && errno == EINTR);
            if (r > 0) {
                rpos_ = 0;
                rend_ = size_t(r);
                // A fill shorter than the buffer means the kernel had no more at that moment, so
                // the next fill waits first.
                rbuf_drained_ = rend_ < rbuf_.size();
                continue;
            }
            // Zero is the peer's orderly close. EAGAIN just means nothing has arrived, and falls
            // through to the wait.
            if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                log_err("Recv", 170, "recv_ret:%ld, req:%ld, res:%ld", long(r), long(n), long(got));
                return false;
            }
        }
        // The socket's own time-out starts afresh with each receive, so it may replace the
        // deadline just while no byte of the message is in. Checking taken_ too covers a later
        // Recv of the same message.
        const bool first = got == 0 && taken_.empty();
        if (!wait_readable("Recv", 171, first)) {
            const int e = errno;
            if (e == ETIMEDOUT)
                give_back(p, got);
            errno = e;
            return false;
        }
        ssize_t r = ahead ? ::recv(fd_, rbuf_.data(), rbuf_.size(), 0) : ::recv(fd_, p + got, n - got, 0);
        if (ahead && r > 0) {
            rpos_ = 0;
            rend_ = size_t(r);
            rbuf_drained_ = rend_ < rbuf_.size();
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            const int e = errno;
            log_err("Recv", 170, "recv_ret:%ld, req:%ld, res:%ld", long(r), long(n), long(got));
            // Bytes are kept after a time-out because the message may still be completed; a closed
            // or broken connection cannot deliver the rest.
            if (r < 0 && (e == EAGAIN || e == EWOULDBLOCK))
                give_back(p, got); // the socket's own receive time-out
            errno = e;
            return false;
        }
        got += size_t(r);
    }
    // Recorded once the piece is complete, so that a time-out in a later piece of the same message
    // can restore this one too.
    taken_.emplace_back(p, n);
    return true;
}

// nothing_sent is cleared before the attempt, so even a failed send ends the first-message state.
// MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that could end
// the process.
bool SyncSocket::send_all(const void* data, size_t len, int site)
{
    nothing_sent = false;
    if (fd_ < 0)
        return false;
    ssize_t r;
    if (tcp_) {
        do {
            r = ::send(fd_, data, len, MSG_NOSIGNAL);
        } while (r < 0 && errno == EINTR);
        // A short send counts as a failure: the peer would see half a message.
        if (r != ssize_t(len)) {
            if (gEnableNetErr)
                net_log_printf("%s %s sock:%d, err:%d, fun:%s, line:%d, send_ret:%d, data_len:%d\n", tag_.c_str(),
                               name_.c_str(), fd_, errno, "Send", site, int(r), int(len));
            return false;
        }
        return true;
    }
    if (!res_)
        return false;
    do {
        r = ::sendto(fd_, data, len, MSG_NOSIGNAL, res_->ai_addr, res_->ai_addrlen);
    } while (r < 0 && errno == EINTR);
    if (r != ssize_t(len)) {
        if (gEnableNetErr)
            net_log_printf("%s %s sock:%d, err:%d, fun:%s, line:%d, send_to_ret:%d, data_len:%d\n", tag_.c_str(),
                           name_.c_str(), fd_, errno, "SendTo", site, int(r), int(len));
        return false;
    }
    return true;
}

// Shuts down without closing: a blocked receive returns, while the number stays taken until the
// owner calls Close.
int SyncSocket::KillSocket(int site)
{
    std::lock_guard<std::mutex> lk(fd_mutex_);
    if (fd_ < 0)
        return -1;
    int rc = ::shutdown(fd_, SHUT_RDWR);
    if (gEnableNetErr)
        net_log_printf("%s %s sock:%d, err:%d, fun:%s, line:%d, kill_sock\n", tag_.c_str(), name_.c_str(), fd_, errno,
                       "KillSocket", site);
    return rc;
}

void SyncSocket::Close(int site)
{
    // Must run before the lock below is taken: KillSocket locks the same mutex, which is not
    // recursive.
    KillSocket(site);
    std::lock_guard<std::mutex> lk(fd_mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
