#include "media/download_record.h"
#include "media/media_handles.h"

#include "HttpAPI/Net/src/zt_net_stream.h"
#include "HttpAPI/Net/src/zt_time_scale.h"
#include "ZTPlay.h"
#include "conn/status_names.h"
#include "crypto/zt_crypto.h"
#include "media/media_common.h"
#include "media/media_json.h"
#include "media/unit_reader.h"
#include "private_proto/msg_types.h"
#include "util/net_clock.h"
#include "util/net_log.h"

#include <chrono>
#include <cstring>
#include <sys/socket.h>

using namespace ztnet;

namespace {

constexpr size_t kRecvAhead = 262144;

uint64_t rd64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

bool is_key(uint8_t k) { return k == 'I' || k == 'V'; }

uint32_t scaled(uint32_t ms) { return uint32_t(zt::scaled_ms(ms)); }

} // namespace

DownloadRecord::DownloadRecord(SessionHost* host, SessionRegistry* registry)
    : MediaSession(kKind, host, registry, "download"), conn_(host)
{
    // A recording over a slow link arrives slowly: only a silent one is lost.
    sock_.TimeEachRead(true);
}

DownloadRecord::~DownloadRecord()
{
    ClosePart();
    std::lock_guard<std::mutex> lk(http_mutex_);
    http_.reset();
}

bool DownloadRecord::StartByFile(const ZTNetDownloadByFileParam& rec)
{
    by_time_ = false;
    channel_ = rec.channel;
    stream_type_ = rec.stream_type;
    extra_ = rec.extra_word;
    entry_form_ = rec.entry_form;
    entry_len_ = rec.entry_form == 2 ? 48 : 28;
    count_ = rec.count;
    const uint8_t* e = static_cast<const uint8_t*>(rec.entries);
    entries_.assign(e, e + entry_len_ * count_);
    for (size_t i = 0; i < count_; ++i)
        targets_.emplace_back(rec.targets[i], strnlen(rec.targets[i], 512));
    status_cb_ = rec.status_callback;
    json_cb_ = rec.json_status_callback;
    user_ = rec.user;
    max_bytes_ = rec.max_file_mib > 0 ? uint64_t(rec.max_file_mib) * 1048576ull : 0;
    if (rec.backup_info) {
        memcpy(backup_, rec.backup_info, sizeof backup_);
        have_backup_ = true;
    }
    return StartTask();
}

bool DownloadRecord::StartByTime(const ZTNetDownloadByTimeParam& rec)
{
    by_time_ = true;
    channel_ = rec.channel;
    stream_type_ = rec.stream_type;
    extra_ = rec.extra_word;
    entry_form_ = 2;
    entry_len_ = 48;
    count_ = 1;
    NewRecordDetailRsp e{};
    e.size = 48;
    e.begin = rec.begin;
    e.end = rec.end;
    e.record_type = rec.record_type;
    e.record_id = 0xFFFFFFFFu;
    e.disk_event_id = 0xFFFFFFFFu;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&e);
    entries_.assign(b, b + 48);
    targets_.emplace_back(rec.path, strnlen(rec.path, sizeof rec.path));
    status_cb_ = rec.status_callback;
    json_cb_ = rec.json_status_callback;
    user_ = rec.user;
    duration_s_ = datetime_seconds(rec.end) - datetime_seconds(rec.begin);
    marks_left_ = rec.end_marks;
    expected_ = rec.expected_size;
    max_bytes_ = rec.max_file_mib > 0 ? uint64_t(rec.max_file_mib) * 1048576ull : 0;
    span_limit_us_ = uint64_t(datetime_seconds(rec.end) + 5) * 1000000ull;
    if (rec.backup_info) {
        memcpy(backup_, rec.backup_info, sizeof backup_);
        have_backup_ = true;
    }
    return StartTask();
}

bool DownloadRecord::StartTask()
{
    done_event_.reset();
    running_ = true;
    if (task_add(&DownloadRecord::DownloadRecordRecvFiles, this) != 0) {
        running_ = false;
        done_event_.set();
        return false;
    }
    return true;
}

void DownloadRecord::Report(uint32_t code, uint32_t value)
{
    if (gEnableDownloadRecordStatus)
        net_log_printf("%s DownloadRecord=%p %s\n", conn_->log_tag(), static_cast<void*>(this), status_name(code));
    if (status_cb_ && !muted())
        status_cb_(code, value, code == ZTNetMsgDownloadRecordClosed ? 0 : uint32_t(cur_), user_);
}

void DownloadRecord::CloseSocket()
{
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.Close(901);
}

void DownloadRecord::DownloadRecordRecvFiles(void* self)
{
    auto* p = static_cast<DownloadRecord*>(self);
    TaskMark mark(p);
    p->Run();
}

