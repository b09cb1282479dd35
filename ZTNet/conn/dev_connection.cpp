#include "conn/dev_connection.h"
#include "conn/main_link.h"
#include "private_proto/msg_types.h"

#include "conn/status_names.h"
#include "crypto/zt_crypto.h"
#include "util/net_log.h"
#include "HttpAPI/Net/src/zt_time_scale.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

using namespace ztnet;

namespace {
std::mutex g_live_mutex;
std::unordered_set<DevConnection*>& live_set()
{
    static auto* s = new std::unordered_set<DevConnection*>;
    return *s;
}
} // namespace

void DevConnection::AddLive(DevConnection* c)
{
    std::lock_guard<std::mutex> lk(g_live_mutex);
    live_set().insert(c);
}

DevConnection* DevConnection::Live(void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lk(g_live_mutex);
    auto* c = static_cast<DevConnection*>(handle);
    return live_set().count(c) ? c : nullptr;
}

bool DevConnection::RemoveLive(DevConnection* c)
{
    std::lock_guard<std::mutex> lk(g_live_mutex);
    return live_set().erase(c) != 0;
}

std::vector<DevConnection*> DevConnection::TakeAllLive()
{
    std::lock_guard<std::mutex> lk(g_live_mutex);
    std::vector<DevConnection*> all(live_set().begin(), live_set().end());
    live_set().clear();
    return all;
}

void DevConnection::TearDown(DevConnection* c)
{
    // The connection task ends first (its callbacks may still use the
    // handle); the destructor then stops the sessions while the connection
    // they point at still stands.
    c->Stop(false);
    RemoveLive(c);
    delete c;
}

DevConnection::DevConnection() : main_socket_(this, "main loop")
{
    memset(devinfo_, 0, sizeof devinfo_);
    // Until a task runs, the connection counts as down.
    conn_down_event_.set();
}

DevConnection::~DevConnection()
{
    // Every session ends while the connection it uses still stands: those
    // whose requesters all left from their own callbacks, and those the
    // application never stopped.
    sessions_.StopAll();
    {
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        if (p2p_handle_)
            p2p_stop_mapping(p2p_handle_);
        p2p_handle_ = 0;
    }
    // Pending requests must hear that no reply will come.
    std::map<uint32_t, ZTNetAsyncRequest> pending;
    {
        std::lock_guard<std::mutex> lk(async_mutex_);
        pending.swap(async_);
    }
    for (auto& kv : pending)
        CompleteAsync(kv.second, nullptr, 0, 0, true);
    {
        std::lock_guard<std::mutex> lk(waiter_mutex_);
        for (ZTNetReplyWaiter* w : waiters_)
            w->event->set();
        waiters_.clear();
    }
    WipeSecrets();
}

void DevConnection::WipeSecrets()
{
    std::lock_guard<std::mutex> lk(account_mutex_);
    secure_wipe(password_);
    secure_wipe(password_sha_);
    secure_wipe(user_sha_);
    secure_wipe(saved_password_);
    saved_.password = nullptr;
    main_socket_.srp.clear();
    secure_wipe(oneshot_blob_.data(), oneshot_blob_.size());
    oneshot_blob_.clear();
}

void DevConnection::srp_account(std::string& user, std::string& password)
{
    std::lock_guard<std::mutex> lk(account_mutex_);
    user = user_;
    password = password_;
}

void DevConnection::BuildLogTag()
{
    std::lock_guard<std::mutex> lk(addr_mutex_);
    snprintf(log_tag_, sizeof log_tag_, "[%s:%d]", p2p_id_.empty() ? address_.c_str() : p2p_id_.c_str(), port_);
}

