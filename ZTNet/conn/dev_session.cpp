// The private-protocol session of a connection: connect, login, heartbeat,
// and the hand-over of every received message.
#include "conn/dev_connection.h"
#include "conn/main_link.h"
#include "private_proto/msg_types.h"
#include "record/record_search.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "conn/status_names.h"
#include "util/net_log.h"
#include "crypto/zt_crypto.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include <chrono>
#include <cstring>

using namespace ztnet;

namespace {

uint64_t now_ms()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

typedef void (*RecordCb)(const void* record, void* user);
typedef void (*ArrayCb)(void* records, int count, void* user);
typedef void (*CodeCb)(uint16_t code, const void* payload);
typedef void (*Json429Cb)(int ok, const void* payload, uint32_t len, void* user);
typedef void (*Raw429Cb)(const void* payload, uint32_t len, void* user, int type);
typedef void (*TypedCb)(uint32_t type, const void* payload, uint32_t len, void* user);

void hand_array(const uint8_t* p, uint32_t n, ArrayCb cb, void* user)
{
    if (!cb || !user)
        return;
    if (p && n >= 4) {
        uint32_t D = rd32(p);
        if (D >= 4 && D <= n) {
            cb(const_cast<uint8_t*>(p), int(n / D), user);
            return;
        }
    }
    cb(nullptr, 0, user);
}

} // namespace

bool DevConnection::ConnectDevice()
{
    ReportStatus(ZTNetMsgConnectStart);
    auto try_connect = [this] {
        std::string addr;
        int port;
        {
            std::lock_guard<std::mutex> lk(addr_mutex_);
            addr = address_;
            port = port_;
        }
        bool ok = main_socket_.Socket(addr.c_str(), port, log_tag_, true);
        if (ok) {
            main_socket_.set_timeouts(5000, 15000);
            ok = main_socket_.ConnectWithTimeout(5000);
        }
        if (!ok)
            main_socket_.Close(402);
        return ok;
    };
    bool ok = try_connect();
    if (!ok && !stop_flag_) {
        bool swapped = false;
        {
            std::lock_guard<std::mutex> lk(addr_mutex_);
            if (!lan_address_.empty()) {
                std::swap(address_, lan_address_);
                swapped = true;
            }
        }
        if (swapped)
            ok = try_connect();
    }
    if (!ok || stop_flag_) {
        main_socket_.Close(405);
        ReportStatus(ZTNetMsgConnectFail);
        return false;
    }
    {
        std::lock_guard<std::mutex> lk(addr_mutex_);
        lan_address_.clear();
    }
    ReportStatus(ZTNetMsgConnectSuccess);
    return true;
}

int DevConnection::NormalConnectDevice(int& login_failures, bool& resolve_needed)
{
    bool ok = ConnectDevice() && LoginDevice();
    if (!ok) {
        if (oneshot_mode_ == 1 || oneshot_mode_ == 2) {
            auto_reconnect = 0;
            return 13;
        }
        // The round waits on a timer, not on a thread.
        if (auto_reconnect && wait_before_retry_)
            retry_wait_ms_ = 5000;
        if (++login_failures >= 5) {
            resolve_needed = true;
            login_failures = 0;
        }
        return 14;
    }
    logged_in_event_.set();
    ReportStatus(ZTNetMsgLoginSuccess);
    if (StartSession())
        return 16;
    SessionDown();
    return 15;
}

namespace {
// One message buffer and one read buffer per reactor thread, kept
// reachable for the leak check.
struct ReactorBuffers {
    MsgBuf msg;
    std::vector<uint8_t> scratch = std::vector<uint8_t>(64 * 1024);
};
ReactorBuffers& reactor_buffers()
{
    static thread_local ReactorBuffers* b = nullptr;
    if (!b) {
        static std::mutex m;
        static auto* all = new std::vector<ReactorBuffers*>;
        b = new ReactorBuffers;
        std::lock_guard<std::mutex> lk(m);
        all->push_back(b);
    }
    return *b;
}
} // namespace

