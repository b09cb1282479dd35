// One device of the network SDK: address and account, peer resolution,
// login over the private protocol, heartbeat, reply dispatch and reports.
//
// Lock order (take a later one only while holding earlier ones, never the
// reverse):
//   1. the session registry's lock (SessionRegistry::Scope);
//   2. a session's requester lock, held while its callbacks run;
//   3. a session's own locks (its HTTP client, socket, bit rate);
//   4. the connection's async-request lock, held while a reply callback runs;
//   5. the connection's other locks (address, account, device info, state,
//      waiters, send, P2P, HTTP client): leaves, none held while another is
//      taken.
//   6. the table of live connection handles: a leaf, taken by every export.
// So a callback may call the host's send and report functions but must not
// start or stop a session nor stop its connection, except that a requester
// may stop its own preview (Session::in_callback marks that case; the stop
// then does not wait).
//
// Threads: a connection holds none of its own while it is logged in over
// the private protocol. The blocking steps of a round (resolution, connect,
// login, the clean-up after a loss) run as jobs on a bounded set of SDK pool
// tasks (post_conn_job); the waits between attempts are reactor timers; a
// logged-in session's reads, reply dispatch and heartbeats run on one of a
// few shared reactors (MainLink). Connection status callbacks come from the
// jobs; report, waiter and asynchronous-reply callbacks from the reactor's
// thread; one connection's callbacks never run at the same time. So a
// callback that blocks holds up every connection of its reactor, and one
// that waits for a reply or stops a connection (any, not only its own) may
// wait forever.
// A round of the HTTP API logs in on a job like the private protocol's; its
// logged-in session (the heartbeats and the event check, a long poll the
// device holds open) is a chain of asynchronous requests of the HTTP client,
// each started from the reply before it on the client's I/O thread
// (HttpLink), so no thread waits in it. Its report callbacks come from that
// I/O thread.
//
// Teardown: ZTNetConnectionStop stops the connection task, then every
// session the application left running is stopped, waited for and deleted
// while the connection still stands; the handle leaves the live table, so
// the exports reject it (and any session handle under it) afterwards.
// The task counts as stopped once the last of its parties is gone (see
// TaskHold), not when one of them ends the round: a round's end may race a
// wait's timer, a stop's wake and a session's end.
#pragma once
#include "ZTNet.h"
#include "conn/session_host.h"
#include "conn/session_registry.h"
#include "private_proto/msg_head.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "HttpAPI/p2p_server/p2p_types.h"
#include "util/net_reactor.h"
#include "util/net_task.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>


// One pending asynchronous request (64 bytes), keyed by its sequence.
struct ZTNetAsyncRequest {
    MsgHeadWrap head;
    uint32_t reply_kind;
    void* reply_callback;
    void* user;
    uint8_t single_reply;
    QueryStatusCallback status_callback;
    uint8_t reserved[8];
};
static_assert(sizeof(ZTNetAsyncRequest) == 64, "request record is 64 bytes");

namespace zt {
class http_client;
}

class DevConnection : public SessionHost {
public:
    static constexpr uint32_t kDevInfoMax = 2048;
    static constexpr uint32_t kDevInfoInitial = 1232;

    DevConnection();
    // Stops and deletes the sessions still registered first.
    ~DevConnection() override;

    // The handles the application holds: ZTNetConnectionStartV1 adds one,
    // ZTNetConnectionStop and ZTNetRelease take it out. Live() answers null
    // for any other pointer, so a stopped handle is rejected, not used.
    static void AddLive(DevConnection* c);
    static DevConnection* Live(void* handle);
    static bool RemoveLive(DevConnection* c);
    static std::vector<DevConnection*> TakeAllLive();
    // Stops the connection and frees it with its sessions.
    static void TearDown(DevConnection* c);

    bool StartEx(const ZTNetConnectionParam& p, bool restart);
    void Stop(bool notify);
    bool Reset();
    void SetAddress(const char* address, int port);

    // SessionHost: private-protocol requests on the main socket from any
    // thread, and what sessions read of the login.
    bool SendMsg(const MsgHeadWrap& head, const void* payload) override;
    bool SendAndWait(const MsgHeadWrap& head, const void* payload, MsgBuf& reply, int timeout_ms) override;
    void AddWaiter(ZTNetReplyWaiter* w) override;
    void RemoveWaiter(ZTNetReplyWaiter* w) override;
    bool IsPrivateProtocol() override;
    // Read in one go under the state mutex.
    void GetHttpApiInfo(HttpApiInfo& out) override;
    void PeerAddress(std::string& address, int& port) override;
    uint32_t SessionWord() override;
    int p2p_type() const override { return p2p_type_; }
    void ReportSessionStatus(uint32_t id, uint32_t extra, void* user) override;
    const char* log_tag() const override { return log_tag_; }
    uint8_t message_mode() const override { return msg_mode_.load(); }
    bool logged_in() override { return logged_in_event_.is_set(); }

