#include "media/dev_dualtalk.h"
#include "media/media_handles.h"

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "conn/status_names.h"
#include "media/media_json.h"
#include "crypto/zt_crypto.h"
#include "private_proto/frame_assembler.h"
#include "private_proto/msg_types.h"
#include "util/net_log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace ztnet;

DevDualtalk::DevDualtalk(SessionHost* host, SessionRegistry* registry)
    : MediaSession(kKind, host, registry, "talk"), conn_(host) {}

DevDualtalk::~DevDualtalk()
{
    std::lock_guard<std::mutex> lk(http_mutex_);
    http_.reset();
}

bool DevDualtalk::Start(const ZTNetDualtalkParam& rec)
{
    rec_ = rec;
    half_duplex_ = rec.talk_protocol && !rec.full_duplex && !rec.analogue_audio;
    recv_finished_.reset();
    send_finished_.reset();
    if (task_add(&DevDualtalk::SendFun, this) != 0) {
        send_finished_.set();
        recv_finished_.set();
        return false;
    }
    if (task_add(&DevDualtalk::RecvFun, this) != 0) {
        recv_finished_.set();
        // The sender is already waiting: end it before the session goes.
        stop_ = true;
        stop_event_.set();
        sem_.raise(5);
        send_finished_.wait(Event::kInfinite);
        return false;
    }
    return true;
}

void DevDualtalk::Report(uint32_t id)
{
    if (gEnableDualtalkStatus)
        net_log_printf("%s dualtalk=%p %s\n", conn_->log_tag(), static_cast<void*>(this),
                       id == ZTNetEDualtalkBusy ? "ZTNetEDualtalkBusy" : status_name(id));
    if (muted())
        return;
    if (rec_.status_callback)
        rec_.status_callback(id, rec_.user);
    else if (!rec_.quiet_marker && !stop_)
        conn_->ReportSessionStatus(id, 0, rec_.user);
}

void DevDualtalk::SendFun(void* self)
{
    auto* p = static_cast<DevDualtalk*>(self);
    TaskMark mark(p);
    p->Sender();
}

void DevDualtalk::RecvFun(void* self)
{
    auto* p = static_cast<DevDualtalk*>(self);
    TaskMark mark(p);
    p->Recv();
}

void DevDualtalk::Sender()
{
    using clock = std::chrono::steady_clock;
    auto last_keep = clock::now();
    const auto keep_every = std::chrono::milliseconds(zt::scaled_ms(5000));
    while (!stop_) {
        // Woken by audio or by the keep-alive's own time, whichever comes
        // first: audio that stops mid-period must not push it back.
        int wait_ms = int(zt::scaled_ms(5000));
        bool opened;
        {
            std::lock_guard<std::mutex> lk(queue_mutex_);
            opened = opened_;
        }
        if (half_duplex_ && opened) {
            const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(last_keep + keep_every - clock::now());
            wait_ms = int(std::max<int64_t>(0, std::min<int64_t>(wait_ms, due.count())));
        }
        if (wait_ms > 0)
            sem_.wait(wait_ms);
        // Every frame waiting, in the order handed in.
        std::list<std::vector<uint8_t>> frames;
        bool open;
        {
            std::lock_guard<std::mutex> lk(queue_mutex_);
            open = opened_;
            if (open)
                frames.swap(queue_);
        }
        bool failed = false;
        for (const std::vector<uint8_t>& f : frames) {
            if (stop_)
                break;
            const bool ok = v1_ ? sock_.SendFrameV1(f.data(), f.size(), encrypt_frames_)
                                : sock_.SendFrame(f.data(), f.size());
            if (!ok) {
                failed = true;
                break;
            }
        }
        if (failed)
            break;
        if (half_duplex_ && open && !stop_ && clock::now() - last_keep >= keep_every) {
            bool ok;
            if (v1_) {
                MsgHeadWrap h = make_head(msg::kTalkKeepAlive, 0, 0, conn_->message_mode());
                ok = sock_.SendMsg(h, nullptr);
            } else {
                PackHead ph{};
                ph.PackType = msg::kTalkKeepAlive;
                ok = sock_.SendRaw(&ph, sizeof ph, nullptr, 0);
            }
            if (!ok)
                break;
            last_keep = clock::now();
        }
    }
    send_finished_.set();
}