void DevConnection::MainLink::Begin()
{
    last_hb = now_ms();
    watch = reactor->add(fd, this);
    if (!watch) {
        End();
        return;
    }
    if (!pending.empty()) {
        partial_since = last_hb;
        if (!Parse())
            return;
    }
    Arm();
}

void DevConnection::MainLink::Arm()
{
    uint64_t due = last_hb + period;
    if (partial_since)
        due = std::min(due, partial_since + recv_limit);
    if (timer && due == timer_due)
        return;
    if (timer)
        reactor->cancel_timer(timer);
    const uint64_t now = now_ms();
    timer_due = due;
    timer = reactor->add_timer(due > now ? due - now : 0, [this] {
        timer = 0;
        OnTimer();
    });
}

void DevConnection::MainLink::on_readable()
{
    ReactorBuffers& b = reactor_buffers();
    // A busy device yields to the others after a megabyte.
    size_t budget = 1024 * 1024;
    for (;;) {
        ssize_t r = ::recv(fd, b.scratch.data(), b.scratch.size(), MSG_DONTWAIT);
        if (r > 0) {
            pending.insert(pending.end(), b.scratch.data(), b.scratch.data() + r);
            if (!Parse())
                return;
            if (size_t(r) < b.scratch.size() || budget <= size_t(r))
                break;
            budget -= size_t(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (gEnableP2PStatus)
            net_log_printf("ip:%s, devconnection recv error\n", c->p2p_id_.c_str());
        End();
        return;
    }
    Arm();
}

bool DevConnection::MainLink::Parse()
{
    MsgBuf& msg = reactor_buffers().msg;
    size_t pos = 0;
    bool whole = false;
    while (pending.size() - pos >= sizeof(MsgHeadWrap)) {
        MsgHeadWrap h;
        memcpy(&h, pending.data() + pos, sizeof h);
        MsgHeadWrap plain = h;
        if (h.mode_bits() == 2) // the groups that hold the size do not depend on what follows
            zt_unscramble(reinterpret_cast<uint8_t*>(&plain) + 2, 14);
        if (plain.MsgSize > kMsgMax) {
            if (gEnableP2PStatus)
                net_log_printf("ip:%s, devconnection recv error\n", c->p2p_id_.c_str());
            End();
            return false;
        }
        const size_t total = sizeof h + h.ext_len() + size_t(plain.MsgSize);
        if (pending.size() - pos < total)
            break;
        const bool ok = c->main_socket_.ParseMsg(pending.data() + pos, total, msg, nullptr);
        pos += total;
        if (!ok) {
            msg.clear();
            if (gEnableP2PStatus)
                net_log_printf("ip:%s, devconnection recv error\n", c->p2p_id_.c_str());
            End();
            return false;
        }
        whole = true;
        if (gEnableLoginStatus)
            net_log_printf("%s autoreconnect=%d recv MsgType=%u, MsgSubType=%u, MsgSize=%u, AckFlag=%u, Seq=%u\n",
                           c->log_tag_, int(c->auto_reconnect.load()), msg.head.MsgType, msg.head.MsgSubType,
                           msg.head.MsgSize, msg.head.AckFlag, msg.head.Seq);
        unanswered = 0;
        c->Dispatch(msg);
        msg.clear();
    }
    if (pos)
        pending.erase(pending.begin(), pending.begin() + long(pos));
    if (pending.empty()) {
        partial_since = 0;
        if (pending.capacity() > 256 * 1024)
            std::vector<uint8_t>().swap(pending);
    } else if (whole || !partial_since) {
        partial_since = now_ms();
    }
    return true;
}

void DevConnection::MainLink::OnTimer()
{
    const uint64_t now = now_ms();
    if (partial_since && now - partial_since >= recv_limit) {
        if (gEnableP2PStatus)
            net_log_printf("ip:%s, devconnection recv error\n", c->p2p_id_.c_str());
        End();
        return;
    }
    if (now - last_hb >= period) {
        std::unique_lock<std::mutex> lk(c->send_mutex_, std::try_to_lock);
        if (!lk.owns_lock()) {
            // A request is on its way out; the heartbeat follows it shortly
            // (the reactor never waits for a sender).
            timer_due = now + 20;
            timer = reactor->add_timer(20, [this] {
                timer = 0;
                OnTimer();
            });
            return;
        }
        if (++unanswered > 4) {
            if (gEnableP2PStatus)
                net_log_printf("%s devconnection recv heartbeat %d times failed\n", c->log_tag_, unanswered - 1);
            lk.unlock();
            End();
            return;
        }
        // Room in the send buffer means the small heartbeat goes out at
        // once; a device that reads nothing gets none and is counted out.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT)) {
            MsgHeadWrap h = make_head(msg::kHeartbeat, 0, 0, c->msg_mode_.load());
            if (!c->main_socket_.SendMsg(h, nullptr)) {
                lk.unlock();
                End();
                return;
            }
            if (gEnableLoginStatus)
                net_log_printf("%s Send heatbeat, Time=%u\n", c->log_tag_, unsigned(now - last_hb));
        }
        last_hb = now;
    }
    Arm();
}

void DevConnection::MainLink::End()
{
    if (ended)
        return;
    ended = true;
    reactor->remove(watch);
    watch = 0;
    if (timer)
        reactor->cancel_timer(timer);
    timer = 0;
    // The clean-up blocks (sessions close, callbacks run): it goes to a job,
    // handed over once this callback is over, so nothing here touches the
    // link after the job may have freed it.
    DevConnection* conn = c;
    reactor->add_timer(0, [conn, h = hold] {
        if (!conn->PostJob([conn] { conn->AfterSession(); }))
            conn->AfterSession();
    });
}

bool DevConnection::StartSession()
{
    if (stop_event_.is_set() || main_socket_.fd() < 0)
        return false;
    auto link = std::make_unique<MainLink>(this);
    main_socket_.TakeReadAhead(link->pending);
    link->fd = main_socket_.fd();
    link->reactor = &Reactor::pick();
    MainLink* l = link.get();
    link_ = std::move(link);
    // Registered from the reactor's own thread: from then on only it
    // touches the link until the session ends.
    l->reactor->add_timer(0, [l] { l->Begin(); });
    return true;
}

void DevConnection::SessionDown()
{
    link_.reset();
    logged_in_event_.reset();
    OnConnectionDown();
    if (gEnableLoginStatus)
        net_log_printf("%s %s\n", log_tag_, status_name(3));
    ReportStatus(ZTNetMsgConnectClosed);
}

void DevConnection::AfterSession()
{
    SessionDown();
    if (EndOfRound())
        RoundJob();
    else
        FinishTask();
}

void DevConnection::Dispatch(MsgBuf& msg)
{
    const uint16_t t = msg.head.MsgType;
    if (t == msg::kHeartbeat || t == msg::kStreamCloseUdp)
        return;
    if (t == msg::kStatusReport || t == msg::kAlarmReport) {
        ReportAlarm(msg.head.MsgSubType, msg.payload(), msg.payload_len());
        return;
    }
    if (t == msg::kRecordSearch || t == msg::kRecordSearchNew || t == msg::kParamJson) {
        if (!DispatchToWaiters(msg))
            DispatchToAsync(msg);
        return;
    }
    if (t == msg::kParamQuery) {
        if (!DispatchToWaiters(msg) && msg.head.MsgSubType == msg::kRemoteTestSub)
            DispatchToAsync(msg);
        return;
    }
    if (msg::is_async_only_reply(t)) {
        DispatchToAsync(msg);
        return;
    }
    DispatchToWaiters(msg);
}

bool DevConnection::DispatchToWaiters(MsgBuf& msg)
{
    std::lock_guard<std::mutex> lk(waiter_mutex_);
    for (ZTNetReplyWaiter* w : waiters_) {
        if (w->head->MsgType == msg.head.MsgType && w->head->MsgSubType == msg.head.MsgSubType &&
            w->head->Seq == msg.head.Seq) {
            w->result = w->reply->copy_from(msg);
            w->event->set();
            return true;
        }
    }
    return false;
}

void DevConnection::DispatchToAsync(MsgBuf& msg)
{
    std::lock_guard<std::mutex> lk(async_mutex_);
    auto it = async_.find(msg.head.Seq);
    if (it == async_.end())
        return;
    const ZTNetAsyncRequest r = it->second;
    CompleteAsync(r, msg.payload(), msg.payload_len(), msg.head.AckFlag, false);
    const uint16_t t = msg.head.MsgType;
    if (msg::keeps_registration(t))
        return;
    if (t == msg::kParamJson && !r.single_reply)
        return;
    async_.erase(msg.head.Seq);
}

void DevConnection::CompleteAsync(const ZTNetAsyncRequest& r, const uint8_t* p, uint32_t n, uint32_t a, bool lost)
{
    // A lost connection never reads as an answer: no payload, and the codes
    // that mean success are replaced by failures.
    if (lost) {
        p = nullptr;
        n = 0;
    }
    if (!lost && a == 50 && r.status_callback) {
        QueryStatusCallbackInfo info{};
        info.no_right = 1;
        r.status_callback(&info, r.user);
    }
    const uint16_t sub = r.head.MsgSubType;
    const bool record_search = sub == msg::kSearchFiles || sub == msg::kSearchFilesCounted || sub == msg::kSearchDays;
    if (record_search && r.status_callback && (lost || a != 50)) {
        // A failed search never reads as "no recordings": say why first.
        QueryStatusCallbackInfo info{};
        if (lost) {
            info.failed = ZTNetSearchConnectionLost;
        } else if (a != 0) {
            info.failed = ZTNetSearchRefused;
            info.result = a;
        } else if (p && n > 0) {
            const uint32_t D = n >= 4 ? rd32(p) : 0;
            if (n < 4 || D < 4 || D > n || n % D != 0)
                info.failed = ZTNetSearchUnreadable;
        }
        if (info.failed)
            r.status_callback(&info, r.user);
    }
    if (sub >= msg::kSearchFiles && sub <= msg::kSearchFilesCounted && sub != msg::kSearchOther) {
        if (sub == msg::kSearchFiles || sub == msg::kSearchPictures || sub == msg::kSearchFilesCounted) {
            if (r.reply_kind == 1)
                read_record_entries(p, n, 28, reinterpret_cast<RecordCb>(r.reply_callback), r.user);
            else if (r.reply_kind == 4)
                read_record_entries(p, n, 48, reinterpret_cast<RecordCb>(r.reply_callback), r.user);
            else if (r.reply_kind == 5 || r.reply_kind == 7)
                hand_array(p, n, reinterpret_cast<ArrayCb>(r.reply_callback), r.user);
        } else if (sub == msg::kSearchDays) {
            if (r.reply_kind == 6)
                hand_array(p, n, reinterpret_cast<ArrayCb>(r.reply_callback), r.user);
            else if (r.reply_kind == 2)
                read_record_entries(p, n, 12, reinterpret_cast<RecordCb>(r.reply_callback), r.user);
        } else if (sub == msg::kDeletePictures) {
            if (r.reply_callback)
                reinterpret_cast<CodeCb>(r.reply_callback)(lost ? uint16_t(0xFFFF) : uint16_t(a), p);
        }
        return;
    }
    if (!r.reply_callback)
        return;
    const uint16_t t = r.head.MsgType;
    if (t == msg::kParamJson) {
        if (r.reply_kind == 9)
            reinterpret_cast<Json429Cb>(r.reply_callback)(!lost && a == 0 ? 1 : 0, p, n, r.user);
        else
            reinterpret_cast<Raw429Cb>(r.reply_callback)(p, n, r.user, msg::kParamJson);
        return;
    }
    if (t == msg::kTestResultRecord) {
        uint8_t rec[72] = {};
        wr32(rec, 72);
        wr32(rec + 4, lost ? 0xFFFFFFFFu : a);
        reinterpret_cast<TypedCb>(r.reply_callback)(msg::kTestResultRecord, rec, 72, r.user);
        return;
    }
    if (sub == msg::kRemoteTestSub) {
        TypedCb cb = reinterpret_cast<TypedCb>(r.reply_callback);
        if (!p || n == 0) {
            cb(msg::kRemoteTestSub, nullptr, 0, r.user);
            return;
        }
        if (n < 8)
            return;
        uint64_t L = rd32(p + 4);
        uint64_t at = 4 + L;
        if (at + 4 > n)
            return;
        uint64_t T = rd32(p + at);
        if (T == 0)
            return;
        std::vector<uint8_t> joined;
        uint64_t pos = at + 4;
        uint64_t end = pos + T < n ? pos + T : n;
        while (pos + 4 <= end) {
            uint32_t d = rd32(p + pos);
            if (pos + 4 + d > end || d < 4)
                break;
            uint32_t m = rd32(p + pos + 4);
            if (m > d)
                m = d;
            joined.insert(joined.end(), p + pos + 4, p + pos + 4 + m);
            pos += 4 + uint64_t(d);
        }
        if (!joined.empty())
            cb(msg::kRemoteTestSub, joined.data(), uint32_t(joined.size()), r.user);
        return;
    }
    reinterpret_cast<TypedCb>(r.reply_callback)(t, p, n, r.user);
}

void DevConnection::OnConnectionDown()
{
    logged_in_event_.reset();
    main_socket_.KillSocket(403);
    {
        std::lock_guard<std::mutex> lk(waiter_mutex_);
        for (ZTNetReplyWaiter* w : waiters_)
            w->event->set();
        waiters_.clear();
    }
    sessions_.CloseAll();
    {
        std::lock_guard<std::mutex> lk(send_mutex_);
        main_socket_.Close(404);
    }
    std::map<uint32_t, ZTNetAsyncRequest> pending;
    {
        std::lock_guard<std::mutex> lk(async_mutex_);
        pending.swap(async_);
        for (auto& kv : pending)
            CompleteAsync(kv.second, nullptr, 0, 0, true);
    }
}

bool DevConnection::SendMsg(const MsgHeadWrap& head, const void* payload)
{
    std::lock_guard<std::mutex> lk(send_mutex_);
    if (!logged_in_event_.is_set())
        return false;
    return main_socket_.SendMsg(head, payload);
}

void DevConnection::AddWaiter(ZTNetReplyWaiter* w)
{
    std::lock_guard<std::mutex> lk(waiter_mutex_);
    waiters_.push_back(w);
}

void DevConnection::RemoveWaiter(ZTNetReplyWaiter* w)
{
    std::lock_guard<std::mutex> lk(waiter_mutex_);
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it)
        if (*it == w) {
            waiters_.erase(it);
            w->event->set();
            return;
        }
}

