#include "alarm/alarm_socket.h"

#include <sys/socket.h>

#include <memory>
#include <string>

namespace ztnet {

int open_alarm_socket(SessionHost* host, ZTSyncSocketWrapper& sock, std::mutex& open_mutex,
                      const std::atomic<bool>& running, int recv_ms, const MsgHeadWrap& head, const void* payload,
                      bool relay, const char* relay_tag)
{
    std::string addr;
    int port = 0;
    host->PeerAddress(addr, port);
    {
        std::lock_guard<std::mutex> lk(open_mutex);
        if (!running || !sock.Socket(addr.c_str(), port, host->log_tag(), true))
            return -1;
    }
    sock.set_timeouts(3000, recv_ms);
    sock.SetSockOpt(SO_RCVBUF, 1048576, SOL_SOCKET);
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    if (!sock.ConnectWithTimeout(5000) || !host->logged_in() ||
        !sock.SendAndRecvMsg(head, payload, *reply, true, relay, relay_tag))
        return -1;
    if (reply->head.MsgType != head.MsgType || reply->head.MsgSubType != head.MsgSubType || reply->head.Seq != head.Seq)
        return -1;
    return reply->head.AckFlag;
}

} // namespace ztnet
