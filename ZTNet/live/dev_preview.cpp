#include "live/dev_preview.h"
#include "media/media_common.h"
#include "media/media_json.h"
#include "private_proto/msg_types.h"

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "conn/http_api_json.h"
#include "conn/status_names.h"
#include "crypto/zt_crypto.h"
#include "util/net_clock.h"
#include "util/net_config.h"
#include "util/net_log.h"
#include "util/json.h"

#include <json/json.h>

#include <chrono>
#include <cstring>
#include <sys/socket.h>

using namespace ztnet;

namespace {

constexpr uint32_t kLargePicture = 8294399; // 3840 x 2160 and more
constexpr uint32_t kStatusLargePicture = 326;

int64_t now_s()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The device's reason for refusing a stream, as a status id; 0 when it has none.
uint32_t refusal_status(uint32_t code)
{
    switch (code) {
    case 65: return ZTNetMsgPreviewMaxPrevNumErr;
    case 322: return ZTNetMsgRecordPlayDevicePlayback;
    case 68: return ZTNetMsgNoBandWidth;
    case 408:
    case 50: return ZTNetMsgNoPreviewAuth;
    case 409: return ZTMetMsgPreviewActivateFaile;
    default: return 0;
    }
}

// The same reasons as the stream protocol words them.
uint32_t refusal_status_text(const std::string& s)
{
    if (s == "no authority")
        return ZTNetMsgNoPreviewAuth;
    if (s == "not enough bandwidth")
        return ZTNetMsgNoBandWidth;
    if (s == "no resource")
        return ZTNetMsgPreviewMaxPrevNumErr;
    if (s == "device playback")
        return ZTNetMsgRecordPlayDevicePlayback;
    return 0;
}

const char* stream_type_text(uint8_t t)
{
    switch (t) {
    case 0: return "main stream";
    case 1: return "sub stream";
    case 2: return "mobile stream";
    case 4: return "zero stream";
    default: return "sub stream";
    }
}

std::string json_write(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}


} // namespace

DevPreview::DevPreview(SessionHost* host) : Session(kKind), host_(host), sock_(host, "preview")
{
    rate_start_ = now_s();
}

DevPreview::~DevPreview()
{
    std::lock_guard<std::mutex> lk(http_mutex_);
    http_.reset();
}

bool DevPreview::SameKey(const ZTNetPreviewParam& r) const
{
    return r.channel == channel_ && r.stream_type == stream_type_ && r.content == content_ &&
           r.time_position == time_position_ && r.transport == transport_ &&
           uint8_t(r.auto_reconnect & 0xFF) == auto_reconnect_.load();
}

void* DevPreview::Start(const ZTNetPreviewParam& rec)
{
    std::lock_guard<std::mutex> lk(list_mutex_);
    if (abandoned_)
        return nullptr;
    auto e = std::make_unique<PreviewEntry>();
    e->rec = rec;
    e->wait_key = true;
    e->open_report = !entries_.empty();
    e->owner = this;
    void* handle = &e->rec;
    const bool first = entries_.empty();
    entries_.push_back(std::move(e));
    UpdateLatencyWithoutLock(); // a joiner takes its frames at once
    if (!first)
        return handle;
    {
        std::lock_guard<std::mutex> hl(http_mutex_);
        if (http_) {
            http_->stop();
            http_.reset();
        }
    }
    transport_ = rec.transport;
    channel_ = rec.channel;
    stream_type_ = rec.stream_type;
    content_ = rec.content;
    time_position_ = rec.time_position;
    auto_reconnect_ = uint8_t(rec.auto_reconnect & 0xFF);
    stop_event_.reset();
    finished_event_.reset();
    if (task_add(&DevPreview::PreviewFun, this) != 0) {
        entries_.clear();
        finished_event_.set();
        return nullptr;
    }
    return handle;
}

bool DevPreview::HasSubscriber(void* handle)
{
    auto has = [&] {
        for (auto& e : entries_)
            if (&e->rec == handle && !e->left)
                return true;
        return false;
    };
    // Inside our own callback this thread holds the requester lock already.
    if (Session::in_callback() == this)
        return has();
    std::lock_guard<std::mutex> lk(list_mutex_);
    return has();
}

bool DevPreview::SetLatency(void* handle, uint32_t ms)
{
    std::lock_guard<std::mutex> lk(list_mutex_);
    for (auto& e : entries_)
        if (&e->rec == handle && !e->left) {
            e->latency_ms = ms < kMostLatencyMs ? ms : kMostLatencyMs;
            UpdateLatencyWithoutLock();
            return true;
        }
    return false;
}

