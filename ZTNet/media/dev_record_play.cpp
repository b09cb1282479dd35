#include "media/dev_record_play.h"
#include "media/media_handles.h"

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "conn/status_names.h"
#include "media/media_json.h"
#include "crypto/zt_crypto.h"
#include "private_proto/frame_assembler.h"
#include "private_proto/msg_types.h"
#include "util/net_log.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

using namespace ztnet;

namespace {

uint64_t rd64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

bool is_key_kind(uint8_t k) { return k == 'I' || k == 'V'; }

uint32_t scaled(uint32_t ms) { return uint32_t(zt::scaled_ms(ms)); }

} // namespace

const char* DevRecordPlayBase::get_playback_control_msg(int code)
{
    static const char* const skips[] = {"I skip 1", "I skip 2", "I skip 3", "I skip 4",
                                        "I skip 5", "I skip 6", "I skip 7", "I skip 8"};
    static const char* const rskips[] = {"reverse I skip 1", "reverse I skip 2", "reverse I skip 3",
                                         "reverse I skip 4", "reverse I skip 5", "reverse I skip 6"};
    if (code == 0)
        return "normal";
    if (code == 1)
        return "I continuous";
    if (code >= 2 && code <= 9)
        return skips[code - 2];
    if (code >= 10 && code <= 19)
        return "empty";
    if (code == 20)
        return "reverse I continuous";
    if (code >= 21 && code <= 26)
        return rskips[code - 21];
    return "err msg";
}

int DevRecordPlay::speed_control_of(int code)
{
    if (code >= 1 && code <= 9)
        return code;
    if (code >= 20 && code <= 26)
        return -(code - 19);
    return 0;
}

DevRecordPlay::DevRecordPlay(SessionHost* host, SessionRegistry* registry)
    : MediaSession(kKind, host, registry, "playback"), conn_(host) 
{
    // A recording over a slow link arrives slowly: only a silent one is lost.
    sock_.TimeEachRead(true);
}

DevRecordPlay::~DevRecordPlay()
{
    FreeQueue();
    std::lock_guard<std::mutex> lk(http_mutex_);
    http_.reset();
}

bool DevRecordPlay::Start(const ZTNetRecordPlayParam& rec, int mode)
{
    ZTNetRecordPlayParamEx ex;
    memset(&ex, 0, sizeof ex);
    memcpy(&ex, &rec, sizeof rec);
    return StartEx(ex, mode);
}

bool DevRecordPlay::StartEx(const ZTNetRecordPlayParamEx& rec, int mode)
{
    mode_ = mode;
    rec_ = rec;
    channel_ = rec.channel;
    running_ = true;
    {
        std::lock_guard<std::mutex> lk(data_mutex_);
        want_data_ = true;
        end_reached_ = false;
        resume_us_ = 0;
        memset(last_head_, 0, sizeof last_head_);
    }
    opened_ = false;
    {
        std::lock_guard<std::mutex> lk(repos_mutex_);
        repos_pending_ = false;
    }
    stop_event_.reset();
    finished_event_.reset();
    if (task_add(&DevRecordPlay::RecordPlayFun, this) != 0) {
        running_ = false;
        finished_event_.set();
        return false;
    }
    task_started_ = true;
    return true;
}

void DevRecordPlay::Report(uint32_t id)
{
    if (gEnableRecordPlayStatus)
        net_log_printf("%s ch:%d recordplay=%p %s\n", conn_->log_tag(), int(channel_), static_cast<void*>(this),
                       status_name(id));
    const bool stopping = stop_event_.is_set();
    if (muted() || (rec_.quiet_marker && !stopping))
        return;
    if (rec_.status_callback)
        rec_.status_callback(id, rec_.user);
    else if (!stopping)
        conn_->ReportSessionStatus(id, 0, rec_.user);
}

void DevRecordPlay::RecordPlayFun(void* self)
{
    auto* p = static_cast<DevRecordPlay*>(self);
    TaskMark mark(p);
    p->RecordPlay();
}

void DevRecordPlay::SendFun(void* self)
{
    auto* p = static_cast<DevRecordPlay*>(self);
    TaskMark mark(p);
    p->Sender();
}

void DevRecordPlay::CloseSocket()
{
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.Close(601);
}