void DevDualtalk::Recv()
{
    bool stopped = false;
    while (!conn_->logged_in()) {
        if (stop_event_.wait(100)) {
            stopped = true;
            break;
        }
    }
    if (!stopped && conn_->logged_in() && !stop_) {
        if (conn_->IsPrivateProtocol())
            RecvPrivate();
        else
            RecvHttp();
        Report(ZTNetMsgDualtalkClosed);
    }
    {
        std::lock_guard<std::mutex> lk(session_mutex_);
        if (wrapper_) {
            zt_net_stop_talk(wrapper_);
            wrapper_ = nullptr;
        }
    }
    {
        // The talk is over (or never opened): nothing waiting is sent.
        std::lock_guard<std::mutex> lk(queue_mutex_);
        opened_ = false;
        queue_.clear();
    }
    {
        // Shut down only: the sender may still be writing; Stop closes it.
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.KillSocket(701);
    }
    recv_finished_.set();
}

void DevDualtalk::RecvPrivate()
{
    uint16_t type;
    uint32_t size = 16;
    if (rec_.analogue_audio)
        type = msg::kTalkOpenAnalog;
    else if (rec_.talk_protocol)
        type = rec_.full_duplex ? msg::kTalkOpenFull : msg::kTalkOpenHalf;
    else {
        type = msg::kTalkOpenOld;
        size = 4;
    }
    uint8_t p[16] = {};
    wr32(p, 16);
    wr32(p + 4, conn_->SessionWord());
    wr32(p + 8, rec_.channel);
    if (type == msg::kTalkOpenOld)
        wr32(p, conn_->SessionWord());
    char tag[48];
    snprintf(tag, sizeof tag, "[normal]talk_ch_%d", int(rec_.channel));
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        if (stop_ || !sock_.Socket(addr.c_str(), port, conn_->log_tag(), true))
            return;
    }
    sock_.set_timeouts(3000, 5000);
    MsgHeadWrap h = make_head(type, 0, size, conn_->message_mode());
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    bool flag = false;
    const bool got = sock_.ConnectWithTimeout(5000) && conn_->logged_in() &&
                     sock_.SendAndRecvMsg(h, p, *reply, true, conn_->p2p_type() == 24, tag, &flag);
    const bool same = got && reply->head.MsgType == h.MsgType && reply->head.MsgSubType == h.MsgSubType &&
                      reply->head.Seq == h.Seq;
    if (!same || reply->head.AckFlag != 0) {
        if (same && reply->head.AckFlag == msg::kTalkBusy)
            Report(ZTNetEDualtalkBusy);
        return;
    }
    sock_.set_timeouts(5000, 15000);
    encrypt_frames_ = flag;
    v1_ = conn_->negotiated_mode() == 4;
    {
        std::lock_guard<std::mutex> lk(queue_mutex_);
        opened_ = true;
    }
    const bool deliver = !half_duplex_;
    FrameAssembler fa;
    std::unique_ptr<PackBuf> pack(new PackBuf);
    FrameBuf fb;
    while (!stop_ && conn_->logged_in()) {
        if (v1_) {
            MsgHeadWrap ih{};
            if (!sock_.RecvFrameV1(fb, &ih))
                break;
            if (ih.MsgType == msg::kTalkKeepAlive) {
                zt_net_log_sink().print(zt::kLogDebug, "======recv TalkPassthroughHeart");
                continue;
            }
            if (ih.MsgType == msg::kUnitMedia && deliver && fb.frame_len >= 40 && rec_.data_callback && !muted())
                rec_.data_callback(fb.block.data() + fb.frame_offset, uint32_t(fb.frame_len), rec_.user);
        } else {
            if (!sock_.RecvPack(*pack))
                break;
            if (pack->head.PackType == msg::kTalkKeepAlive) {
                zt_net_log_sink().print(zt::kLogDebug, "======recv TalkPassthroughHeart");
                continue;
            }
            if (fa.add(*pack, true) && deliver && rec_.data_callback && !muted())
                rec_.data_callback(const_cast<uint8_t*>(fa.frame()), uint32_t(fa.frame_len()), rec_.user);
        }
    }
    std::lock_guard<std::mutex> lk(queue_mutex_);
    opened_ = false;
}

