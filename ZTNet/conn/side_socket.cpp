/*
 * Runs a side socket from creation through connect and exchange to teardown, borrowing the peer
 * address, login state and log tag of the host connection, which must therefore outlive it.
 */
#include "conn/side_socket.h"

#include <cstdio>
#include <string>
#include <sys/socket.h>

SideSocket::SideSocket(SessionHost& c, const char* use) : c_(c), sock_(&c, use)
{
    snprintf(tag_, sizeof tag_, "%s[%s]", c.log_tag(), use);
}

SideSocket::~SideSocket() { Close(601); }

bool SideSocket::Create()
{
    std::string address;
    int port = 0;
    c_.PeerAddress(address, port);
    return !address.empty() && sock_.Socket(address.c_str(), port, tag_, true);
}

bool SideSocket::Connect(int send_ms, int recv_ms, int recv_buffer, int connect_ms)
{
    sock_.set_timeouts(send_ms, recv_ms);
    if (recv_buffer > 0)
        sock_.SetSockOpt(SO_RCVBUF, recv_buffer, SOL_SOCKET);
    // The login is checked after the connect, so one lost while connecting still makes the call
    // fail.
    return sock_.ConnectWithTimeout(connect_ms) && c_.logged_in();
}

bool SideSocket::Exchange(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, bool first)
{
    // The second flag is set only on a first exchange with peer type 24.
    if (!sock_.SendAndRecvMsg(head, payload, reply, first, first && c_.p2p_type() == 24, tag_))
        return false;
    return reply.head.MsgType == head.MsgType && reply.head.MsgSubType == head.MsgSubType &&
           reply.head.Seq == head.Seq;
}

void SideSocket::Shutdown() { sock_.KillSocket(602); }

void SideSocket::Close(int site)
{
    sock_.KillSocket(site);
    sock_.Close(site);
}
