// The SDK's client of the P2P server process: asks it for a loopback port
// that leads to a device ("/StartP2P") and releases the tunnel again
// ("/StopP2P"). One per process (Singleton<CP2PServer>).
//
// The requester's callback runs on an I/O thread with the client's mutex
// held: it must not call StartGetIPAndPort or StopGetIPAndPort.
#pragma once

#include "HttpAPI/p2p_server/p2p_types.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ztnet {
struct res_info;
class session_http;
}

// Process-wide object created on first use. destroy() drops it; a thread
// still inside a call holds it through shared().
template <class T>
class Singleton {
public:
    static T& instance() { return *shared(); }
    static std::shared_ptr<T> shared()
    {
        std::lock_guard<std::mutex> lk(mutex());
        std::shared_ptr<T>& p = slot();
        if (!p)
            p = std::make_shared<T>();
        return p;
    }
    // The next use creates a fresh object.
    static void destroy()
    {
        std::shared_ptr<T> p;
        {
            std::lock_guard<std::mutex> lk(mutex());
            p.swap(slot());
        }
    }

private:
    // Never destroyed: the SDK's release at exit may run after the static
    // destructors.
    static std::mutex& mutex()
    {
        static auto* mu = new std::mutex;
        return *mu;
    }
    static std::shared_ptr<T>& slot()
    {
        static auto* p = new std::shared_ptr<T>;
        return *p;
    }
};

class CP2PServer {
public:
    // Sends "/StartP2P" and returns the new request id (first id 1).
    int64_t StartGetIPAndPort(const P2PServerReq& req);
    // Ends the request and releases its tunnel; returns 1.
    int StopGetIPAndPort(int64_t id);
    // Sends "/StopP2P" when seq is non-zero and type is not empty.
    void stop_p2p(int32_t seq, const std::string& type);
    // The report of a start exchange, on its I/O thread.
    void status_callback(const ztnet::res_info& info);

    // 59528; a test may move it with ZT_P2P_SERVER_PORT.
    static uint16_t server_port();
    static std::string type_text(int code);

private:
    struct pending {
        std::weak_ptr<ztnet::session_http> session;
        int32_t p2p_seq = 0;
        std::string p2p_type;
        P2PServerCallback callback = nullptr;
        void* user = nullptr;
    };
    std::atomic<int64_t> counter_{0};
    std::mutex mu_;
    std::map<int64_t, pending> pending_;
};