bool DevConnection::StartEx(const ZTNetConnectionParam& p, bool restart)
{
    if (p.port < 0 || p.port > 65535)
        return false;
    if (!restart) {
        saved_ = p;
        saved_address_ = p.address ? p.address : "";
        saved_user_ = p.user ? p.user : "";
        saved_password_ = p.password ? p.password : "";
        saved_id_server_ = p.id_server ? p.id_server : "";
        saved_.address = saved_address_.c_str();
        saved_.user = saved_user_.c_str();
        saved_.password = saved_password_.c_str();
        saved_.id_server = saved_id_server_.c_str();
    }
    const char* addr = p.address ? p.address : "";
    p2p_type_ = p.p2p_type;
    {
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        p2p_handle_ = 0;
        stop_flag_ = 0;
    }
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        if (p2p_type_ != 0) {
            p2p_id_ = addr;
            address_ = "127.0.0.1";
            lan_address_.clear();
            if (p2p_type_ == 1 || p2p_type_ == 10 || p2p_type_ == 11)
                id_server_ = p.id_server ? p.id_server : "";
            else if (p2p_type_ == 23)
                id_server_ = addr;
            else
                id_server_.clear();
        } else {
            address_ = addr;
            lan_address_.clear();
            p2p_id_.clear();
            id_server_.clear();
        }
        memset(p2p_ids_, 0, sizeof p2p_ids_);
        port_ = uint16_t(p.port);
        config_port_ = uint16_t(p.port);
    }
    waiting_p2p_ = false;
    customer_type_ = p.customer_type;
    {
        std::lock_guard<std::mutex> lk(account_mutex_);
        user_ = p.user ? p.user : "";
        secure_wipe(password_);
        password_ = p.password ? p.password : "";
        zt::sha256(user_, user_sha_);
        zt::sha256(password_, password_sha_);
    }
    reserved_value_ = p.reserved_value;
    reserved_word_ = p.reserved_word;
    user_data_ = p.user_data;
    auto_reconnect = p.auto_reconnect;
    alarm_cb_ = p.alarm_callback;
    status_cb_old_ = p.status_callback_old;
    status_cb_ = p.status_callback;
    http_cb_ = p.http_callback;
    subscribe_ = p.subscribe_alarm ? 1 : 0;
    login_flag_ = p.login_flag;
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        p2p_mode_ = 0;
    }

    protocol_mask_ = p.http_check ? 7 : (p.protocol_mask ? (p.protocol_mask & 7) : 1);
    if (protocol_mask_ == 0)
        protocol_mask_ = 1;
    running_ = true;
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        if (p.port == 80) {
            http_state_ = 2;
            protocol_mask_ = 2;
        } else if (p.port == 443) {
            http_state_ = 1;
            protocol_mask_ = 4;
        } else if (protocol_mask_ == 1) {
            http_state_ = 3;
        }
    }
    BuildLogTag();
    {
        std::lock_guard<std::mutex> lk(devinfo_mutex_);
        memset(devinfo_, 0, sizeof devinfo_);
        devinfo_len_ = kDevInfoInitial;
    }
    srp_login_ = (oneshot_mode_ == 1 || oneshot_mode_ == 2) ? 0 : 1;
    round_ = srp_login_ ? 1 : 2;
    resolve_needed_ = true;
    login_failures_ = 0;
    logged_in_event_.reset();
    conn_down_event_.reset();
    // The task's first hold: a job that cannot be had sets the event again.
    return PostJob([this] { ConnectionFun(this); });
}

void DevConnection::SetOneShot(int mode, const void* blob, uint32_t len)
{
    oneshot_mode_ = mode;
    oneshot_blob_.assign(static_cast<const uint8_t*>(blob), static_cast<const uint8_t*>(blob) + len);
}

void DevConnection::SetAddress(const char* address, int port)
{
    std::lock_guard<std::mutex> lk(addr_mutex_);
    address_ = address ? address : "";
    port_ = uint16_t(port);
}

