// The LAN side of the simulated recorders, from the device's view: one UDP
// socket on port 9333, the search answer record and the two change records
// as the firmware lays them out.
#include "zt_devsim/lan.h"

#include "zt_devsim/devsim.h"
#include "zt_wire_constants.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zt_devsim {

namespace {

// Every datagram starts with these 16 bytes: flags in byte 0, ack at 2, type at 4, sub type at 6,
// payload size at 8, sequence at 12. handle() reads and writes them by these offsets.
constexpr size_t kHead = 16;

// Copied with memcpy because the record offsets need not be aligned for the type. The value is
// taken in the host's byte order, and the caller must have checked the length.
uint16_t get16(const uint8_t* p) { uint16_t v; memcpy(&v, p, 2); return v; }
uint32_t get32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }
uint64_t get64(const uint8_t* p) { uint64_t v; memcpy(&v, p, 8); return v; }

// Reads a fixed-width field whose end may lack a zero byte: the search for the terminator stops at
// width, so a full 16-byte field gives 16 characters and nothing behind it is touched.
std::string text_at(const uint8_t* p, size_t width)
{
    const void* z = memchr(p, 0, width);
    return std::string(reinterpret_cast<const char*>(p), z ? static_cast<const uint8_t*>(z) - p : width);
}

std::string ip_at(const uint8_t* p)
{
    char t[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, p, t, sizeof t);
    return t;
}

// A text field of the answer: terminated, or (for the fault) filled to its
// last byte so that nothing in the field ends it.
void put_text(std::vector<uint8_t>& b, size_t off, size_t width, const std::string& s, bool unterminated)
{
    if (unterminated) {
        for (size_t i = 0; i < width; ++i)
            b[off + i] = uint8_t(i < s.size() ? s[i] : 'X');
        return;
    }
    // Writes no terminator of its own: the last byte is left as it was, so the buffer must be
    // zeroed beforehand. A 40-character name in a 36-byte field keeps 35 characters.
    memcpy(b.data() + off, s.data(), std::min(s.size(), width - 1));
}

// The type sets the width on the wire, so callers name it instead of letting it follow from the
// argument. memcpy also allows odd places such as the 8-byte number at offset 156.
template <class T> void put(std::vector<uint8_t>& b, size_t off, T v) { memcpy(b.data() + off, &v, sizeof v); }

std::vector<uint8_t> search_answer(const LanIdentity& id, bool unterminated)
{
    // Zeroed first: put_text() relies on it for its terminators, and gaps such as bytes 280 and
    // 281 stay zero.
    std::vector<uint8_t> b(ZT_LAN_FOUND_SIZE, 0);
    // Addresses are text in this record, while the change records carry them as four raw bytes.
    put_text(b, 0, 52, id.ip, unterminated);
    put_text(b, 52, 16, id.netmask, unterminated);
    put_text(b, 68, 16, id.gateway, unterminated);
    put_text(b, 84, 16, id.dns1, unterminated);
    put_text(b, 100, 16, id.dns2, unterminated);
    put<int32_t>(b, 116, id.media_port);
    put<int32_t>(b, 120, id.web_port);
    put<int32_t>(b, 124, id.mode);
    put_text(b, 128, 28, id.device_type, unterminated);
    put<uint64_t>(b, 156, id.device_type_number);
    put_text(b, 164, 40, id.firmware, unterminated);
    put_text(b, 204, 36, id.name, unterminated);
    put_text(b, 240, 36, id.mac, unterminated);
    put<int32_t>(b, 276, id.channels);
    put_text(b, 282, 72, id.p2p_id, unterminated);
    b[354] = uint8_t(id.analog_channels);
    return b;
}

