// One P2P tunnel: attempts on an SDK task until the device's address and
// port are known (an identifier, directory or redirect lookup, or a
// loopback port of the P2P server process), each reported to the caller.
#pragma once
#include "ZTNet.h"
#include "HttpAPI/p2p_server/p2p_types.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "util/net_task.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>

class ZTP2PTunnel {
public:
    explicit ZTP2PTunnel(const ZTNetP2PTunnelParam& p);
    ZTP2PTunnel(const ZTP2PTunnel&) = delete;
    ZTP2PTunnel& operator=(const ZTP2PTunnel&) = delete;

    bool Start();
    // Ends the attempts (a lookup in progress, the wait for the P2P server,
    // the retry wait) and the P2P server's tunnel; reports 4. Blocks until
    // the task has ended.
    void Stop();

    // The address the last successful lookup found (the given one for type 0).
    std::string found_address()
    {
        std::lock_guard<std::mutex> lk(info_mutex_);
        return address_;
    }

    static void P2PTunnelFunction(void* self);
    // The P2P server client's answer, on its I/O thread.
    static void P2PTunnelCallbackFunc(uint16_t port, _P2P_INFO_* info);

private:
    void Run();
    bool Attempt();
    bool AttemptP2P();
    void Report(int32_t state);

    std::atomic<int> attempts_{INT_MAX};
    std::atomic<bool> running_{false};
    std::atomic<bool> waiting_{false};
    ztnet::Event stop_event_{true, false};
    ztnet::Event done_{true, false};
    ztnet::Event callback_event_{false, false};
    ZTNetP2PTunnelCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::string address_, id_, server_;
    uint16_t port_ = 0;
    int type_ = 0;
    ZTSyncSocketWrapper sock_{nullptr, "alone_p2p"};

    // What the answers gave, read by the reports.
    std::mutex info_mutex_;
    uint16_t vid_ = 0, pid_ = 0, gid_ = 0;
    int protocol_ = 0; // 1 HTTPS, 2 HTTP, 3 media
    int p2p_mode_ = 0;
    uint16_t result_port_ = 0;

    // The pending request of the P2P server client; a stop never misses one.
    std::mutex p2p_mutex_;
    int64_t request_id_ = 0;
    char tag_[128] = "";
};