void DevConnection::Stop(bool notify)
{
    running_ = false;
    auto_reconnect = 0;
    stop_flag_ = 1;
    waiting_p2p_ = false;
    p2p_event_.set();
    stop_event_.set();
    {
        // After this no answer of the P2P server reaches this connection.
        std::lock_guard<std::mutex> lk(p2p_mutex_);
        if (p2p_handle_) {
            p2p_stop_mapping(p2p_handle_);
            p2p_handle_ = 0;
        }
    }
    // Again: the task may have cleared the event just before it saw the stop.
    p2p_event_.set();
    StopHttpClient();
    // Wakes a task blocked in a receive (or the reactor reading the socket);
    // repeated because the task may be just about to open a new socket, or
    // to set a wait's timer. The first shutdown comes before any wait, or
    // every stop would cost a full wait. A round waiting between attempts
    // goes on at once.
    do {
        main_socket_.KillSocket(401);
        WakeWait();
    } while (!conn_down_event_.wait(20));
    secure_wipe(oneshot_blob_.data(), oneshot_blob_.size());
    oneshot_blob_.clear();
    if (notify) {
        if (gEnableLoginStatus)
            net_log_printf("%s autoreconnect=%d %s\n", log_tag_, int(auto_reconnect.load()), status_name(4));
        if (status_cb_)
            status_cb_(ZTNetMsgConnectReset, nullptr, user_data_);
        else if (status_cb_old_)
            status_cb_old_(ZTNetMsgConnectReset, user_data_);
    }
}

bool DevConnection::Reset()
{
    Stop(true);
    logged_in_event_.reset();
    conn_down_event_.reset();
    stop_event_.reset();
    p2p_event_.reset();
    ZTNetConnectionParam p = saved_;
    p.address = saved_address_.c_str();
    p.user = saved_user_.c_str();
    p.password = saved_password_.c_str();
    p.id_server = saved_id_server_.c_str();
    return StartEx(p, true);
}

void DevConnection::ReportStatus(uint32_t id, void* info, const char* logged_name)
{
    if (gEnableLoginStatus)
        net_log_printf("%s autoreconnect=%d %s\n", log_tag_, int(auto_reconnect.load()),
                       logged_name ? logged_name : status_name(id));
    if (stop_event_.is_set())
        return;
    if (status_cb_)
        status_cb_(id, info, user_data_);
    else if (status_cb_old_)
        status_cb_old_(id, user_data_);
}

void DevConnection::ReportAlarm(uint16_t kind, const void* data, uint32_t len)
{
    if (alarm_cb_)
        alarm_cb_(kind, const_cast<void*>(data), len, user_data_);
}

void DevConnection::ConnectionFun(void* self)
{
    static_cast<DevConnection*>(self)->RoundJob();
}

void DevConnection::ReportPeerKind()
{
    if (p2p_type_ == 0 || p2p_type_ == 1 || p2p_type_ == 10 || p2p_type_ == 11 || p2p_type_ == 23) {
        ReportStatus(ZTNetTypeNone);
        return;
    }
    ZTNetP2PConnInfo info{};
    info.size = sizeof info;
    uint8_t mode;
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        info.port = port_;
        info.id1 = p2p_ids_[0];
        info.id2 = p2p_ids_[1];
        info.id3 = p2p_ids_[2];
        mode = p2p_mode_;
    }
    switch (mode) {
    case 0: ReportStatus(ZTNetTypeP2P, &info); break;
    case 1: ReportStatus(ZTNetTypeP2PRelay, &info); break;
    case 2: ReportStatus(ZTNetTypeP2PLAN, &info); break;
    default: ReportStatus(ZTNetTypeUnknown); break;
    }
}

DevConnection::TaskHold::TaskHold(DevConnection* c) : c_(c) { c_->task_holds_.fetch_add(1, std::memory_order_relaxed); }