bool DevRecordPlay::Queue(uint16_t type, uint16_t sub, const void* payload, uint32_t n)
{
    MsgHeadWrap h = make_head(type, sub, n, conn_->message_mode());
    std::vector<uint8_t> b(16 + n);
    memcpy(b.data(), &h, 16);
    if (n)
        memcpy(b.data() + 16, payload, n);
    {
        std::lock_guard<std::mutex> lk(queue_mutex_);
        if (!opened_)
            return false;
        queue_.push_back(std::move(b));
    }
    sem_.raise(1);
    return true;
}

void DevRecordPlay::FreeQueue()
{
    std::lock_guard<std::mutex> lk(queue_mutex_);
    queue_.clear();
}

void DevRecordPlay::Sender()
{
    while (!stop_event_.is_set()) {
        sem_.wait(-1);
        std::vector<uint8_t> m;
        {
            std::lock_guard<std::mutex> lk(queue_mutex_);
            if (!opened_)
                break;
            if (queue_.empty())
                continue;
            m = std::move(queue_.front());
            queue_.pop_front();
        }
        MsgHeadWrap h;
        memcpy(&h, m.data(), 16);
        if (gEnableRecordPlayStatus)
            net_log_printf("%s ch:%d, recordplay=%p SendMsg type=%u, subtype=%u\n", conn_->log_tag(), int(channel_),
                           static_cast<void*>(this), unsigned(h.MsgType), unsigned(h.MsgSubType));
        if (!sock_.SendMsg(h, h.MsgSize ? m.data() + 16 : nullptr)) {
            std::lock_guard<std::mutex> lk(sock_mutex_);
            sock_.KillSocket(602);
            break;
        }
    }
    send_finished_.set();
}

void DevRecordPlay::RecordPlay()
{
    while (running_) {
        if (!conn_->logged_in())
            Report(ZTNetMsgRecordPlayWaitLogin);
        bool stopped = false;
        while (!conn_->logged_in()) {
            if (stop_event_.wait(100)) {
                stopped = true;
                break;
            }
        }
        if (stopped || stop_event_.is_set())
            break;
        if (!conn_->IsPrivateProtocol()) {
            HttpPass();
            continue;
        }
        Report(ZTNetMsgRecordPlayOpenStream);
        if (!Open()) {
            Report(ZTNetMsgRecordPlayOpenStreamFail);
            if (running_)
                stop_event_.wait(scaled(1000));
            continue;
        }
        Report(ZTNetMsgRecordPlayOpenStreamSuccess);
        send_finished_.reset();
        {
            std::lock_guard<std::mutex> lk(queue_mutex_);
            opened_ = true;
        }
        if (task_add(&DevRecordPlay::SendFun, this) != 0) {
            send_finished_.set();
            std::lock_guard<std::mutex> lk(sock_mutex_);
            sock_.KillSocket(603);
        }
        const uint8_t code = rec_.control_code;
        bool control_sent = false;
        if (code >= 1 && code <= 9) {
            control_sent = Queue(msg::kPlaybackControl, code, nullptr, 0);
        } else if (code >= 20 && code <= 26) {
            uint8_t range[16];
            {
                std::lock_guard<std::mutex> lk(data_mutex_);
                memcpy(range, &rec_.begin, 8);
                memcpy(range + 8, &rec_.end, 8);
            }
            control_sent = Queue(msg::kPlaybackControl, code, range, 16);
        }
        if (control_sent && gEnableRecordPlayStatus)
            net_log_printf("%s ch:%d control %s sent\n", conn_->log_tag(), int(channel_), get_playback_control_msg(code));
        Receive(control_sent);
        Report(ZTNetMsgRecordPlayClosed);
        {
            std::lock_guard<std::mutex> lk(queue_mutex_);
            opened_ = false;
        }
        {
            std::lock_guard<std::mutex> lk(repos_mutex_);
            std::lock_guard<std::mutex> dl(data_mutex_);
            if (repos_pending_) {
                resume_us_ = 0;
                memset(last_head_, 0, sizeof last_head_);
                repos_pending_ = false;
            }
            want_data_ = true;
            repos_done_.set();
        }
        sem_.raise(100);
        send_finished_.wait(Event::kInfinite);
        CloseSocket();
        FreeQueue();
        sem_.drain();
    }
    {
        std::lock_guard<std::mutex> lk(session_mutex_);
        if (wrapper_) {
            zt_net_stop_playback(wrapper_);
            wrapper_ = nullptr;
        }
    }
    CloseSocket();
    finished_event_.set();
}

