// The LAN search's reply reader: datagrams from any host of the local
// network through the search socket's receive (plain messages matched to
// the request), into found records with bounded texts, one per MAC.
// The first byte picks the OEM variant (the request's main type); the
// datagrams follow, split at "\n@@\n".
#include "fuzz_support.h"
#include "lan/lan_found.h"
#include "lan/lan_socket.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A search socket whose datagrams come from a socket pair fed with the input.
struct FedLanSocket : ztnet::LanSocket {
    FedLanSocket() : LanSocket("fuzz_search") {}
    bool feed(const std::vector<std::string>& datagrams)
    {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sv) != 0)
            return false;
        int big = 4 << 20;
        ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        ::setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        ::fcntl(sv[0], F_SETFL, O_NONBLOCK);
        for (const std::string& d : datagrams)
            if (::send(sv[0], d.data(), d.size(), 0) < 0)
                break;
        ::close(sv[0]);
        ::fcntl(sv[1], F_SETFL, O_NONBLOCK); // an empty queue reads as the quiet time-out
        fd_ = sv[1];
        return true;
    }
};

void check_texts(const SearchDevRsp& r)
{
    zt_fuzz::touch(&r, sizeof r);
    if (strnlen(r.ip, sizeof r.ip) == sizeof r.ip || strnlen(r.mac, sizeof r.mac) == sizeof r.mac ||
        strnlen(r.firmware, sizeof r.firmware) == sizeof r.firmware || strnlen(r.p2p_id, 72) == 72)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    static const int8_t variants[] = {0, -1, 1, 3, 4, 6, 7, 8};
    MsgHeadWrap req{};
    req.MsgType = ztnet::lan_search_type(variants[data[0] & 7]);
    req.Seq = 0x01020304;
    auto datagrams = zt_fuzz::split(data + 1, size - 1);
    if (datagrams.size() > 64)
        datagrams.resize(64);
    FedLanSocket s;
    if (!s.feed(datagrams))
        return 0;
    // As the search collects them.
    std::vector<uint8_t> buf(16 + ztnet::kMaxExt + 4096);
    std::vector<std::unique_ptr<SearchDevRsp>> kept;
    for (size_t i = 0; i <= datagrams.size(); ++i) {
        MsgHeadWrap head{};
        size_t off = 0, len = 0;
        const auto got = s.receive(req, buf.data(), buf.size(), head, off, len);
        if (got == ztnet::LanSocket::Got::TimedOut)
            break;
        if (got == ztnet::LanSocket::Got::Other)
            continue;
        if (off > buf.size() || len > buf.size() - off)
            std::abort();
        auto r = std::make_unique<SearchDevRsp>();
        memset(r.get(), 0, sizeof *r);
        memcpy(r.get(), buf.data() + off, len < sizeof *r ? len : sizeof *r);
        ztnet::lan_bound_texts(*r);
        kept.push_back(std::move(r));
    }
    for (const SearchDevRsp* r : ztnet::lan_unique_by_mac(kept))
        check_texts(*r);
    return 0;
}
