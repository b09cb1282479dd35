#include "conn/side_session.h"

#include "private_proto/msg_types.h"


using namespace ztnet;

SideSession::SideSession(SessionHost* host, const char* use)
    : conn_(host), side_(*host, use), sock_(side_.socket()), tag_(side_.tag()) {}

bool SideSession::StartTask(void (*fn)(void*))
{
    running_ = true;
    done_event_.reset();
    if (task_add(fn, this) != 0) {
        running_ = false;
        done_event_.set();
        return false;
    }
    return true;
}

bool SideSession::WaitLogin()
{
    while (!conn_->logged_in()) {
        if (!running_ || stop_event_.wait(100))
            return false;
    }
    return running_;
}

void SideSession::KillSocket(int site)
{
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.KillSocket(site);
}

bool SideSession::Connect(int send_ms, int recv_ms, int recv_buffer, int connect_ms)
{
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        side_.Close(1101);
        if (!running_ || !side_.Create())
            return false;
    }
    return side_.Connect(send_ms, recv_ms, recv_buffer, connect_ms) && running_;
}

bool SideSession::Exchange(const MsgHeadWrap& h, const void* payload, MsgBuf& reply)
{
    return side_.Exchange(h, payload, reply, true);
}

bool SideSession::Request(uint16_t type, const void* payload, uint32_t len, int recv_ms, int recv_buffer, MsgBuf& reply)
{
    MsgHeadWrap h = make_head(type, 0, len, conn_->message_mode());
    return Connect(5000, recv_ms, recv_buffer, 5000) && Exchange(h, payload, reply) && reply.head.AckFlag == 0;
}

void SideSession::Stop()
{
    if (running_) {
        running_ = false;
        stop_event_.set();
        KillSocket(1102);
    }
    done_event_.wait(Event::kInfinite);
}