// Takes the payload behind the head. A longer payload than the record is accepted and its tail
// ignored; a shorter one gives false, and handle() then treats the request as a search of that
// type.
bool decode_change(const uint8_t* p, size_t n, uint16_t type, LanRequest::Change& c)
{
    if (type == ZT_LAN_MSG_CHANGE && n >= ZT_LAN_CHANGE_SIZE) {
        c.key = text_at(p, 16);
        c.user = text_at(p + 16, 64);
        c.password = text_at(p + 80, 64);
        c.current_ip = ip_at(p + 144);
        c.new_ip = ip_at(p + 148);
        c.netmask = ip_at(p + 152);
        c.gateway = ip_at(p + 156);
        c.dns1 = ip_at(p + 160);
        c.dns2 = ip_at(p + 164);
        c.mac = text_at(p + 168, 40);
        c.device_type_number = get64(p + 208);
        c.media_port = get32(p + 216);
        c.web_port = get32(p + 220);
        c.mode = p[224];
        c.marker1 = p[225];
        c.marker2 = p[226];
        c.point_to_point = p[227];
        return true;
    }
    // The short record narrows user and password to 10 and 14 bytes (16 + 10 = 26, 26 + 14 = 40)
    // and the ports to 16 bits. Both layouts fill the same Change, so handle() needs no second
    // path.
    if (type == ZT_LAN_MSG_CHANGE_SHORT && n >= ZT_LAN_CHANGE_SHORT_SIZE) {
        c.short_record = true;
        c.key = text_at(p, 16);
        c.user = text_at(p + 16, 10);
        c.password = text_at(p + 26, 14);
        c.current_ip = ip_at(p + 40);
        c.new_ip = ip_at(p + 44);
        c.netmask = ip_at(p + 48);
        c.gateway = ip_at(p + 52);
        c.dns1 = ip_at(p + 56);
        c.dns2 = ip_at(p + 60);
        c.media_port = get16(p + 64);
        c.web_port = get16(p + 66);
        c.mode = p[68];
        c.marker1 = p[69];
        c.marker2 = p[70];
        // Byte 71 is skipped, which puts this 8-byte number at offset 72.
        c.device_type_number = get64(p + 72);
        c.mac = text_at(p + 80, 36);
        return true;
    }
    return false;
}

// Four raw bytes cannot say "none", so a zero gateway or name server becomes the empty text in the
// identity.
std::string empty_if_zero(const std::string& ip) { return ip == "0.0.0.0" ? std::string() : ip; }

} // namespace

// Both ports are the device's single port. Fields not set here keep the defaults of LanIdentity.
LanIdentity lan_identity_of(const Device& d)
{
    LanIdentity id;
    const DeviceConfig& c = d.config();
    id.ip = c.bind_address;
    id.media_port = d.port();
    id.web_port = d.port();
    id.name = c.name;
    id.mac = c.mac;
    id.channels = c.channels;
    id.p2p_id = c.serial;
    id.user = c.user;
    id.password = c.password;
    return id;
}

// mu guards the lists and the stop flag; cv reports both a new log entry and the stop. fd needs no
// lock, since it is set before the receiving thread starts and closed after the threads are
// joined.
struct LanSide::Impl {
    int fd = -1;
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    bool stopping = false;
    // ids, faults and former run in parallel: one index names the same device in all three, so
    // they must grow together.
    std::vector<LanIdentity> ids;
    std::vector<LanFaults> faults;
    // The address each identity had before its last change: the second
    // record of a change is still sent there.
    std::vector<std::string> former;
    std::vector<LanRequest> log;
    std::list<std::thread> late; // answers held back by LanFaults::late_ms
    std::thread thread;

    void run();
    void handle(const uint8_t* p, size_t n, const sockaddr_in& from, in_addr to);
    void answer(const LanIdentity& id, const sockaddr_in& to, const std::vector<uint8_t>& datagram);
    // True when the full time has passed, false when the LAN side is stopping, which ends the wait
    // early.
    bool sleep_ms(int ms)
    {
        std::unique_lock<std::mutex> lk(mu);
        return !cv.wait_for(lk, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
};

LanSide::LanSide(const std::string& bind_address, uint16_t port)
    : d_(new Impl)
{
    d_->fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (d_->fd < 0)
        throw std::runtime_error("LanSide: socket");
    int one = 1;
    setsockopt(d_->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(d_->fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    // Makes the kernel report the address each datagram was sent to. Without it one socket could
    // not tell which of several identities was asked.
    setsockopt(d_->fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, bind_address.c_str(), &a.sin_addr) != 1 ||
        ::bind(d_->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(d_->fd);
        throw std::runtime_error("LanSide: cannot bind " + bind_address + ":" + std::to_string(port));
    }
    // Started last, since run() uses the bound socket at once.
    d_->thread = std::thread([this] { d_->run(); });
}

// The receiving thread is joined first because it alone adds to late; after that the list can be
// walked without the lock. The socket is closed last, since a held-back answer may still be
// sending on it.
LanSide::~LanSide()
{
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        d_->stopping = true;
    }
    d_->cv.notify_all();
    d_->thread.join();
    for (auto& t : d_->late)
        t.join();
    ::close(d_->fd);
}

// The returned index is the one identity() and set_faults() take and the one listed in
// answered_by. An empty former address matches no request.
int LanSide::add(const LanIdentity& identity)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->ids.push_back(identity);
    d_->faults.emplace_back();
    d_->former.emplace_back();
    return int(d_->ids.size() - 1);
}

// Returns a copy, since a change request may rewrite the identity at any moment. An index out of
// range, negative ones included, throws std::out_of_range.
LanIdentity LanSide::identity(int index) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->ids.at(size_t(index));
}

size_t LanSide::size() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->ids.size();
}