void DevPreview::UpdateLatencyWithoutLock()
{
    uint32_t least = kMostLatencyMs;
    bool any = false;
    for (auto& e : entries_)
        if (!e->left) {
            any = true;
            least = e->latency_ms < least ? e->latency_ms : least;
        }
    if (!any)
        least = 0;
    if (least < latency_ms_.exchange(least))
        pace_event_.set();
}

void DevPreview::PaceReceive()
{
    // A hidden view's frames wait in the socket: one wake-up and read for
    // several frames instead of one for each. UDP would drop what its
    // buffer cannot hold, so only TCP waits.
    const uint32_t ms = latency_ms_.load();
    if (ms == 0 || transport_ == 1 || sock_.ReadAhead() != 0) {
        if (ms == 0)
            pace_since_ms_ = 0;
        return;
    }
    const int64_t now = steady_ms();
    const uint32_t wait = PaceWaitMs(ms, now);
    pace_since_ms_ = now;
    pace_bytes_ = 0;
    pace_event_.wait(wait);
}

uint32_t DevPreview::PaceWaitMs(uint32_t latency_ms, int64_t now_ms)
{
    // A wait never lets more than a quarter of the socket's buffer pile up
    // at the rate the last batch came (the window is half of it): a main
    // stream would otherwise stall the device's sending. The first batch,
    // of no known rate yet, waits no longer than a short one.
    // What was read since the last wait began came over that time.
    const int64_t took = pace_since_ms_ != 0 ? now_ms - pace_since_ms_ : 0;
    if (took <= 0 || pace_bytes_ == 0)
        return latency_ms < kPaceFirstMs ? latency_ms : kPaceFirstMs;
    const uint64_t bound = uint64_t(pace_buffer_ / 4) * uint64_t(took) / pace_bytes_;
    return bound < latency_ms ? uint32_t(bound) : latency_ms;
}

bool DevPreview::LeaveFromCallback(void* handle)
{
    // The requester lock is held by this thread, around the callback.
    for (auto& e : entries_)
        if (&e->rec == handle && !e->left) {
            e->left = true;
            ++left_count_;
            return true;
        }
    return false;
}

template <class F>
void DevPreview::ForEachRequester(F&& f)
{
    std::lock_guard<std::mutex> lk(list_mutex_);
    {
        Session::CallbackMark mark(this);
        for (auto& e : entries_)
            if (!e->left)
                f(*e);
    }
    SweepLeft();
}

void DevPreview::SweepLeft()
{
    if (left_count_ == 0)
        return;
    entries_.remove_if([](const std::unique_ptr<PreviewEntry>& e) { return e->left; });
    left_count_ = 0;
    UpdateLatencyWithoutLock();
    if (!entries_.empty())
        return;
    // The last requester stopped from its own callback: nobody waits for the
    // task, which ends on its own; the registry deletes us afterwards.
    auto_reconnect_ = 0;
    stop_event_.set();
    abandoned_ = true;
    CloseStream();
}

bool DevPreview::RemoveSubscriber(void* handle)
{
    {
        std::lock_guard<std::mutex> lk(list_mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (&(*it)->rec == handle) {
                entries_.erase(it);
                break;
            }
        UpdateLatencyWithoutLock();
        if (!entries_.empty())
            return false;
    }
    StopTask();
    return true;
}

void DevPreview::Shutdown()
{
    {
        // Waits for a callback running now; the task finds nobody after it.
        std::lock_guard<std::mutex> lk(list_mutex_);
        entries_.clear();
        left_count_ = 0;
    }
    StopTask();
}

void DevPreview::StopTask()
{
    auto_reconnect_ = 0;
    stop_event_.set();
    CloseStream();
    finished_event_.wait(Event::kInfinite);
    picture_size_ = 0;
}

void DevPreview::CloseStream()
{
    std::shared_ptr<zt::http_client> h;
    {
        std::lock_guard<std::mutex> lk(http_mutex_);
        h = http_;
    }
    if (h)
        h->stop();
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.KillSocket(501);
    }
    if (transport_ == 1)
        udp_reply_event_.set();
    pace_event_.set();
}

void DevPreview::CloseSocket()
{
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.Close(502);
}