DevConnection::TaskHold::~TaskHold()
{
    if (!c_ || c_->task_holds_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (gEnableLoginStatus)
        net_log_printf("%s mConnectionDownEvent.Set()\n", c_->log_tag_);
    // Last touch of the connection: a stop may free it right after.
    c_->conn_down_event_.set();
}

bool DevConnection::PostJob(std::function<void()> fn)
{
    return post_conn_job([hold = TaskHold(this), fn = std::move(fn)] { fn(); });
}

void DevConnection::RoundJob()
{
    for (;;) {
        switch (RunRound()) {
        case Step::End:
            FinishTask();
            return;
        case Step::OnReactor:
            return; // AfterSession or HttpSessionDown goes on when the session ends
        case Step::Wait:
            ScheduleWait(retry_wait_ms_);
            return;
        case Step::Next:
            break;
        }
        if (!EndOfRound()) {
            FinishTask();
            return;
        }
        // The next round waits its turn behind the other connections' jobs;
        // with no thread to be had for it, it runs on this one.
        if (PostJob([this] { RoundJob(); }))
            return;
    }
}

bool DevConnection::EndOfRound()
{
    if (!running_ || (round_ > 1 && !auto_reconnect))
        return false;
    ++round_;
    return true;
}

void DevConnection::FinishTask()
{
    // The task is done with the account: nothing of it stays in its socket.
    // The down event follows when the last hold goes (a timer a stop has
    // yet to cancel, the job running this).
    main_socket_.srp.clear();
}

void DevConnection::ScheduleWait(uint32_t ms)
{
    // The wait holds the task for whoever ends it, and the timer for its own
    // callback: a stop's wake may win the wait and end the task while the
    // timer is still set, and is cancelled by the stop's next wake.
    std::lock_guard<std::mutex> lk(wait_mutex_);
    waiting_ = true;
    wait_hold_ = std::make_unique<TaskHold>(this);
    wait_reactor_ = &Reactor::pick();
    wait_timer_ = wait_reactor_->add_timer(uint64_t(zt::scaled_ms(ms)), [this, hold = TaskHold(this)] { EndWait(); });
}

void DevConnection::WakeWait()
{
    Reactor* r;
    uint64_t id;
    {
        std::lock_guard<std::mutex> lk(wait_mutex_);
        r = wait_reactor_;
        id = wait_timer_;
    }
    // After the cancel the timer's callback is over or never runs.
    if (r)
        r->cancel_timer(id);
    EndWait();
}

void DevConnection::EndWait()
{
    // Whichever comes first, the timer or a wake, goes on with the round,
    // holding the task with the wait's hold until the job has its own.
    std::unique_ptr<TaskHold> hold;
    {
        std::lock_guard<std::mutex> lk(wait_mutex_);
        if (!waiting_)
            return;
        waiting_ = false;
        hold.swap(wait_hold_);
    }
    auto rest = [this] {
        if (EndOfRound())
            RoundJob();
        else
            FinishTask();
    };
    // With no thread to be had the round goes on here rather than end
    // without a word (the wait's hold still holds the task).
    if (!PostJob(rest))
        rest();
}

DevConnection::Step DevConnection::RunRound()
{
    wait_before_retry_ = true;
    retry_wait_ms_ = 0;
    if (resolve_needed_) {
        if (!ResolvePeer()) {
            ReportStatus(ZTNetMsgConnectFail);
            if ((oneshot_mode_ == 1 || oneshot_mode_ == 2) && resolve_failures_ >= 3) {
                auto_reconnect = 0;
                ReportStatus(oneshot_mode_ == 1 ? ZTNetMsgSendPushParamFail : ZTNetMsgSavePasswordFail, nullptr, "msg");
            }
            ++resolve_failures_;
            if (auto_reconnect) {
                retry_wait_ms_ = 5000;
                return Step::Wait;
            }
            return stop_flag_ ? Step::End : Step::Next;
        }
        BuildLogTag();
        ReportPeerKind();
        resolve_needed_ = false;
        login_failures_ = 0;
    }
    bool empty_user;
    {
        std::lock_guard<std::mutex> lk(account_mutex_);
        empty_user = user_.empty();
    }
    if (empty_user && oneshot_mode_ == 0) {
        ZTNetP2PConnInfo info{};
        info.size = sizeof info;
        {
            std::lock_guard<std::mutex> lk(addr_mutex_);
            info.port = port_;
        }
        ReportAlarm(ZTNetRptResolvedPort, &info, sizeof info);
        return Step::End;
    }
    int r = -1;
    int state;
    {
        std::lock_guard<std::mutex> lk(state_mutex_);
        state = http_state_;
    }
    if ((protocol_mask_ & 6) && state != 3) {
        r = HttpAPIConnectDevice(state);
        if (r == 16)
            return Step::OnReactor;
    }
    return AfterHttpAttempt(r, state);
}

DevConnection::Step DevConnection::AfterHttpAttempt(int r, int state)
{
    if (r != -1) {
        if (r == 1) {
            std::lock_guard<std::mutex> lk(addr_mutex_);
            lan_address_.clear();
        } else if (r == 14) {
            std::lock_guard<std::mutex> lk(addr_mutex_);
            if (!lan_address_.empty())
                std::swap(address_, lan_address_);
        } else if (r == 13) {
            std::lock_guard<std::mutex> lk(addr_mutex_);
            lan_address_.clear();
            return Step::End;
        }
        if (r == 1) {
            std::lock_guard<std::mutex> lk(state_mutex_);
            http_state_ = 3;
            protocol_mask_ = 1;
            state = 3;
        }
        // The HTTP-API attempt's wait before what follows.
        if (retry_wait_ms_ && !stop_event_.is_set())
            return Step::Wait;
        retry_wait_ms_ = 0;
    }
    if ((protocol_mask_ & 1) && (r == -1 || r == 0 || r == 1) && state != 1 && state != 2) {
        const int n = NormalConnectDevice(login_failures_, resolve_needed_);
        if (n == 13)
            return Step::End;
        if (n == 16)
            return Step::OnReactor;
        if (retry_wait_ms_ && !stop_event_.is_set())
            return Step::Wait;
    }
    return Step::Next;
}

int DevConnection::GetDevInfo(void* buf, int len)
{
    if (!buf || len <= 0 || !logged_in_event_.is_set())
        return 0;
    std::lock_guard<std::mutex> lk(devinfo_mutex_);
    memset(buf, 0, size_t(len));
    uint32_t tail = devinfo_len_ >= 184 ? rd16(devinfo_ + 182) : 0;
    uint32_t main = tail <= devinfo_len_ ? devinfo_len_ - tail : devinfo_len_;
    uint32_t n = main < uint32_t(len) ? main : uint32_t(len);
    memcpy(buf, devinfo_, n);
    return 1;
}

int DevConnection::GetDevInfoEx(void* buf, int len)
{
    if (!buf || len <= 0)
        return 0;
    std::lock_guard<std::mutex> lk(devinfo_mutex_);
    uint32_t n = devinfo_len_ < uint32_t(len) ? devinfo_len_ : uint32_t(len);
    memset(buf, 0, n);
    uint32_t tail = devinfo_len_ >= 184 ? rd16(devinfo_ + 182) : 0;
    uint32_t t = tail < n ? tail : n;
    memcpy(buf, devinfo_ + devinfo_len_ - t, t);
    return 1;
}

int DevConnection::AlarmSubscribe(bool on)
{
    subscribe_ = on ? 1 : 0;
    if (!IsPrivateProtocol())
        return 0;
    MsgHeadWrap h = make_head(msg::kAlarmSubscribe, on ? msg::kAlarmOn : msg::kAlarmOff, 0, msg_mode_.load());
    return SendMsg(h, nullptr) ? 1 : 0;
}

bool DevConnection::IsPrivateProtocol()
{
    std::lock_guard<std::mutex> lk(state_mutex_);
    return http_state_ != 1 && http_state_ != 2;
}