bool DevRecordPlay::Open()
{
    first_frame_ = false;
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        if (!conn_->logged_in() || stop_event_.is_set())
            return false;
        if (!sock_.Socket(addr.c_str(), port, conn_->log_tag(), true))
            return false;
    }
    uint8_t p[68] = {};
    {
        std::lock_guard<std::mutex> lk(data_mutex_);
        if (resume_us_) {
            rec_.begin = datetime_of_us(resume_us_);
            resume_us_ = 0;
        }
        DateTime begin = rec_.begin;
        if (rec_.control_code >= 20 && rec_.control_code <= 26)
            begin.hour = begin.minute = begin.second = 0;
        wr32(p, conn_->SessionWord());
        wr32(p + 4, channel_);
        wr32(p + 8, rec_.record_type);
        memcpy(p + 12, &begin, 8);
        memcpy(p + 20, &rec_.end, 8);
        p[28] = rec_.stream_type;
        wr32(p + 64, rec_.extension_word);
        if (gEnableRecordPlayStatus)
            net_log_printf("open record %u:%u:%u\n", unsigned(begin.hour), unsigned(begin.minute),
                           unsigned(begin.second));
    }
    MsgHeadWrap h = make_head(mode_ == kNormal ? msg::kPlaybackOpen : msg::kKeyFramePlayOpen, 0, 68, conn_->message_mode());
    char tag[48];
    snprintf(tag, sizeof tag, "[normal]playback_ch_%d", int(channel_));
    if (!running_) {
        CloseSocket();
        return false;
    }
    sock_.set_timeouts(5000, 15000);
    sock_.SetSockOpt(SO_RCVBUF, 65536, SOL_SOCKET);
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    const bool got = sock_.ConnectWithTimeout(5000) && conn_->logged_in() &&
                     sock_.SendAndRecvMsg(h, p, *reply, true, conn_->p2p_type() == 24, tag);
    const bool same = got && reply->head.MsgType == h.MsgType && reply->head.MsgSubType == h.MsgSubType &&
                      reply->head.Seq == h.Seq;
    if (same && reply->head.AckFlag == 0) {
        v1_ = conn_->negotiated_mode() == 4;
        return true;
    }
    if (same) {
        bool final = false;
        if (uint32_t id = record_refusal_status(reply->head.AckFlag, &final)) {
            Report(id);
            if (final)
                running_ = false;
        }
    }
    CloseSocket();
    return false;
}

void DevRecordPlay::DeliverEnd(bool end_of_recording)
{
    Report(end_of_recording ? ZTNetMsgRecordPlayIFrameEnd : ZTNetMsgRecordPlayNoData);
    if (gEnableRecordPlayStatus) {
        std::lock_guard<std::mutex> lk(data_mutex_);
        const DateTime t = datetime_of_us(rd64(last_head_ + 16));
        net_log_printf("ch:%d record end, last frame %c %04d-%02d-%02d %02d:%02d:%02d\n", int(channel_),
                       last_head_[4] ? char(last_head_[4]) : '-', int(t.year), int(t.month), int(t.day),
                       int(t.hour), int(t.minute), int(t.second));
    }
    std::lock_guard<std::mutex> lk(data_mutex_);
    if (rec_.data_callback && !muted()) {
        const int32_t r = rec_.data_callback(nullptr, 0, rec_.user);
        if (!r && mode_ == kNormal)
            Queue(msg::kPlaybackData, msg::kPlaybackDataHold, nullptr, 0);
    }
    want_data_ = false;
    end_reached_ = true;
}