void LanSide::set_faults(int index, const LanFaults& f)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->faults.at(size_t(index)) = f;
}

std::vector<LanRequest> LanSide::requests() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->log;
}

void LanSide::clear_requests()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->log.clear();
}

// Counts the whole log, not only new entries: with 3 requests already logged, waiting for 3
// returns true at once. False means the time ran out.
bool LanSide::wait_for_requests(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lk(d_->mu);
    return d_->cv.wait_for(lk, timeout, [&] { return d_->log.size() >= n; });
}

void LanSide::Impl::run()
{
    // Larger than the largest UDP payload over IPv4, so no datagram is cut short.
    std::vector<uint8_t> buf(65536);
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(mu);
            if (stopping)
                return;
        }
        pollfd p{fd, POLLIN, 0};
        // The 50 ms limit bounds how long a stop goes unnoticed while nothing arrives.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec iov{buf.data(), buf.size()};
        msghdr m{};
        m.msg_name = &from;
        m.msg_namelen = sizeof from;
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        ssize_t r = ::recvmsg(fd, &m, 0);
        if (r < 0)
            continue;
        in_addr to{};
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
                to = reinterpret_cast<in_pktinfo*>(CMSG_DATA(c))->ipi_addr;
        handle(buf.data(), size_t(r), from, to);
    }
}