void DevDualtalk::RecvHttp()
{
    send_allowed_ = 0;
    char label[32];
    snprintf(label, sizeof label, "talk_ch_%d", int(rec_.channel));
    std::string id, key;
    bool encrypt = true;
    int login_type = 0;
    if (!request_stream_key(conn_, label, stop_event_, http_mutex_, http_, id, key, encrypt, login_type))
        return;
    uint32_t index;
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        index = ++session_index_;
        running_ = 1;
    }
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    Json::Value v;
    v["id"] = id;
    v["key"] = key;
    v["ip"] = addr;
    v["media port"] = port;
    v["version"] = encrypt ? "v0" : "v1";
    v["channel"] = rec_.channel;
    v["session_index"] = index;
    v["login_type_zt_p2p"] = login_type == 24 ? 1 : 0;
    v["dbg_msg"] = conn_->log_tag();
    std::string text = json_text(v);
    secure_wipe(key);
    zt_net_stream_request req{};
    req.json = text.c_str();
    req.status_callback = &DevDualtalk::http_status_callback_fun;
    req.data_callback = &DevDualtalk::http_data_callback_fun;
    req.user = this;
    bool started;
    {
        std::lock_guard<std::mutex> lk(session_mutex_);
        wrapper_ = rec_.talk_protocol ? zt_net_start_talk_to_channel(&req) : zt_net_start_talk_to_device(&req);
        started = wrapper_ != nullptr;
    }
    secure_wipe(text);
    // No client: the session ends like a failed open.
    if (!started)
        return;
    while (running_.load()) {
        if (stop_event_.wait(200) || !conn_->logged_in())
            break;
    }
}

int DevDualtalk::Send(const uint8_t* frame, size_t len)
{
    if (conn_->IsPrivateProtocol()) {
        std::vector<uint8_t> f(frame, frame + len);
        {
            // Only an open talk takes audio: what is handed in before the
            // open or after the end is dropped, never sent late in a burst.
            std::lock_guard<std::mutex> lk(queue_mutex_);
            if (!opened_ || stop_)
                return 0;
            queue_.push_back(std::move(f));
        }
        sem_.raise(1);
        return 0;
    }
    if (!send_allowed_)
        return 0;
    std::lock_guard<std::mutex> lk(session_mutex_);
    if (!wrapper_)
        return 0;
    return zt_net_send_talk_data(wrapper_, reinterpret_cast<const char*>(frame), int(len));
}

void DevDualtalk::Stop()
{
    SignalStop();
    send_finished_.wait(Event::kInfinite);
    recv_finished_.wait(Event::kInfinite);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.Close(703);
    }
    std::lock_guard<std::mutex> lk(queue_mutex_);
    queue_.clear();
}

void DevDualtalk::SignalStop()
{
    send_allowed_ = 0;
    {
        std::lock_guard<std::mutex> lk(queue_mutex_);
        opened_ = false;
    }
    stop_ = true;
    stop_event_.set();
    close_stream_key_client(http_mutex_, http_);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.KillSocket(702);
    }
    sem_.raise(5);
}

void DevDualtalk::http_status_callback_fun(const char* text, void* self)
{
    DevDualtalk* p = static_cast<DevDualtalk*>(self);
    CallbackMark mark(p);
    HttpStatusText st;
    if (!st.read(text))
        return;
    const std::string& status = st.status;
    if (status == "network frame arrieved") {
        p->send_allowed_ = 1;
    } else if (status == "network closed") {
        p->send_allowed_ = 0;
        std::lock_guard<std::mutex> lk(p->state_mutex_);
        if (st.closed_since(p->session_index_))
            p->running_ = 0;
    }
    if (gEnableDualtalkStatus)
        net_log_printf("%s dualtalk=%p %s\n", p->conn_->log_tag(), self, text);
    if (p->rec_.http_status_callback && !p->muted())
        p->rec_.http_status_callback(text, p->rec_.user);
}

bool DevDualtalk::http_data_callback_fun(const char* data, int length, void* self)
{
    DevDualtalk* p = static_cast<DevDualtalk*>(self);
    CallbackMark mark(p);
    if (data && length > 0 && p->rec_.data_callback && !p->muted())
        p->rec_.data_callback(const_cast<char*>(data), uint32_t(length), p->rec_.user);
    return true;
}


void DevDualtalk::WaitFinished()
{
    recv_finished_.wait(ztnet::Event::kInfinite);
    send_finished_.wait(ztnet::Event::kInfinite);
}

