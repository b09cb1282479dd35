#include "alarm/alarm_param_info.h"
#include "util/net_log.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "alarm/alarm_socket.h"
#include "conn/peer_lookup.h"
#include "media/media_handles.h"
#include "private_proto/msg_types.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

using namespace ztnet;

namespace {

constexpr uint32_t kOpenLen = 264;
constexpr int kRetryWaitMs = 10000;
constexpr int kHeartbeatMs = 5000;
// Heartbeats without any message from the device before it counts as gone.
constexpr int kMaxUnanswered = 4;

} // namespace

CAlarmParamInfo::CAlarmParamInfo(SessionHost* host, SessionRegistry* registry)
    : MediaSession(kKind, host, registry, "alarm_param"), conn_(host) {}

bool CAlarmParamInfo::Start(const ZTNetAlarmInfoParam& rec)
{
    rec_ = rec;
    stop_event_.reset();
    recv_finished_.reset();
    send_finished_.reset();
    running_ = true;
    if (task_add(&CAlarmParamInfo::AlarmRequestInfoRecvFun, this) != 0) {
        running_ = false;
        recv_finished_.set();
        send_finished_.set();
        return false;
    }
    if (task_add(&CAlarmParamInfo::AlarmRequestInfoSendFun, this) != 0) {
        send_finished_.set();
        // The receiver runs already: end it before the session goes.
        Stop();
        return false;
    }
    return true;
}

void CAlarmParamInfo::AlarmRequestInfoRecvFun(void* self)
{
    auto* p = static_cast<CAlarmParamInfo*>(self);
    TaskMark mark(p);
    p->Recv();
}

void CAlarmParamInfo::AlarmRequestInfoSendFun(void* self)
{
    auto* p = static_cast<CAlarmParamInfo*>(self);
    TaskMark mark(p);
    p->Sender();
}

void CAlarmParamInfo::Status(int32_t state)
{
    if (rec_.status_callback && !muted())
        rec_.status_callback(state, rec_.user);
}

void CAlarmParamInfo::Queue(uint16_t type, const void* payload, uint32_t length)
{
    MsgHeadWrap h = make_head(type, 0, length, 0);
    std::vector<uint8_t> m(sizeof h + length);
    memcpy(m.data(), &h, sizeof h);
    if (length)
        memcpy(m.data() + sizeof h, payload, length);
    std::lock_guard<std::mutex> lk(queue_mutex_);
    queue_.push_back(std::move(m));
}

void CAlarmParamInfo::Send(const char* text, uint32_t length)
{
    // No device takes a message above the protocol's largest.
    if (!receiving_ || length > kMsgMax)
        return;
    try {
        Queue(msg::kAiAlarmParams, text, length);
    } catch (const std::bad_alloc&) {
        return;
    }
    sem_.raise(1);
}

void CAlarmParamInfo::Recv()
{
    std::unique_ptr<MsgBuf> msg(new MsgBuf);
    while (running_ && retry_ > 0) {
        {
            std::lock_guard<std::mutex> lk(send_mutex_);
            sock_.Close(811);
        }
        unanswered_ = 0;
        {
            std::lock_guard<std::mutex> lk(queue_mutex_);
            queue_.clear();
        }
        bool stopped = false;
        while (!conn_->logged_in()) {
            if (stop_event_.wait(100)) {
                stopped = true;
                break;
            }
        }
        if (stopped || !conn_->logged_in() || !running_)
            break;
        uint8_t p[kOpenLen] = {};
        wr32(p, kOpenLen);
        wr32(p + 4, conn_->SessionWord());
        MsgHeadWrap h = make_head(msg::kAiAlarmInfo, 0, kOpenLen, conn_->message_mode());
        if (open_alarm_socket(conn_, sock_, sock_mutex_, running_, 5000, h, p, false, nullptr) != 0) {
            if (!running_)
                break;
            stop_event_.wait(uint32_t(zt::scaled_ms(kRetryWaitMs)));
            continue;
        }
        receiving_ = true;
        Status(1);
        while (running_ && conn_->logged_in() && unanswered_ < kMaxUnanswered) {
            errno = 0;
            if (!sock_.RecvMsg(*msg)) {
                // An answer past the protocol's largest is not read: the
                // client hears of it at once (it waits for that answer),
                // and the connection, out of step now, opens again.
                if (sock_.refused_size && rec_.data_callback.param && !muted())
                    rec_.data_callback.param(nullptr, int32_t(std::min<uint32_t>(sock_.refused_size, INT32_MAX)),
                                             rec_.user);
                else if (errno == EAGAIN || errno == ETIMEDOUT)
                    continue;
                --retry_;
                break;
            }
            unanswered_ = 0;
            const uint16_t type = msg->head.MsgType;
            if (type == msg::kAiAlarmParams) {
                if (rec_.data_callback.param && !muted())
                    rec_.data_callback.param(reinterpret_cast<const char*>(msg->payload()),
                                             int32_t(msg->payload_len()), rec_.user);
            } else if (type != msg::kHeartbeat) {
                zt_net_log_sink().print(zt::kLogDebug, "************CAlarmParamInfo recv unknown msg:%d", int(type));
            }
            msg->free_heap();
        }
        receiving_ = false;
        Status(2);
    }
    {
        std::lock_guard<std::mutex> lk(send_mutex_);
        sock_.Close(812);
    }
    recv_finished_.set();
}

void CAlarmParamInfo::Sender()
{
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(zt::scaled_ms(kHeartbeatMs));
    auto last = clock::now();
    while (running_) {
        sem_.wait(int(period.count()));
        if (clock::now() - last >= period) {
            Queue(msg::kHeartbeat, nullptr, 0);
            ++unanswered_;
            last = clock::now();
        }
        for (;;) {
            std::vector<uint8_t> m;
            {
                std::lock_guard<std::mutex> lk(queue_mutex_);
                if (queue_.empty())
                    break;
                m = std::move(queue_.front());
                queue_.pop_front();
            }
            std::lock_guard<std::mutex> lk(send_mutex_);
            if (!running_ || !receiving_)
                continue;
            MsgHeadWrap h;
            memcpy(&h, m.data(), sizeof h);
            h.flags = uint8_t((h.flags & ~3u) | (conn_->message_mode() & 3u));
            // Links through the P2P server's tunnel choke on large bursts.
            const bool paced = is_p2p_server_type(conn_->p2p_type()) && m.size() > kMsgInline;
            sock_.SendMsg(h, m.data() + sizeof h, false, paced ? 1024 : 0, paced ? 5 : 0);
        }
    }
    send_finished_.set();
}

void CAlarmParamInfo::Stop()
{
    SignalStop();
    recv_finished_.wait(Event::kInfinite);
    sem_.raise(1);
    send_finished_.wait(Event::kInfinite);
    std::lock_guard<std::mutex> lk(queue_mutex_);
    queue_.clear();
}

void CAlarmParamInfo::SignalStop()
{
    if (running_) {
        running_ = false;
        receiving_ = false;
        stop_event_.set();
        {
            std::lock_guard<std::mutex> lk(sock_mutex_);
            sock_.KillSocket(813);
        }
    }
    // The sender waits for its signal at most a heartbeat period.
    sem_.raise(1);
}


void CAlarmParamInfo::WaitFinished()
{
    recv_finished_.wait(Event::kInfinite);
    send_finished_.wait(Event::kInfinite);
}

