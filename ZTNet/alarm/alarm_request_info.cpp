#include "alarm/alarm_request_info.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "alarm/alarm_socket.h"
#include "media/media_handles.h"
#include "media/media_json.h"
#include "private_proto/frame_assembler.h"
#include "private_proto/msg_types.h"
#include "util/net_clock.h"

#include <cerrno>
#include <cstring>
#include <string>

using namespace ztnet;

namespace {

constexpr uint8_t kAiStreamType = 5;
constexpr int kRetryWaitMs = 10000;
// Two polls that bring nothing start at least this far apart.
constexpr int kQuietPollGapMs = 1000;
constexpr char kPollPath[] = "/API/AI/processAlarm/Get";

} // namespace

CAlarmRequestInfo::CAlarmRequestInfo(SessionHost* host, SessionRegistry* registry)
    : MediaSession(kKind, host, registry, "alarm"), conn_(host) {}

CAlarmRequestInfo::~CAlarmRequestInfo()
{
    std::lock_guard<std::mutex> lk(http_mutex_);
    http_.reset();
}

bool CAlarmRequestInfo::Start(const ZTNetAlarmInfoParam& rec)
{
    rec_ = rec;
    stop_event_.reset();
    finished_.reset();
    running_ = true;
    if (task_add(&CAlarmRequestInfo::AlarmRequestInfoFun, this) != 0) {
        running_ = false;
        finished_.set();
        return false;
    }
    return true;
}

void CAlarmRequestInfo::AlarmRequestInfoFun(void* self)
{
    auto* p = static_cast<CAlarmRequestInfo*>(self);
    TaskMark mark(p);
    p->Recv();
}

void CAlarmRequestInfo::Status(int32_t state)
{
    if (rec_.status_callback && !muted())
        rec_.status_callback(state, rec_.user);
}

void CAlarmRequestInfo::Recv()
{
    while (running_ && retry_ > 0) {
        sock_.Close(801);
        if (stop_event_.is_set() || !conn_->logged_in() || !running_)
            break;
        if (conn_->IsPrivateProtocol()) {
            RecvPrivate();
        } else if (!RecvHttp() && running_) {
            // A device that failed a poll is given the same pause as one
            // that refused the socket, instead of a poll at once.
            stop_event_.wait(uint32_t(zt::scaled_ms(kRetryWaitMs)));
        }
    }
    sock_.Close(802);
    finished_.set();
}

void CAlarmRequestInfo::RecvPrivate()
{
    uint8_t p[12] = {};
    p[4] = kAiStreamType;
    wr32(p + 8, conn_->SessionWord());
    MsgHeadWrap h = make_head(msg::kStreamOpenTcp, 0, sizeof p, conn_->message_mode());
    const int code = open_alarm_socket(conn_, sock_, sock_mutex_, running_, 30000, h, p, conn_->p2p_type() == 24,
                                       "[normal]/API/AI/processAlarm/Get");
    if (code != 0) {
        if (running_)
            stop_event_.wait(uint32_t(zt::scaled_ms(kRetryWaitMs)));
        return;
    }
    receiving_ = true;
    Status(1);
    // A report comes in many packs: they are cut from 64 KiB reads, as the
    // live streams' are, instead of two reads and a wait each.
    sock_.SetRecvBuffer(SyncSocket::kStreamReadAhead);
    FrameAssembler fa;
    std::unique_ptr<PackBuf> pack(new PackBuf);
    while (running_ && conn_->logged_in()) {
        errno = 0;
        if (!sock_.RecvPack(*pack)) {
            if (errno == 0)
                --retry_;
            break;
        }
        if (!fa.add(*pack, true) || fa.frame_len() <= 40 || fa.frame()[4] != 'I' || !rec_.data_callback.info || muted())
            continue;
        // The last 8 bytes of the frame head are the device's report head.
        ZTReportHeadOut head;
        memcpy(&head, fa.frame() + 32, sizeof head);
        rec_.data_callback.info(reinterpret_cast<const char*>(fa.frame()) + 40, int32_t(fa.frame_len() - 40), &head,
                                rec_.user);
    }
    receiving_ = false;
    Status(2);
}