uint64_t DevPreview::TakeBitRate()
{
    std::lock_guard<std::mutex> lk(rate_mutex_);
    const int64_t now = now_s();
    int64_t secs = now - rate_start_;
    if (secs < 1)
        secs = 1;
    const uint64_t r = rate_bytes_ * 8 / uint64_t(secs);
    rate_bytes_ = 0;
    rate_start_ = now;
    return r;
}

void DevPreview::ResetBitRate()
{
    std::lock_guard<std::mutex> lk(rate_mutex_);
    rate_bytes_ = 0;
    rate_start_ = now_s();
}

void DevPreview::AddBytes(uint64_t n)
{
    std::lock_guard<std::mutex> lk(rate_mutex_);
    rate_bytes_ += n;
}

void DevPreview::LogLine(const char* what)
{
    if (gEnablePreviewStatus)
        net_log_printf("%s preview=%p protocol=%u, channel=%u, type=%u, content=%u, timepos:%u, autoreconnect=%d %s\n",
                       host_->log_tag(), static_cast<void*>(this), transport_, channel_, unsigned(stream_type_),
                       unsigned(content_), unsigned(time_position_), int(auto_reconnect_.load()), what);
}

void DevPreview::Report(uint32_t id, const char* name)
{
    LogLine(name ? name : status_name(id));
    ForEachRequester([&](PreviewEntry& e) {
        e.open_report = false;
        if (e.rec.quiet_marker)
            return;
        if (e.rec.status_callback)
            e.rec.status_callback(id, e.rec.user);
        else
            host_->ReportSessionStatus(id, 0, e.rec.user);
    });
}

void DevPreview::ReportRefusal(uint32_t code)
{
    uint32_t id = refusal_status(code);
    if (id)
        Report(id, id == ZTNetMsgNoPreviewAuth ? "ZTNetMsgNoPreviewAuth" : nullptr);
}

void DevPreview::PreviewFun(void* self)
{
    static_cast<DevPreview*>(self)->Preview();
}

bool DevPreview::waitForStopEvent()
{
    for (;;) {
        if (stop_event_.is_set())
            return true;
        if (host_->logged_in())
            return false;
        if (stop_event_.wait(100))
            return true;
    }
}

void DevPreview::SendStreamClose()
{
    uint8_t p[4];
    wr32(p, stream_id_);
    MsgHeadWrap h = make_head(msg::kStreamCloseUdp, 0, 4, host_->message_mode());
    MsgBuf* reply = new MsgBuf;
    host_->SendAndWait(h, p, *reply, 0);
    delete reply;
    stream_opened_ = false;
}

void DevPreview::Preview()
{
    do {
        if (stop_event_.is_set())
            break;
        if (!host_->logged_in())
            Report(ZTNetMsgPreviewWaitLogin);
        if (waitForStopEvent())
            break;
        if (host_->IsPrivateProtocol()) {
            Report(ZTNetMsgPreviewOpenStream);
            const bool opened = OpenStream();
            if (opened) {
                Report(ZTNetMsgPreviewOpenStreamSuccess);
                ResetBitRate();
                RecvStream();
            } else {
                Report(ZTNetMsgPreviewOpenStreamFail);
                if (auto_reconnect_)
                    stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
            }
            ResetBitRate();
            if (stream_opened_)
                SendStreamClose();
            if (opened)
                Report(ZTNetMsgPreviewStreamClosed);
        } else {
            HttpPass();
        }
    } while (auto_reconnect_ && !stop_event_.is_set());
    if (wrapper_) {
        zt_net_stop_preview(wrapper_);
        wrapper_ = nullptr;
    }
    if (stream_opened_)
        SendStreamClose();
    CloseSocket();
    finished_event_.set();
}

bool DevPreview::OpenStream()
{
    first_frame_ = false;
    std::string addr;
    int port;
    host_->PeerAddress(addr, port);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        if (!host_->logged_in() || stop_event_.is_set())
            return false;
        if (!sock_.Socket(addr.c_str(), port, host_->log_tag(), transport_ != 1))
            return false;
    }
    return transport_ == 1 ? OpenUdp(addr, port) : OpenTcp(addr, port);
}