void DownloadRecord::Run()
{
    while (running_ && attempts_ > 0) {
        CloseSocket();
        bool stopped = false;
        while (!conn_->logged_in()) {
            if (!running_ || stop_event_.wait(100)) {
                stopped = true;
                break;
            }
        }
        if (stopped || !running_ || !conn_->logged_in())
            break;
        if (conn_->IsPrivateProtocol()) {
            PrivateAttempt();
        } else {
            HttpAttempt();
        }
    }
    // After the last closure the device may make the task just ends: no
    // closing status claims an end the transfer never reached.
    // Taken out under the lock, stopped outside it: the client's status
    // callback takes the same lock on the thread the stop waits for.
    void* w;
    {
        std::lock_guard<std::mutex> lk(session_mutex_);
        w = wrapper_;
        wrapper_ = nullptr;
    }
    if (w)
        zt_net_stop_download(w);
    ClosePart();
    CloseSocket();
    done_event_.set();
}

void DownloadRecord::PrivateAttempt()
{
    if (last_key_us_) {
        // One second before the last key frame written, carried across midnight.
        const DateTime begin = datetime_of_seconds(int64_t(last_key_us_ / 1000000ull) - 1);
        memcpy(Entry(cur_) + 4, &begin, 8);
    }
    std::vector<uint8_t> p(24, 0);
    wr32(p.data(), 24);
    wr32(p.data() + 4, conn_->SessionWord());
    wr32(p.data() + 8, channel_);
    p[12] = uint8_t(stream_type_);
    p[13] = !by_time_ && entry_form_ == 2 ? 1 : 0;
    wr32(p.data() + 20, extra_);
    p.insert(p.end(), Entry(cur_), Entry(count_));
    MsgHeadWrap h = make_head(msg::kRecordDownload, 0, uint32_t(p.size()), conn_->message_mode());
    if (by_time_)
        h.family = 1;
    char tag[48];
    snprintf(tag, sizeof tag, "[normal]download_ch_%d", int(channel_));
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        if (!running_ || !sock_.Socket(addr.c_str(), port, conn_->log_tag(), true))
            return;
    }
    sock_.set_timeouts(3000, 5000);
    sock_.SetSockOpt(SO_RCVBUF, 1048576, SOL_SOCKET);
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    const bool got = sock_.ConnectWithTimeout(5000) && conn_->logged_in() &&
                     sock_.SendAndRecvMsg(h, p.data(), *reply, true, conn_->p2p_type() == 24, tag);
    const bool same = got && reply->head.MsgType == h.MsgType && reply->head.MsgSubType == h.MsgSubType &&
                      reply->head.Seq == h.Seq;
    if (!same) {
        if (running_)
            stop_event_.wait(scaled(1000));
        return;
    }
    const uint32_t code = reply->head.AckFlag;
    if (code != 0) {
        if (code != 409 && code != 69)
            if (uint32_t id = record_refusal_status(code)) {
                Report(id);
                attempts_ = 0;
                return;
            }
        if (running_)
            stop_event_.wait(scaled(1000));
        return;
    }
    sock_.set_timeouts(5000, 5000);
    // Packs are cut from 256 KiB reads instead of two reads each.
    sock_.SetRecvBuffer(kRecvAhead);
    ReceiveLoop();
}

bool DownloadRecord::EndMark()
{
    if (by_time_) {
        if (--marks_left_ > 0) {
            base_set_ = false;
            return false;
        }
        ClosePart();
        Report(ZTNetMsgDownloadRecordClosed);
        attempts_ = 0;
        return true;
    }
    ClosePart();
    Report(ZTNetMsgDownloadRecordOK);
    ++cur_;
    total_ = 0;
    last_key_us_ = 0;
    base_set_ = false;
    if (cur_ >= count_) {
        Report(ZTNetMsgDownloadRecordClosed);
        attempts_ = 0;
        return true;
    }
    return false;
}

bool DownloadRecord::ReceiveLoop()
{
    UnitReader reader(sock_, conn_->negotiated_mode() == 4);
    bool need_key = true;
    const uint64_t written_key = last_key_us_;
    while (running_ && conn_->logged_in()) {
        unsigned kind;
        const uint8_t* f;
        size_t len;
        if (!reader.next(kind, f, len)) {
            // A device that stops sending spends an attempt as one that
            // closes: retrying a stalled transfer for ever never reports.
            --attempts_;
            return false;
        }
        if (kind == msg::kUnitFileEnd) {
            need_key = true;
            if (EndMark())
                return true;
            continue;
        }
        if (kind != msg::kUnitMedia || !f)
            continue;
        const uint64_t t = rd64(f + 16);
        if (need_key) {
            // Each attempt writes from a key frame later than the last one
            // written: nothing already in the file comes twice.
            if (!is_key(f[4]) || (written_key && t <= written_key))
                continue;
            need_key = false;
        }
        if (by_time_ && is_key(f[4]) && t > span_limit_us_) {
            if (EndMark())
                return true;
            continue;
        }
        if (file_ && f[4] == 'I' && max_bytes_ && file_bytes_ > max_bytes_) {
            ClosePart();
            if (!OpenPart(t, false))
                return false;
        }
        if (!file_ && !OpenPart(t, true))
            return false;
        if (ZTPlayInputRecordFile(file_, reinterpret_cast<const __ZT_FRAME_S__*>(f), int(len)) != 0) {
            Report(ZTNetMsgDownloadRecordStoreFail);
            attempts_ = 0;
            return false;
        }
        if (is_key(f[4]))
            last_key_us_ = t;
        if (!base_set_) {
            base_us_ = t;
            base_set_ = true;
        }
        total_ += len;
        file_bytes_ += len;
        Progress(t);
    }
    return false;
}

