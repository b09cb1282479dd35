// Network-settings change of a found device: the 744-byte record (main type
// 13) and, for short accounts, the 116-byte record (main type 12), each sent
// from every local IPv4 address by its own thread. The devices take the
// records only in clear; our copies of the account are wiped once sent.
#include "ZTNet.h"

#include "lan/lan_found.h"
#include "lan/lan_socket.h"
#include "util/net_log.h"
#include "zt_wire_constants.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

static_assert(sizeof(ZTNetNewDevInfoEx) == ZT_LAN_CHANGE_SIZE, "change record is 744 bytes");
static_assert(sizeof(ZTNetNewDevInfo) == ZT_LAN_CHANGE_SHORT_SIZE, "short change record is 116 bytes");
static_assert(offsetof(ZTNetNewDevInfoEx, current_ip) == 144 && offsetof(ZTNetNewDevInfoEx, mac) == 168 &&
                  offsetof(ZTNetNewDevInfoEx, device_type_number) == 208 &&
                  offsetof(ZTNetNewDevInfoEx, addressing_mode) == 224 && offsetof(ZTNetNewDevInfoEx, point_to_point) == 227,
              "change record layout");
static_assert(offsetof(ZTNetNewDevInfo, current_ip) == 40 && offsetof(ZTNetNewDevInfo, media_port) == 64 &&
                  offsetof(ZTNetNewDevInfo, device_type_number) == 72 && offsetof(ZTNetNewDevInfo, mac) == 80,
              "short change record layout");

namespace ztnet {

std::function<std::vector<std::string>()> lan_local_addresses_override;

// The IPv4 addresses the host's own name resolves to; "0.0.0.0" alone when
// it does not resolve.
std::vector<std::string> lan_local_addresses()
{
    std::vector<std::string> out;
    char host[256] = {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (gethostname(host, sizeof host - 1) == 0 && getaddrinfo(host, nullptr, &hints, &res) == 0) {
        for (addrinfo* r = res; r; r = r->ai_next) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(r->ai_addr)->sin_addr, text, sizeof text);
            if (std::find(out.begin(), out.end(), text) == out.end())
                out.push_back(text);
        }
        freeaddrinfo(res);
    }
    if (out.empty())
        out.push_back("0.0.0.0");
    return out;
}

void lan_short_record(const ZTNetNewDevInfoEx& r, ZTNetNewDevInfo& s)
{
    memset(&s, 0, sizeof s);
    memcpy(s.reply_key, r.reply_key, sizeof s.reply_key);
    memcpy(s.user, r.user, sizeof s.user);
    memcpy(s.password, r.password, sizeof s.password);
    memcpy(s.current_ip, r.current_ip, 16);
    memcpy(s.dns1, r.dns1, 4);
    memcpy(s.dns2, r.dns2, 4);
    s.media_port = uint16_t(r.media_port);
    s.web_port = uint16_t(r.web_port);
    s.addressing_mode = r.addressing_mode;
    s.marker1 = r.marker1;
    s.marker2 = r.marker2;
    s.device_type_number = r.device_type_number;
    memcpy(s.mac, r.mac, sizeof s.mac);
}

bool lan_sends_short(const ZTNetNewDevInfoEx& r)
{
    return !(strnlen(r.user, sizeof r.user) >= 10 && strnlen(r.password, sizeof r.password) >= 14);
}

namespace {

constexpr int kSendMs = 5000;
constexpr int kReplyMs = 10000;

struct Sender {
    std::string local, target;
    bool broadcast = false;
    uint16_t type = 0;
    const void* record = nullptr;
    uint32_t size = 0;
    const char* key = nullptr; // the record's reply key field (16 bytes)
    bool acknowledged = false;
    std::vector<uint8_t> datagram; // head and record; wiped when the thread ends
};

void* run_sender(void* arg)
{
    Sender& s = *static_cast<Sender*>(arg);
    LanSocket sock("boardcast_modify");
    if (sock.open(s.target, s.local, s.broadcast, kSendMs, kReplyMs)) {
        const MsgHeadWrap head = make_head(s.type, 0, s.size);
        s.datagram.resize(sizeof head + s.size);
        memcpy(s.datagram.data(), &head, sizeof head);
        memcpy(s.datagram.data() + sizeof head, s.record, s.size);
        const bool sent = sock.send_datagram(s.datagram.data(), s.datagram.size());
        OPENSSL_cleanse(s.datagram.data(), s.datagram.size());
        const size_t key_len = strnlen(s.key, 16);
        std::vector<uint8_t> buf(16 + kMaxExt + 4096);
        while (sent) {
            MsgHeadWrap reply{};
            size_t off = 0, len = 0;
            const LanSocket::Got got = sock.receive(head, buf.data(), buf.size(), reply, off, len);
            if (got == LanSocket::Got::TimedOut)
                break;
            if (got != LanSocket::Got::Reply || len < key_len || memcmp(buf.data() + off, s.key, key_len) != 0)
                continue;
            s.acknowledged = reply.AckFlag == 0;
            break;
        }
    }
    return nullptr;
}

size_t stack_size()
{
    rlimit rl{};
    if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    size_t n = size_t(rl.rlim_cur);
    if (page > 0)
        n -= n % size_t(page);
    return n >= 8192 ? n : 0;
}

} // namespace
} // namespace ztnet