    bool AddAsyncRequest(const ZTNetAsyncRequest& r);
    void RemoveAsyncRequest(uint32_t seq, bool lock);
    // Channel id text of a channel of an HTTP-API device; empty when unknown.
    std::string HttpChannelId(size_t index);
    int GetHttpDevInfo(void* buf, int len);

    int GetDevInfo(void* buf, int len);
    int GetDevInfoEx(void* buf, int len);
    int AlarmSubscribe(bool on);

    // The sessions running on this connection.
    SessionRegistry& sessions() { return sessions_; }

    // SocketOwner
    void srp_account(std::string& user, std::string& password) override;
    int negotiated_mode() override { return negotiated_mode_.load(); }

    void ReportStatus(uint32_t id, void* info = nullptr, const char* logged_name = nullptr);
    void ReportAlarm(uint16_t kind, const void* data, uint32_t len);
    static void P2PTunnelCallbackFunc(uint16_t port, _P2P_INFO_* info);

    // One-shot connections send one blob instead of logging in.
    void SetOneShot(int mode, const void* blob, uint32_t len);

    std::atomic<uint8_t> auto_reconnect{0};

    // For the dispatch test.
    void Dispatch(MsgBuf& msg);

private:
    // One party of the connection task that may still touch the connection:
    // a round's job, a wait's timer and the wait itself, a logged-in
    // session, a session's end on its way to a job. The last one to go sets
    // conn_down_event_, so a stop waits for all of them. Only a party that
    // holds one makes another (StartEx makes the first).
    class TaskHold {
    public:
        explicit TaskHold(DevConnection* c);
        TaskHold(const TaskHold& o) : TaskHold(o.c_) {}
        TaskHold(TaskHold&& o) noexcept : c_(o.c_) { o.c_ = nullptr; }
        TaskHold& operator=(const TaskHold&) = delete;
        ~TaskHold();

    private:
        DevConnection* c_;
    };
    // Runs fn on a job that holds the task until fn is over.
    bool PostJob(std::function<void()> fn);

    // What one round (or what is left of it) ends in.
    enum class Step { End, Next, Wait, OnReactor };
    struct MainLink;
    struct HttpLink;
    static void ConnectionFun(void* self);
    void RoundJob();
    Step RunRound();
    bool EndOfRound();
    void FinishTask();
    void ScheduleWait(uint32_t ms);
    void WakeWait();
    void EndWait();
    bool StartSession();
    void SessionDown();
    void AfterSession();
    bool ResolvePeer();
    bool ResolveIdServer();
    bool ResolveDirServer();
    bool ResolveDdns();
    bool ResolveP2P();
    int NormalConnectDevice(int& login_failures, bool& resolve_needed);
    // Login over the device HTTP API; 1 when the device has none, 13 stop
    // for good, 14 retry, 15 the session ended, 16 the session runs on its
    // link (HttpSessionDown goes on when it ends). A retry's wait is left in
    // retry_wait_ms_.
    int HttpAPIConnectDevice(int http_state);
    int HttpAPIEndAttempt(int outcome, uint32_t wait_ms, bool counted, int http_state);
    int HttpAPILogin(int http_state, std::string& dev_info, std::string& ch_info);
    int HttpAPILoginRequest(bool https);
    bool HttpAPIReadInfo(bool https, std::string& dev_info, std::string& ch_info);
    bool HttpAPIStartSession();
    void HttpSessionDown();
    // What is left of a round after its HTTP-API attempt.
    Step AfterHttpAttempt(int r, int state);
    void HttpAPIClearSession();
    void StopHttpClient();
    struct HttpResult;
    bool HttpRequest(const char* path, const std::string& body, bool https, HttpResult& out);
    bool ConnectDevice();
    bool LoginDevice();
    void OnConnectionDown();
    bool DispatchToWaiters(MsgBuf& msg);
    void DispatchToAsync(MsgBuf& msg);
    void CompleteAsync(const ZTNetAsyncRequest& r, const uint8_t* p, uint32_t n, uint32_t a, bool lost);
    void ReportPeerKind();
    void BuildLogTag();
    void WipeSecrets();