void DownloadRecord::Progress(uint64_t frame_us)
{
    uint64_t pct;
    if (by_time_ && expected_) {
        pct = total_ * 100 / expected_;
    } else if (by_time_) {
        if (duration_s_ <= 0)
            return;
        const int64_t s = frame_us > base_us_ ? int64_t((frame_us - base_us_) / 1000000ull) : 0;
        pct = uint64_t(s) * 100 / uint64_t(duration_s_);
    } else {
        uint32_t size;
        memcpy(&size, Entry(cur_) + 24, 4);
        if (!size)
            return;
        pct = total_ * 100 / size;
    }
    if (pct > 99)
        pct = 100;
    // The clock only when the figure moved: most frames leave it as it was.
    if (int(pct) == last_percent_)
        return;
    const int64_t now = steady_ms();
    if (now - last_report_ms_ > 300) {
        last_percent_ = int(pct);
        last_report_ms_ = now;
        Report(ZTNetMsgDownloadRecordPercent, uint32_t(pct));
    }
}

bool DownloadRecord::OpenPart(uint64_t frame_us, bool first)
{
    const std::string& target = targets_[cur_];
    const size_t dot = target.rfind('.');
    if (dot == std::string::npos) {
        Report(ZTNetMsgDownloadRecordStoreFail);
        attempts_ = 0;
        return false;
    }
    std::string path = target;
    if (!first) {
        const DateTime t = datetime_of_seconds(int64_t((frame_us + 500000ull) / 1000000ull));
        char tail[64];
        snprintf(tail, sizeof tail, "_%04d-%02d-%02d_%02d-%02d-%02d.", int(t.year), int(t.month), int(t.day),
                 int(t.hour), int(t.minute), int(t.second));
        path = target.substr(0, dot) + tail + target.substr(dot + 1);
    }
    file_ = ZTPlayCreateRecordFileEx(path.c_str(), have_backup_ ? backup_ : nullptr);
    file_bytes_ = 0;
    if (!file_) {
        Report(ZTNetMsgDownloadRecordStoreFail);
        attempts_ = 0;
        return false;
    }
    // A part that fails to store is deleted whole, so its frames may go to
    // the disk in large blocks: one write per frame cost as much as
    // receiving them.
    ZTPlaySetRecordFileWriteBehind(file_, 1);
    if (first) {
        last_percent_ = 1;
        last_report_ms_ = steady_ms();
        Report(ZTNetMsgDownloadRecordPercent, 1);
    }
    return true;
}

void DownloadRecord::ClosePart()
{
    if (file_) {
        ZTPlayDestroyRecordFile(file_);
        file_ = nullptr;
    }
}

// ---------------------------------------------------------------------------
// HTTP API

bool DownloadRecord::HttpAPIRequestPrivateKey(std::string& id, std::string& key, bool& encrypt, int& login_type)
{
    char label[32];
    snprintf(label, sizeof label, "download_ch_%d", int(channel_));
    return request_stream_key(conn_, label, stop_event_, http_mutex_, http_, id, key, encrypt, login_type);
}