bool DevConnection::SendAndWait(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, int timeout_ms)
{
    Event ev(false, false);
    ZTNetReplyWaiter w{&head, &ev, false, &reply};
    AddWaiter(&w);
    bool result;
    if (!SendMsg(head, payload)) {
        result = false;
    } else if (timeout_ms == 0) {
        result = true;
    } else {
        ev.wait(timeout_ms < 0 ? Event::kInfinite : uint32_t(timeout_ms));
        std::lock_guard<std::mutex> lk(waiter_mutex_);
        result = w.result;
    }
    RemoveWaiter(&w);
    return result;
}

bool DevConnection::AddAsyncRequest(const ZTNetAsyncRequest& r)
{
    std::lock_guard<std::mutex> lk(async_mutex_);
    for (auto it = async_.begin(); it != async_.end();) {
        const MsgHeadWrap& h = it->second.head;
        if (h.MsgType == r.head.MsgType && h.MsgSubType == r.head.MsgSubType && h.Seq == r.head.Seq) {
            if (msg::keeps_registration(h.MsgType)) {
                it = async_.erase(it);
                continue;
            }
            return false;
        }
        ++it;
    }
    // Keyed by sequence alone: a number taken by a request of another type
    // cannot hold a second one, so that is a refusal, never a silent drop.
    return async_.emplace(r.head.Seq, r).second;
}

void DevConnection::RemoveAsyncRequest(uint32_t seq, bool lock)
{
    if (lock) {
        std::lock_guard<std::mutex> lk(async_mutex_);
        async_.erase(seq);
    } else {
        async_.erase(seq);
    }
}