bool CAlarmRequestInfo::RecvHttp()
{
    HttpApiInfo hi;
    conn_->GetHttpApiInfo(hi);
    std::shared_ptr<zt::http_client> client = zt::zt_http_client_create();
    if (!client)
        return false;
    {
        std::lock_guard<std::mutex> lk(http_mutex_);
        if (!running_)
            return true;
        http_ = client;
    }
    zt::login_param lp;
    lp.address = hi.address;
    lp.port = hi.port;
    lp.display_address = hi.log_tag;
    lp.extension[0] = hi.p2p_type == 24 ? 1 : 0;
    client->set_login_param(std::move(lp));
    client->cookie = hi.cookie;
    client->csrf_token = hi.token;
    Status(1);
    bool answered = true;
    do {
        const int64_t began = steady_ms();
        zt::client_info info;
        info.target = kPollPath;
        info.https = hi.https ? 1 : 0;
        snprintf(info.debug, sizeof info.debug, "%s", kPollPath);
        std::string body;
        bool ok = false;
        bool held_past_read = false;
        client->post(std::move(info),
                     [&](const boost::system::error_code& result, const boost::system::error_code&,
                         const zt::http_reply& reply) {
                         ok = !result && reply.status == 200 && !reply.body.empty();
                         held_past_read = result == zt::make_error(zt::http_err::read_timeout);
                         if (ok)
                             body = reply.body;
                     },
                     false);
        // A device that holds its poll longer than we read had nothing to
        // say: it is asked again at once, not given a failure's pause, or
        // its next report would wait for that pause.
        if (held_past_read && running_ && !stop_event_.is_set())
            continue;
        Json::Value v;
        if (!ok || !json_parse(body.c_str(), v) || !v.isMember("data")) {
            answered = false;
            break;
        }
        const Json::Value& data = v["data"];
        ZTReportHeadOut head{};
        if (data.isObject() && data.isMember("FaceInfo"))
            head.report_type = 1;
        else if (data.isObject() && data.isMember("SnapedObjInfo"))
            head.report_type = 2;
        // The people counts a counting recorder answers the poll with, as
        // its private-protocol socket pushes them.
        else if (data.isObject() && data.isMember("CCScenarioRTInfo"))
            head.report_type = 6;
        if (!head.report_type || !rec_.data_callback.info || muted()) {
            // An answer that carried no report (nothing new, a kind we do
            // not know, or nobody to take it). A device that held the poll
            // is asked again at once, or its next report would wait for us;
            // one that answers at once is asked about once a second, not
            // without a pause.
            const int64_t left = zt::scaled_ms(kQuietPollGapMs) - (steady_ms() - began);
            if (left > 0)
                stop_event_.wait(uint32_t(left));
            continue;
        }
        const std::string text = json_text(data);
        rec_.data_callback.info(text.c_str(), int32_t(text.size()), &head, rec_.user);
    } while (!stop_event_.is_set() && conn_->logged_in());
    CloseHttp();
    Status(2);
    // A stop ends the poll in progress: that is no failure of the device.
    return answered || !running_;
}

void CAlarmRequestInfo::CloseHttp()
{
    std::shared_ptr<zt::http_client> h;
    {
        std::lock_guard<std::mutex> lk(http_mutex_);
        h.swap(http_);
    }
    if (h)
        h->stop();
}

void CAlarmRequestInfo::Stop()
{
    SignalStop();
    finished_.wait(Event::kInfinite);
}

void CAlarmRequestInfo::SignalStop()
{
    if (running_) {
        running_ = false;
        stop_event_.set();
        {
            std::lock_guard<std::mutex> lk(http_mutex_);
            if (http_)
                http_->stop();
        }
        {
            std::lock_guard<std::mutex> lk(sock_mutex_);
            sock_.KillSocket(803);
        }
    }
}

void CAlarmRequestInfo::CloseStream()
{
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.KillSocket(804);
    std::lock_guard<std::mutex> lk2(http_mutex_);
    if (http_)
        http_->stop();
}

void CAlarmRequestInfo::WaitFinished() { finished_.wait(Event::kInfinite); }