extern "C" {

int32_t ZTNetSetNewDevInfoEx(const void* change)
{
    if (!change)
        return 0;
    ZTNetNewDevInfoEx rec;
    memcpy(&rec, change, sizeof rec);
    ZTNetNewDevInfo shorter;
    const bool with_short = ztnet::lan_sends_short(rec);
    ztnet::lan_short_record(rec, shorter);

    std::string target = "255.255.255.255";
    if (rec.point_to_point) {
        char t[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, rec.current_ip, t, sizeof t);
        target = t;
    }
    const bool broadcast = !rec.point_to_point;

    std::vector<ztnet::Sender> senders;
    const std::vector<std::string> locals =
        ztnet::lan_local_addresses_override ? ztnet::lan_local_addresses_override() : ztnet::lan_local_addresses();
    for (const std::string& local : locals) {
        ztnet::Sender s;
        s.local = local;
        s.target = target;
        s.broadcast = broadcast;
        s.type = ZT_LAN_MSG_CHANGE;
        s.record = &rec;
        s.size = sizeof rec;
        s.key = rec.reply_key;
        senders.push_back(s);
        if (with_short) {
            s.type = ZT_LAN_MSG_CHANGE_SHORT;
            s.record = &shorter;
            s.size = sizeof shorter;
            s.key = shorter.reply_key;
            senders.push_back(s);
        }
    }

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (size_t n = ztnet::stack_size())
        pthread_attr_setstacksize(&attr, n);
    std::vector<pthread_t> threads(senders.size());
    std::vector<bool> started(senders.size(), false);
    for (size_t i = 0; i < senders.size(); ++i)
        started[i] = pthread_create(&threads[i], &attr, &ztnet::run_sender, &senders[i]) == 0;
    pthread_attr_destroy(&attr);
    bool any = false;
    for (size_t i = 0; i < senders.size(); ++i) {
        if (!started[i])
            continue;
        pthread_join(threads[i], nullptr);
        any = any || senders[i].acknowledged;
    }
    OPENSSL_cleanse(&rec, sizeof rec);
    OPENSSL_cleanse(&shorter, sizeof shorter);
    return any ? 1 : 0;
}

int32_t ZTNetSetNewDevInfo(const void* change)
{
    if (!change)
        return 0;
    ZTNetNewDevInfo old;
    memcpy(&old, change, sizeof old);
    ZTNetNewDevInfoEx rec;
    memset(&rec, 0, sizeof rec);
    memcpy(rec.reply_key, old.reply_key, sizeof old.reply_key);
    // Each text only as far as its own field: a 10-character user name has
    // no terminator there and must not run on into the password.
    memcpy(rec.user, old.user, strnlen(old.user, sizeof old.user));
    memcpy(rec.password, old.password, strnlen(old.password, sizeof old.password));
    memcpy(rec.current_ip, old.current_ip, 16);
    memcpy(rec.dns1, old.dns1, 4);
    memcpy(rec.dns2, old.dns2, 4);
    rec.media_port = old.media_port;
    rec.web_port = old.web_port;
    rec.addressing_mode = old.addressing_mode;
    rec.marker1 = old.marker1;
    rec.marker2 = old.marker2;
    rec.device_type_number = old.device_type_number;
    memcpy(rec.mac, old.mac, strnlen(old.mac, sizeof old.mac));
    const int32_t ok = ZTNetSetNewDevInfoEx(&rec);
    OPENSSL_cleanse(&rec, sizeof rec);
    OPENSSL_cleanse(&old, sizeof old);
    return ok;
}

} // extern "C"