void DownloadRecord::HttpAttempt()
{
    if (count_ != 1 || play_end_) {
        // One file per stream-protocol download; more cannot be fetched.
        if (count_ != 1)
            Report(ZTNetMsgDownloadRecordFail);
        running_ = false;
        return;
    }
    std::string id, key;
    bool encrypt = true;
    int login_type = 0;
    if (!HttpAPIRequestPrivateKey(id, key, encrypt, login_type)) {
        if (running_)
            stop_event_.wait(scaled(1000));
        return;
    }
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    Json::Value v;
    v["id"] = id;
    v["key"] = key;
    v["ip"] = addr;
    v["media port"] = port;
    v["login_type_zt_p2p"] = login_type == 24;
    v["dbg_msg"] = conn_->log_tag();
    bool started;
    {
        std::lock_guard<std::mutex> lk(session_mutex_);
        v["session_index"] = ++session_index_;
        waiting_ = 1;
        if (wrapper_) {
            std::string text = json_text(v);
            started = zt_net_update_session_info(wrapper_, text.c_str()) == 0;
            secure_wipe(text);
        } else {
            DateTime b, e;
            uint32_t type, size;
            memcpy(&b, Entry(0) + 4, 8);
            memcpy(&e, Entry(0) + 12, 8);
            memcpy(&type, Entry(0) + 20, 4);
            memcpy(&size, Entry(0) + 24, 4);
            v["version"] = encrypt ? "v0" : "v1";
            v["channel"] = channel_;
            v["stream type"] = record_stream_type_text(uint8_t(stream_type_), "");
            v["record type"] = type;
            v["begin time"] = datetime_text(b);
            v["end time"] = datetime_text(e);
            v["request frame count"] = 200;
            v["file name"] = targets_[0];
            if (by_time_) {
                v["file size"] = Json::UInt64(expected_);
                v["max single file size"] = Json::UInt64(max_bytes_ / 1048576ull);
            } else {
                uint32_t rid = 0, disk = 0;
                if (entry_len_ == 48) {
                    memcpy(&rid, Entry(0) + 28, 4);
                    memcpy(&disk, Entry(0) + 32, 4);
                }
                v["file size"] = size;
                v["disk event id"] = disk;
                v["record id"] = rid;
            }
            std::string text = json_text(v);
            wrapper_ = by_time_ ? zt_net_start_download_by_time(text.c_str(), &DownloadRecord::http_status_callback_fun, this)
                                : zt_net_start_download_by_file(text.c_str(), &DownloadRecord::http_status_callback_fun, this);
            started = wrapper_ != nullptr;
            secure_wipe(text);
        }
        if (!started)
            waiting_ = 0;
    }
    secure_wipe(key);
    if (!started) {
        if (running_)
            stop_event_.wait(scaled(1000));
        return;
    }
    while (waiting_.load() && !play_end_) {
        if (stop_event_.wait(200) || !conn_->logged_in())
            break;
    }
}

void DownloadRecord::http_status_callback_fun(const char* text, void* self)
{
    DownloadRecord* p = static_cast<DownloadRecord*>(self);
    CallbackMark mark(p);
    HttpStatusText st;
    if (!st.read(text))
        return;
    const std::string& status = st.status;
    const Json::Value& v = st.v;
    if (status == "network closed") {
        std::lock_guard<std::mutex> lk(p->session_mutex_);
        if (st.closed_since(p->session_index_))
            p->waiting_ = 0;
    }
    if (gEnableDownloadRecordStatus)
        net_log_printf("%s DownloadRecord=%p %s\n", p->conn_->log_tag(), self, text);
    // The numeric callback is the one every caller supplies: progress, a
    // failed local file and the end reach it as on the private protocol.
    // The transport words the end of the file "file net end".
    const bool end = status == "file play end" || status == "file net end";
    if (status == "download percent" && v["percent"].isInt()) {
        const int pct = v["percent"].asInt() > 100 ? 100 : v["percent"].asInt();
        const int64_t now = steady_ms();
        if (!p->store_failed_ && pct >= 0 && pct != p->last_percent_ && now - p->last_report_ms_ > 300) {
            p->last_percent_ = pct;
            p->last_report_ms_ = now;
            p->Report(ZTNetMsgDownloadRecordPercent, uint32_t(p->last_percent_));
        }
    } else if (status == "storage record file err") {
        // The local file misses frames from here on: it never counts as done.
        if (!p->store_failed_.exchange(true))
            p->Report(ZTNetMsgDownloadRecordStoreFail);
        p->play_end_ = true;
    } else if (end) {
        // The whole file is in: no new attempt follows.
        if (!p->play_end_.exchange(true) && !p->store_failed_) {
            p->Report(ZTNetMsgDownloadRecordOK);
            p->Report(ZTNetMsgDownloadRecordClosed);
        }
    }
    if (!p->json_cb_ || p->muted() || p->json_closed_.load())
        return;
    if (end) {
        if (p->json_closed_.exchange(true))
            return;
        p->json_cb_("{\"status\":\"download ok\"}", p->user_);
        p->json_cb_("{\"status\":\"download close\"}", p->user_);
    } else {
        p->json_cb_(text, p->user_);
    }
}

void DownloadRecord::Stop()
{
    SignalStop();
    done_event_.wait(Event::kInfinite);
}

void DownloadRecord::SignalStop()
{
    if (running_) {
        running_ = false;
        stop_event_.set();
        close_stream_key_client(http_mutex_, http_);
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.KillSocket(902);
    }
}


void DownloadRecord::WaitFinished()
{
    done_event_.wait(ztnet::Event::kInfinite);
}