bool DevPreview::OpenUdp(const std::string&, int)
{
    const uint8_t mode = host_->message_mode();
    MsgHeadWrap h81 = make_head(msg::kStreamHelloUdp, 0, 0, mode);
    sock_.set_timeouts(5000, 15000);
    sock_.SetSockOpt(SO_RCVBUF, 262144, SOL_SOCKET);
    MsgBuf* reply = new MsgBuf;
    bool ok = sock_.ConnectWithTimeout(5000) && sock_.SendAndRecvMsg(h81, nullptr, *reply, true) &&
              reply->head.MsgType == h81.MsgType && reply->head.MsgSubType == h81.MsgSubType &&
              reply->head.Seq == h81.Seq;
    if (!ok) {
        delete reply;
        CloseSocket();
        return false;
    }
    uint8_t open[72] = {};
    memcpy(open, reply->payload(), reply->payload_len() < 64 ? reply->payload_len() : 64);
    wr32(open + 64, channel_);
    open[68] = stream_type_;
    open[69] = content_;
    open[70] = time_position_;
    MsgHeadWrap h82 = make_head(msg::kStreamOpenUdp, 0, 72, mode);
    reply->clear();
    bool answered = false;
    if (!stop_event_.is_set()) {
        udp_reply_event_.reset();
        ZTNetReplyWaiter w{&h82, &udp_reply_event_, false, reply};
        host_->AddWaiter(&w);
        if (host_->SendMsg(h82, open)) {
            udp_reply_event_.wait(5000);
        }
        host_->RemoveWaiter(&w);
        answered = w.result;
    }
    if (answered && reply->head.AckFlag == 0) {
        stream_id_ = reply->payload_len() >= 4 ? rd32(reply->payload()) : 0;
        stream_opened_ = true;
        delete reply;
        return true;
    }
    // Every reason the device gives is reported, not only 65.
    if (answered)
        ReportRefusal(reply->head.AckFlag);
    delete reply;
    if (auto_reconnect_)
        stop_event_.wait(uint32_t(zt::scaled_ms(2000)));
    CloseSocket();
    return false;
}

bool DevPreview::OpenTcp(const std::string&, int)
{
    const uint8_t mode = host_->message_mode();
    uint8_t p[12] = {};
    wr32(p, channel_);
    p[4] = stream_type_;
    p[5] = content_;
    p[6] = time_position_;
    wr32(p + 8, host_->SessionWord());
    MsgHeadWrap h = make_head(msg::kStreamOpenTcp, 0, 12, mode);
    char tag[48];
    snprintf(tag, sizeof tag, "[normal]preview_ch_%u", channel_);
    sock_.set_timeouts(5000, g_p2p_server_info[264] == 9 ? 30000 : 15000);
    sock_.SetSockOpt(SO_RCVBUF, 262144, SOL_SOCKET);
    MsgBuf* reply = new MsgBuf;
    bool ok = sock_.ConnectWithTimeout(5000) && host_->logged_in();
    bool got = ok && sock_.SendAndRecvMsg(h, p, *reply, true, host_->p2p_type() == 24, tag);
    if (got && reply->head.MsgType == h.MsgType && reply->head.MsgSubType == h.MsgSubType &&
        reply->head.Seq == h.Seq && reply->head.AckFlag == 0) {
        delete reply;
        return true;
    }
    if (got)
        ReportRefusal(reply->head.AckFlag);
    // A failure that came with a reply (a refusal, a handshake the device
    // answered wrongly) waits before the next try; the receive clears the
    // head first, so a non-zero type means the device did answer.
    if (reply->head.MsgType != 0 && auto_reconnect_)
        stop_event_.wait(uint32_t(zt::scaled_ms(2000)));
    delete reply;
    CloseSocket();
    return false;
}