void DevRecordPlay::DeliverFrame(const uint8_t* f, size_t len)
{
    if (!rec_.data_callback || len < 40 || muted())
        return;
    if (!first_frame_) {
        first_frame_ = true;
        Report(ZTNetMsgRecordPlayNetworkFrameArrive);
        if (rec_.restart_after_speed_change || rec_.restart_after_seek) {
            uint8_t c[40] = {};
            memcpy(c, f, 8); // magic, kind, codec and the word at 6
            if (!rec_.restart_after_speed_change)
                wr32(c + 8, 1);
            if (rec_.restart_after_speed_change)
                rec_.restart_after_speed_change = 0;
            else
                rec_.restart_after_seek = 0;
            std::lock_guard<std::mutex> lk(data_mutex_);
            rec_.data_callback(c, 0, rec_.user);
        }
    }
    std::lock_guard<std::mutex> lk(data_mutex_);
    end_reached_ = false;
    memcpy(last_head_, f, 40);
    if (is_key_kind(f[4]))
        resume_us_ = rd64(f + 16);
    if (print_next_ && f[4] != 'A') {
        print_next_ = false;
        if (gEnableRecordPlayStatus) {
            const DateTime t = datetime_of_us(rd64(f + 16));
            net_log_printf("ch:%d first frame after repos %02d:%02d:%02d kind %c no %u\n", int(channel_),
                           int(t.hour), int(t.minute), int(t.second), char(f[4]), rd32(f + 8));
        }
    }
    const int32_t r = rec_.data_callback(const_cast<uint8_t*>(f), uint32_t(len), rec_.user);
    if (r) {
        if (mode_ == kKeyFrames)
            want_data_ = false;
    } else {
        if (mode_ == kNormal && want_data_)
            Queue(msg::kPlaybackData, msg::kPlaybackDataHold, nullptr, 0);
        want_data_ = false;
    }
    // A request made while this frame was handed over.
    if (mode_ == kNormal)
        TakePendingMore();
}

void DevRecordPlay::Receive(bool control_sent)
{
    int counter = 0;
    bool wanted;
    {
        std::lock_guard<std::mutex> lk(data_mutex_);
        wanted = want_data_;
    }
    if (wanted) {
        counter = 1;
        ReqData();
    }
    FrameAssembler fa;
    std::unique_ptr<PackBuf> pack(new PackBuf);
    FrameBuf fb;
    while (!stop_event_.is_set() && conn_->logged_in()) {
        errno = 0;
        unsigned kind = 0;
        const uint8_t* frame = nullptr;
        size_t flen = 0;
        bool got;
        if (v1_) {
            MsgHeadWrap ih{};
            got = sock_.RecvFrameV1(fb, &ih);
            kind = ih.MsgType;
            if (got && kind == msg::kUnitMedia && fb.frame_len >= 40) {
                frame = fb.frame();
                flen = fb.frame_len;
            }
        } else {
            got = sock_.RecvPack(*pack);
            kind = pack->head.PackType;
            if (got && kind == msg::kUnitMedia && fa.add(*pack, true)) {
                frame = fa.frame();
                flen = fa.frame_len();
            }
        }
        if (!got) {
            if (recv_failure_kind() != RecvFailure::Timeout)
                break;
            {
                std::lock_guard<std::mutex> lk(repos_mutex_);
                if (repos_pending_) {
                    std::lock_guard<std::mutex> dl(data_mutex_);
                    want_data_ = true;
                    break;
                }
            }
            if (counter > 1)
                break;
            {
                std::lock_guard<std::mutex> lk(data_mutex_);
                wanted = want_data_;
            }
            if (wanted) {
                ReqData();
                ++counter;
            } else {
                Queue(msg::kHeartbeat, 0, nullptr, 0);
            }
            continue;
        }
        counter = 0;
        if (kind == msg::kUnitReposAck || kind == msg::kUnitReposAckKey) {
            if (gEnableRecordPlayStatus)
                net_log_printf("%s recordplay=%p Repos OK\n", conn_->log_tag(), static_cast<void*>(this));
            if (!control_sent)
                replay_event_.reset();
            {
                std::lock_guard<std::mutex> rl(repos_mutex_);
                std::lock_guard<std::mutex> lk(data_mutex_);
                memset(last_head_, 0, sizeof last_head_);
                resume_us_ = 0;
                want_data_ = true;
                end_reached_ = false;
                repos_pending_ = false;
                print_next_ = true;
            }
            fa.reset();
            if (!control_sent) {
                repos_done_.set();
                replay_event_.wait(Event::kInfinite);
            }
            control_sent = false;
        } else if (kind == msg::kUnitNoData) {
            DeliverEnd(false);
        } else if (kind == msg::kUnitRecordEnd) {
            DeliverEnd(true);
        } else if (kind == msg::kUnitNoBandwidth) {
            Report(ZTNetMsgNoBandWidth);
        } else if (frame) {
            DeliverFrame(frame, flen);
        }
    }
    // Shut down only: the sender may still be writing; the pass closes the
    // socket once the sender has ended.
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.KillSocket(605);
}

