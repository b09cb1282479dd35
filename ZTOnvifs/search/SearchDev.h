// ONVIF device search: a WS-Discovery Probe by UDP multicast from each local
// IPv4 address; answers become the network SDK's search records.
#pragma once

#include "ZTOnvif.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SearchDev : public std::enable_shared_from_this<SearchDev> {
public:
    // The computer's IPv4 addresses; tests replace it.
    static std::function<std::vector<std::string>()> s_localAddresses;
    // Where probes go (239.255.255.250:3702); tests may point it elsewhere.
    static std::string s_probeAddress;
    static int s_probePort;

    static std::shared_ptr<SearchDev> start_Search(const ZTNetSearchDevParam& param, int connect, int send, int receive);
    static void stop_Search(std::shared_ptr<SearchDev>& owner);
    ~SearchDev();

    // One ProbeMatches message into a record; false when it gives no address.
    static bool parse_match(const std::string& xml, SearchDevRsp& out);
    static bool nvc_get_ip_port(std::string xaddrs, std::string& ip, int& port);

private:
    SearchDev() = default;
    void set_params();
    void search_Work(const std::string& address);
    void calldata();
    void stop();

    std::weak_ptr<SearchDev> m_self;
    std::mutex m_mutex;
    int m_active = 0;
    ZTNetSearchDevCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::vector<SearchDevRsp*> m_results;
    int m_connect = 5, m_send = 5, m_receive = 5;
};