void DevPreview::Deliver(uint8_t* f, size_t len, const uint8_t* next_first, size_t next_len)
{
    if (len < 40)
        return;
    if (!first_frame_) {
        Report(ZTNetMsgPreviewNetworkFrameArrive);
        first_frame_ = true;
    }
    const uint8_t kind = f[4];
    bool large = false;
    if (kind == 'P') {
        const int32_t no = int32_t(rd32(f + 8));
        if (lost_ || no != last_no_ + 1) {
            lost_ = true;
            if (gEnablePreviewStatus)
                net_log_printf("%s ======lost frame: preview=%p channel:%d FrameNo:%d\n", host_->log_tag(),
                               static_cast<void*>(this), int(channel_), int(no));
        }
        last_no_ = no;
    } else if (kind == 'I') {
        last_no_ = int32_t(rd32(f + 8));
        lost_ = false;
        const uint32_t size = uint32_t(rd16(f + 32)) * rd16(f + 34);
        if (size != picture_size_) {
            picture_size_ = size;
            large = size > kLargePicture;
        }
        if (next_first && next_len >= 40 && next_first[4] == 'V' &&
            int64_t(int32_t(rd32(next_first + 8))) - last_no_ >= 2)
            f[7] |= 1;
    }
    ForEachRequester([&](PreviewEntry& e) {
        if (e.open_report) {
            e.open_report = false;
            if (!e.rec.quiet_marker && e.rec.status_callback) {
                e.rec.status_callback(ZTNetMsgPreviewOpenStreamSuccess, e.rec.user);
                if (e.left)
                    return;
                e.rec.status_callback(ZTNetMsgPreviewNetworkFrameArrive, e.rec.user);
            }
        }
        if (e.left)
            return;
        if (large && !e.rec.quiet_marker && e.rec.status_callback) {
            e.rec.status_callback(kStatusLargePicture, e.rec.user);
            if (e.left)
                return;
        }
        if (!e.rec.data_callback)
            return;
        if (e.wait_key) {
            if (kind != 'I')
                return;
            e.wait_key = false;
        }
        e.rec.data_callback(f, uint32_t(len), e.rec.user);
    });
}

void DevPreview::RecvStream()
{
    const bool v1 = transport_ != 1 && host_->negotiated_mode() == 4;
    // Packs and frame heads are cut from 64 KiB reads instead of a few
    // reads each.
    if (transport_ != 1)
        sock_.SetRecvBuffer(SyncSocket::kStreamReadAhead);
    // The new socket's buffer, which bounds how long a batch may wait.
    int size = 0;
    socklen_t len = sizeof size;
    pace_buffer_ = getsockopt(sock_.fd(), SOL_SOCKET, SO_RCVBUF, &size, &len) == 0 && size > 0 ? uint32_t(size)
                                                                                              : kPaceFallbackBuffer;
    pace_since_ms_ = 0;
    pace_bytes_ = 0;
    if (v1) {
        FrameBuf fb;
        while (!stop_event_.is_set() && host_->logged_in()) {
            PaceReceive();
            MsgHeadWrap ih{};
            if (!sock_.RecvFrameV1(fb, &ih))
                break;
            AddBytes(fb.frame_len);
            pace_bytes_ += fb.frame_len;
            uint8_t* f = fb.block.data() + fb.frame_offset;
            if (ih.MsgType == msg::kUnitMedia && memcmp(f, "ZTFm", 4) == 0)
                Deliver(f, fb.frame_len, nullptr, 0);
        }
    } else {
        FrameAssembler fa;
        std::unique_ptr<PackBuf> pack(new PackBuf);
        // A frame goes out as soon as its last pack is in. Only a key frame
        // of a stream that sends refresh frames waits for the next frame's
        // first pack, which tells whether a refresh frame follows it (then
        // the key frame only serves as its reference).
        bool held = false, refresh_frames = false;
        while (!stop_event_.is_set() && host_->logged_in()) {
            PaceReceive();
            if (!sock_.RecvPack(*pack))
                break;
            AddBytes(uint64_t(pack->head.PackSize) + 12);
            pace_bytes_ += uint64_t(pack->head.PackSize) + 12;
            const bool first_of_next = pack->head.PackSize >= 40 && memcmp(pack->data(), "ZTFm", 4) == 0;
            if (first_of_next && pack->data()[4] == 'V')
                refresh_frames = true;
            if (held) {
                // Out before any further pack can overwrite it.
                Deliver(const_cast<uint8_t*>(fa.frame()), fa.frame_len(), first_of_next ? pack->data() : nullptr,
                        first_of_next ? pack->head.PackSize : 0);
                held = false;
            }
            if (fa.add(*pack, true)) {
                if (refresh_frames && fa.frame()[4] == 'I')
                    held = true;
                else
                    Deliver(const_cast<uint8_t*>(fa.frame()), fa.frame_len(), nullptr, 0);
            }
        }
        // The device ended the stream after a whole frame: that frame is
        // the device's too and goes out, unless we are stopping.
        if (held && !stop_event_.is_set())
            Deliver(const_cast<uint8_t*>(fa.frame()), fa.frame_len(), nullptr, 0);
    }
    CloseSocket();
}

// ---------------------------------------------------------------------------
// Stream protocol (devices logged in over the HTTP API)