// Decides under the lock who answers and applies accepted changes, then logs, then sends from
// copies, so sending does not hold up callers that need the lock.
void LanSide::Impl::handle(const uint8_t* p, size_t n, const sockaddr_in& from, in_addr to)
{
    LanRequest rq;
    rq.at = std::chrono::steady_clock::now();
    char ft[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, ft, sizeof ft);
    rq.from = std::string(ft) + ":" + std::to_string(ntohs(from.sin_port));
    rq.to = ip_at(reinterpret_cast<const uint8_t*>(&to));
    rq.broadcast = (ntohl(to.s_addr) & 0xFF) == 0xFF;
    rq.length = n;
    // A datagram shorter than the head is still logged, with its addresses and length only.
    if (n >= kHead) {
        rq.type = get16(p + 4);
        rq.sub = get16(p + 6);
        rq.size = get32(p + 8);
        rq.seq = get32(p + 12);
        rq.payload.assign(p + kHead, p + n);
        rq.is_change = decode_change(p + kHead, n - kHead, rq.type, rq.change);
    }

    std::vector<std::pair<LanIdentity, LanFaults>> answering;
    std::vector<uint16_t> acks;
    {
        std::lock_guard<std::mutex> lk(mu);
        // Only datagrams whose two low flag bits are zero are answered; others end up in the log
        // alone.
        for (size_t i = 0; i < ids.size() && n >= kHead && (p[0] & 3) == 0; ++i) {
            LanIdentity& id = ids[i];
            const LanFaults& f = faults[i];
            if (!rq.broadcast && id.ip != rq.to && !(rq.is_change && former[i] == rq.to))
                continue;
            if (f.silent)
                continue;
            if (rq.is_change) {
                // A change names its device by MAC, so even a broadcast one leaves the other
                // devices unchanged and silent.
                if (id.mac != rq.change.mac)
                    continue;
            } else if (rq.type != id.search_type) {
                continue;
            }
            // Copied before the change is applied: the answer to an accepted change leaves from
            // the address the device had until then.
            answering.emplace_back(id, f);
            // A change counts as refused (1) until the user and password have matched below; a
            // search has 0.
            acks.push_back(rq.is_change ? 1 : 0);
            rq.answered_by.push_back(int(i));
            if (rq.is_change && !f.refuse_change && rq.change.user == id.user && rq.change.password == id.password) {
                rq.accepted = true;
                acks.back() = 0;
                // Kept only when the address really moves. After .20 to .30 the repeated record
                // finds .30 already set, and storing again would replace .20 and lose the address
                // the record is sent to.
                if (id.ip != rq.change.new_ip)
                    former[i] = id.ip;
                id.ip = rq.change.new_ip;
                id.netmask = rq.change.netmask;
                id.gateway = empty_if_zero(rq.change.gateway);
                id.dns1 = empty_if_zero(rq.change.dns1);
                id.dns2 = empty_if_zero(rq.change.dns2);
                id.media_port = int32_t(rq.change.media_port);
                id.web_port = int32_t(rq.change.web_port);
                id.mode = rq.change.mode;
            }
        }
    }

    // Recorded before anything is answered: a client that returns on the
    // answer finds its request in the log.
    const LanRequest logged = rq;
    {
        std::lock_guard<std::mutex> lk(mu);
        log.push_back(std::move(rq));
    }
    cv.notify_all();

    for (size_t k = 0; k < answering.size(); ++k) {
        const LanIdentity& id = answering[k].first;
        const LanFaults& f = answering[k].second;
        std::vector<uint8_t> payload;
        uint16_t ack = 0;
        if (logged.is_change) {
            payload.assign(16, 0);
            const std::string key = f.wrong_reply_key ? "99" : logged.change.key;
            memcpy(payload.data(), key.data(), std::min<size_t>(key.size(), 16));
            ack = acks[k];
        } else {
            payload = search_answer(id, f.unterminated);
            // A negative value means no shortening. The minimum keeps a large value from growing
            // the answer, and 0 leaves the head alone.
            if (f.short_payload >= 0)
                payload.resize(std::min(payload.size(), size_t(f.short_payload)));
        }
        std::vector<uint8_t> dg(kHead + payload.size(), 0);
        put<uint16_t>(dg, 2, ack);
        put<uint16_t>(dg, 4, logged.type);
        put<uint16_t>(dg, 6, logged.sub);
        // Taken after the shortening, so the head agrees with the bytes that really follow.
        put<uint32_t>(dg, 8, uint32_t(payload.size()));
        put<uint32_t>(dg, 12, f.wrong_sequence ? logged.seq + 1000 : logged.seq);
        memcpy(dg.data() + kHead, payload.data(), payload.size());
        const int times = (!logged.is_change && f.twice) ? 2 : 1;
        if (f.late_ms > 0) {
            std::lock_guard<std::mutex> lk(mu);
            // The thread gets its own copies, because the local lists are gone when it wakes. It
            // drops the answer if the LAN side stops during the wait.
            late.emplace_back([this, id, from, dg, times, ms = f.late_ms] {
                if (sleep_ms(ms))
                    for (int t = 0; t < times; ++t)
                        answer(id, from, dg);
            });
        } else {
            for (int t = 0; t < times; ++t)
                answer(id, from, dg);
        }
    }
}

// From the identity's own address, as a device on that address would answer.
void LanSide::Impl::answer(const LanIdentity& id, const sockaddr_in& to, const std::vector<uint8_t>& datagram)
{
    iovec iov{const_cast<uint8_t*>(datagram.data()), datagram.size()};
    msghdr m{};
    sockaddr_in dst = to;
    m.msg_name = &dst;
    m.msg_namelen = sizeof dst;
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    in_addr src{};
    // An identity whose address does not parse sends without a chosen source, and the kernel picks
    // one.
    if (inet_pton(AF_INET, id.ip.c_str(), &src) == 1) {
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo pi{};
        // On sending, this member sets the source address; the interface index stays 0, which
        // leaves the route to the kernel.
        pi.ipi_spec_dst = src;
        memcpy(CMSG_DATA(c), &pi, sizeof pi);
    }
    // The kernel refuses a source address that this machine does not hold. The second try drops
    // the choice, so the client still gets its answer, from another address.
    if (::sendmsg(fd, &m, 0) < 0) {
        m.msg_control = nullptr;
        m.msg_controllen = 0;
        ::sendmsg(fd, &m, 0);
    }
}

} // namespace zt_devsim