    // Address, LAN address and port are shared with ZTNetSetIPAndPort.
    std::mutex addr_mutex_;
    std::string address_;
    std::string lan_address_;
    uint16_t port_ = 0;
    uint16_t config_port_ = 0;

    std::string user_;
    std::string password_;
    std::string user_sha_;
    std::string password_sha_;
    std::mutex account_mutex_;

    std::string p2p_id_;
    std::string id_server_;
    int p2p_type_ = 0;
    // The mapping handle is started by the task and stopped by Stop().
    std::mutex p2p_mutex_;
    int64_t p2p_handle_ = 0;
    std::atomic<bool> waiting_p2p_{false};
    uint16_t p2p_ids_[3] = {};
    uint8_t p2p_mode_ = 0;

    std::atomic<uint8_t> msg_mode_{0};
    std::atomic<int> negotiated_mode_{0};
    uint8_t srp_login_ = 1;
    uint8_t login_flag_ = 0;
    uint8_t customer_type_ = 0;
    std::atomic<uint8_t> protocol_mask_{1};
    std::atomic<uint8_t> subscribe_{0};
    std::atomic<bool> wait_before_retry_{true};
    int resolve_failures_ = 0;
    int64_t reserved_value_ = 0;
    uint32_t reserved_word_ = 0;
    void* user_data_ = nullptr;
    ZTNetAlarmRptCallback alarm_cb_ = nullptr;
    ZTNetConnectionCallbackOld status_cb_old_ = nullptr;
    ZTNetConnectionCallback status_cb_ = nullptr;
    ZTNetHttpConnectionCallback http_cb_ = nullptr;

    std::mutex devinfo_mutex_;
    uint8_t devinfo_[kDevInfoMax];
    uint32_t devinfo_len_ = kDevInfoInitial;

    ZTSyncSocketWrapper main_socket_;
    std::mutex send_mutex_;

    // The rounds of the connection task (only the job running the round
    // touches them).
    int round_ = 1;
    bool resolve_needed_ = true;
    int login_failures_ = 0;
    uint32_t retry_wait_ms_ = 0; // set by a failed attempt: the wait before the round ends
    // The wait between attempts as a reactor timer; whoever clears waiting_
    // (the timer or a stop) takes the wait's hold and starts the rest of
    // the round. All under wait_mutex_.
    std::mutex wait_mutex_;
    ztnet::Reactor* wait_reactor_ = nullptr;
    uint64_t wait_timer_ = 0;
    bool waiting_ = false;
    std::unique_ptr<TaskHold> wait_hold_;
    // The logged-in private-protocol session: its reads and heartbeats run
    // on a reactor; made and freed by the round's jobs.
    std::unique_ptr<MainLink> link_;

    ztnet::Event logged_in_event_{true, false};
    ztnet::Event conn_down_event_{true, false};
    ztnet::Event stop_event_{true, false};
    ztnet::Event p2p_event_{false, false};

    std::mutex waiter_mutex_;
    std::vector<ZTNetReplyWaiter*> waiters_;
    std::mutex async_mutex_;
    std::map<uint32_t, ZTNetAsyncRequest> async_;
    SessionRegistry sessions_;

    // The parties of the task (TaskHold); 0 when it is down.
    std::atomic<int> task_holds_{0};
    std::atomic<int> stop_flag_{0};
    std::atomic<bool> running_{false};
    std::mutex state_mutex_;
    int http_state_ = 0;
    // HTTP-API session, under the state mutex.
    std::string http_token_, http_cookie_, http_default_user_;
    uint8_t http_encryption_ = 1;
    uint8_t http_password_enc_ = 0;
    uint8_t http_support_recover_ = 0;
    uint8_t http_use_recover_ = 0;
    std::vector<std::string> http_channel_ids_;
    // The client of the connection's own HTTP-API requests; replaced per
    // attempt, stopped by Stop.
    std::mutex http_client_mutex_;
    std::shared_ptr<zt::http_client> post_client_;
    // The HTTP-API login of the attempt: its wait and failure count for
    // HttpSessionDown.
    int http_attempt_state_ = 0;

    int oneshot_mode_ = 0;
    std::vector<uint8_t> oneshot_blob_;

    ZTNetConnectionParam saved_{};
    std::string saved_address_, saved_user_, saved_password_, saved_id_server_;
    char log_tag_[64] = "[unknown]";
};