bool DevPreview::HttpAPIRequestPrivateKey(std::string& id, std::string& key, bool& encrypt, int& login_type)
{
    char label[32];
    snprintf(label, sizeof label, "preview_ch_%u", channel_);
    return ztnet::request_stream_key(host_, label, stop_event_, http_mutex_, http_, id, key, encrypt, login_type);
}

void DevPreview::HttpPass()
{
    std::string id, key;
    bool encrypt = true;
    int login_type = 0;
    if (!HttpAPIRequestPrivateKey(id, key, encrypt, login_type)) {
        Report(ZTNetMsgPreviewStreamClosed);
        // Wait as after any failed open: retrying at once would loop as fast
        // as the device refuses and flood the application with 204.
        if (auto_reconnect_)
            stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
        return;
    }
    uint32_t index;
    {
        std::lock_guard<std::mutex> lk(http_mutex_);
        index = ++session_index_;
        running_ = 1;
        http_opened_ = false;
        http_refusal_ = 0;
    }
    std::string addr;
    int port = 0;
    host_->PeerAddress(addr, port);
    Json::Value v;
    v["id"] = id;
    v["key"] = key;
    v["ip"] = addr;
    v["media port"] = port;
    v["auto connect"] = 0;
    v["session_index"] = index;
    v["login_type_zt_p2p"] = login_type == 24 ? 1 : 0;
    v["dbg_msg"] = host_->log_tag();
    bool started;
    if (wrapper_) {
        started = zt_net_update_session_info(wrapper_, json_write(v).c_str()) == 0;
    } else {
        v["version"] = encrypt ? "v0" : "v1";
        v["channel"] = channel_;
        v["stream type"] = stream_type_text(stream_type_);
        const std::string text = json_write(v);
        zt_net_stream_request req{};
        req.json = text.c_str();
        req.status_callback = &DevPreview::http_status_callback_fun;
        req.data_callback = &DevPreview::http_data_callback_fun;
        req.user = this;
        wrapper_ = zt_net_start_preview(&req);
        started = wrapper_ != nullptr;
    }
    // The key is a secret: nothing of it stays in our copies.
    secure_wipe(key);
    if (!started)
        running_ = 0;
    while (running_.load()) {
        if (stop_event_.wait(200) || !host_->logged_in())
            break;
    }
    bool opened;
    uint32_t refusal;
    {
        std::lock_guard<std::mutex> lk(http_mutex_);
        opened = http_opened_;
        refusal = http_refusal_;
    }
    // A stream that never opened is a failed open: say so and why, and give
    // the device a second before the next try, as on the private protocol.
    if (!opened && !stop_event_.is_set()) {
        if (refusal)
            Report(refusal, refusal == ZTNetMsgNoPreviewAuth ? "ZTNetMsgNoPreviewAuth" : nullptr);
        Report(ZTNetMsgPreviewOpenStreamFail);
        if (auto_reconnect_)
            stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
    }
    Report(ZTNetMsgPreviewStreamClosed);
}

void DevPreview::http_status_callback_fun(const char* text, void* self)
{
    DevPreview* p = static_cast<DevPreview*>(self);
    HttpStatusText st;
    if (!st.read(text))
        return;
    const std::string& status = st.status;
    {
        std::lock_guard<std::mutex> lk(p->http_mutex_);
        if (status == "network closed") {
            if (st.closed_since(p->session_index_))
                p->running_ = 0;
        } else if (status == "open stream success") {
            p->http_opened_ = true;
        } else if (uint32_t r = refusal_status_text(status)) {
            p->http_refusal_ = r;
        }
    }
    p->LogLine(text);
    p->ForEachRequester([&](PreviewEntry& e) {
        if (e.rec.http_status_callback)
            e.rec.http_status_callback(text, e.rec.user);
    });
}

bool DevPreview::http_data_callback_fun(const char* data, int length, void* self)
{
    DevPreview* p = static_cast<DevPreview*>(self);
    if (!data || length < 40)
        return true;
    p->AddBytes(uint64_t(length));
    const char kind = data[4];
    p->ForEachRequester([&](PreviewEntry& e) {
        if (!e.rec.data_callback)
            return;
        // A requester that joined a running stream starts at a key frame,
        // as on the private protocol: the frames before it cannot decode.
        if (e.wait_key) {
            if (kind != 'I')
                return;
            e.wait_key = false;
        }
        e.rec.data_callback(const_cast<char*>(data), uint32_t(length), e.rec.user);
    });
    return true;
}
