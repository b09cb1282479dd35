#include "lan/lan_socket.h"

#include "util/net_log.h"
#include "zt_wire_constants.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace ztnet {

bool LanSocket::open(const std::string& target, const std::string& local, bool broadcast, int send_ms, int recv_ms)
{
    if (!Socket(target.c_str(), ZT_LAN_PORT, "[boardcast]", false))
        return false;
    // Port 0: the system hands out a free port at bind time, with no window
    // in which another socket could take it.
    if (!Bind(local.c_str(), 0))
        return false;
    if (broadcast && !SetSockOpt(SO_BROADCAST, 1, SOL_SOCKET))
        return false;
    set_timeouts(send_ms, recv_ms);
    return true;
}

bool LanSocket::send_datagram(const void* data, size_t len)
{
    return send_all(data, len, 401);
}

LanSocket::Got LanSocket::receive(const MsgHeadWrap& request, uint8_t* buf, size_t capacity, MsgHeadWrap& head,
                                  size_t& payload_off, size_t& payload_len)
{
    ssize_t r;
    do {
        r = ::recv(fd_, buf, capacity, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return Got::TimedOut; // SO_RCVTIMEO ran out (or the socket failed: nothing more will come)
    if (size_t(r) < sizeof head)
        return Got::Other;
    memcpy(&head, buf, sizeof head);
    if (head.MsgType != request.MsgType || head.MsgSubType != request.MsgSubType || head.Seq != request.Seq)
        return Got::Other;
    if (head.mode_bits() != 0)
        return Got::Other; // these exchanges are plain; anything else is not an answer to us
    payload_off = sizeof head + head.ext_len();
    if (payload_off > size_t(r))
        return Got::Other;
    payload_len = size_t(r) - payload_off;
    if (payload_len > head.MsgSize)
        payload_len = head.MsgSize;
    return Got::Reply;
}

} // namespace ztnet