void DevRecordPlay::ReqData()
{
    if (mode_ == kKeyFrames)
        return;
    if (conn_->IsPrivateProtocol()) {
        // Noted first: a frame being handed over holds the lock (perhaps on
        // this very thread), and the delivery asks once it is done.
        more_pending_ = true;
        std::unique_lock<std::mutex> lk(data_mutex_, std::try_to_lock);
        if (!lk.owns_lock())
            return;
        TakePendingMore();
        return;
    }
    if (!request_more_)
        return;
    // Tried only: a stop holding the lock is freeing the wrapper. A session
    // update holding it asks for the noted request once it is done.
    http_more_pending_ = true;
    std::unique_lock<std::mutex> lk(session_mutex_, std::try_to_lock);
    if (lk.owns_lock() && wrapper_ && http_more_pending_.exchange(false))
        zt_net_remote_playback_request_more(wrapper_);
}

void DevRecordPlay::TakePendingMore()
{
    // Under the data mutex.
    if (!more_pending_.exchange(false) || end_reached_)
        return;
    want_data_ = true;
    Queue(msg::kPlaybackData, msg::kPlaybackDataMore, nullptr, 0);
}

void DevRecordPlay::Repos(const ZTNetTimeRange& range, int speed)
{
    if (!conn_->IsPrivateProtocol())
        return;
    bool queued = false;
    {
        // The pending flag is set together with the request, under the
        // lock the receiver takes for the device's answer: an answer that
        // comes at once can never find it unset and leave it stale.
        std::lock_guard<std::mutex> rl(repos_mutex_);
        std::lock_guard<std::mutex> lk(data_mutex_);
        rec_.begin = range.begin;
        rec_.end = range.end;
        if (!opened_) {
            resume_us_ = 0;
            memset(last_head_, 0, sizeof last_head_);
            return;
        }
        repos_done_.reset();
        if (mode_ == kNormal) {
            if (speed == -1) {
                queued = Queue(msg::kPlaybackSeek, 0, &range, 16);
            } else {
                queued = Queue(msg::kPlaybackControl, uint16_t(speed), &range, 16);
                rec_.control_code = uint8_t(speed);
            }
        } else {
            queued = Queue(msg::kKeyFramePlaySeek, 0, &range, 16);
        }
        repos_pending_ = queued;
        if (queued && gEnableRecordPlayStatus)
            net_log_printf("repos record %u:%u:%u\n", unsigned(range.begin.hour), unsigned(range.begin.minute),
                           unsigned(range.begin.second));
    }
    if (queued)
        repos_done_.wait(Event::kInfinite);
}

void DevRecordPlay::Control(uint16_t code)
{
    if (!conn_->IsPrivateProtocol())
        return;
    // Kept first: a change made while the stream (re)opens is sent by the
    // open (which reads the code once it takes requests) instead of lost.
    {
        std::lock_guard<std::mutex> lk(data_mutex_);
        rec_.control_code = uint8_t(code);
    }
    if (!Queue(msg::kPlaybackControl, code, nullptr, 0))
        return;
    std::lock_guard<std::mutex> lk(repos_mutex_);
    std::lock_guard<std::mutex> dl(data_mutex_);
    want_data_ = true;
}

void DevRecordPlay::Replay()
{
    if (conn_->IsPrivateProtocol())
        replay_event_.set();
}

void DevRecordPlay::Stop()
{
    SignalStop();
    if (task_started_)
        finished_event_.wait(Event::kInfinite);
    FreeQueue();
}

void DevRecordPlay::SignalStop()
{
    request_more_ = 0;
    running_ = false;
    stop_event_.set();
    close_stream_key_client(http_mutex_, http_);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.KillSocket(604);
    }
    replay_event_.set();
    repos_done_.set();
    sem_.raise(5);
}

// ---------------------------------------------------------------------------
// Stream protocol

void DevRecordPlay::HttpPass()
{
    request_more_ = 0;
    char label[32];
    snprintf(label, sizeof label, "playback_ch_%d", int(channel_));
    std::string id, key;
    bool encrypt = true;
    int login_type = 0;
    if (!request_stream_key(conn_, label, stop_event_, http_mutex_, http_, id, key, encrypt, login_type)) {
        Report(ZTNetMsgRecordPlayClosed);
        // Asking again at once would loop as fast as the device refuses.
        if (running_)
            stop_event_.wait(scaled(1000));
        return;
    }
    uint32_t index;
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        index = ++session_index_;
        http_running_ = 1;
    }
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    Json::Value v;
    v["id"] = id;
    v["key"] = key;
    v["ip"] = addr;
    v["media port"] = port;
    v["session_index"] = index;
    v["login_type_zt_p2p"] = login_type == 24 ? 1 : 0;
    v["dbg_msg"] = conn_->log_tag();
    bool started;
    {
        std::lock_guard<std::mutex> lk(session_mutex_);
        if (wrapper_) {
            std::string text = json_text(v);
            started = zt_net_update_session_info(wrapper_, text.c_str()) == 0;
            secure_wipe(text);
        } else {
            DateTime begin, end;
            uint8_t code;
            {
                std::lock_guard<std::mutex> dl(data_mutex_);
                begin = rec_.begin;
                end = rec_.end;
                code = rec_.control_code;
            }
            v["version"] = encrypt ? "v0" : "v1";
            v["channel"] = channel_;
            v["stream type"] = record_stream_type_text(rec_.stream_type, "sub stream");
            v["record type"] = rec_.record_type;
            v["begin time"] = datetime_text(begin);
            v["end time"] = datetime_text(end);
            v["speed control"] = speed_control_of(code);
            v["request frame count"] = 200;
            std::string text = json_text(v);
            zt_net_stream_request req{};
            req.json = text.c_str();
            req.status_callback = &DevRecordPlay::http_status_callback_fun;
            req.data_callback = &DevRecordPlay::http_data_callback_fun;
            req.user = this;
            if (rec_.restart_after_speed_change) {
                req.first_frame_flag_a = true;
                rec_.restart_after_speed_change = 0;
            } else if (rec_.restart_after_seek) {
                req.first_frame_flag_b = true;
                rec_.restart_after_seek = 0;
            }
            wrapper_ = zt_net_start_remote_playback(&req);
            started = wrapper_ != nullptr;
            secure_wipe(text);
        }
    }
    secure_wipe(key);
    if (started && http_more_pending_) {
        // Asked for while the update held the lock: not lost.
        std::lock_guard<std::mutex> lk(session_mutex_);
        if (wrapper_ && http_more_pending_.exchange(false))
            zt_net_remote_playback_request_more(wrapper_);
    }
    if (!started) {
        // No client: the pass ends like a failed open.
        {
            std::lock_guard<std::mutex> lk(state_mutex_);
            http_running_ = 0;
        }
        Report(ZTNetMsgRecordPlayOpenStreamFail);
        if (running_)
            stop_event_.wait(scaled(1000));
        return;
    }
    while (http_running_.load()) {
        if (stop_event_.wait(200) || !conn_->logged_in())
            break;
    }
    Report(ZTNetMsgRecordPlayClosed);
}

void DevRecordPlay::http_status_callback_fun(const char* text, void* self)
{
    DevRecordPlay* p = static_cast<DevRecordPlay*>(self);
    CallbackMark mark(p);
    HttpStatusText st;
    if (!st.read(text))
        return;
    const std::string& status = st.status;
    if (status == "network frame arrieved") {
        p->request_more_ = 1;
    } else if (status == "network closed") {
        p->request_more_ = 0;
        std::lock_guard<std::mutex> lk(p->state_mutex_);
        if (st.closed_since(p->session_index_))
            p->http_running_ = 0;
    }
    if (gEnableRecordPlayStatus)
        net_log_printf("%s ch:%d recordplay=%p %s\n", p->conn_->log_tag(), int(p->channel_), self, text);
    if (p->rec_.http_status_callback && !p->muted())
        p->rec_.http_status_callback(text, p->rec_.user);
}

bool DevRecordPlay::http_data_callback_fun(const char* data, int length, void* self)
{
    DevRecordPlay* p = static_cast<DevRecordPlay*>(self);
    CallbackMark mark(p);
    if (!p->rec_.data_callback || p->muted())
        return true;
    std::lock_guard<std::mutex> lk(p->data_mutex_);
    return p->rec_.data_callback(const_cast<char*>(data), uint32_t(length < 0 ? 0 : length), p->rec_.user) != 0;
}


void DevRecordPlay::WaitFinished()
{
    if (task_started_)
        finished_event_.wait(ztnet::Event::kInfinite);
}

