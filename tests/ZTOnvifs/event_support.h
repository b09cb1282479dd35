// What the event tests share: an alarm-report recorder, waits, and the
// simulator's control door.
#pragma once

#include "ZTOnvif.h"
#include "onvif_sim.h"
#include "zt_command.h"
#include "zt_media_fixture.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Report {
    uint16_t kind = 0;
    uint32_t length = 0;
    ZtNetAlarmRpt motion{};
    HddStatusRpt disk{};
};

struct Reports {
    std::mutex m;
    std::vector<Report> items;
    std::vector<uint32_t> statuses;
    static void on_report(uint16_t kind, void* data, uint32_t length, void* user)
    {
        auto* r = static_cast<Reports*>(user);
        Report rep;
        rep.kind = kind;
        rep.length = length;
        if (kind == 191 && length == sizeof(ZtNetAlarmRpt))
            std::memcpy(&rep.motion, data, length);
        else if (kind == 213 && length == sizeof(HddStatusRpt))
            std::memcpy(&rep.disk, data, length);
        else if (kind != 191 && kind != 213)
            return; // channel states
        std::lock_guard<std::mutex> l(r->m);
        r->items.push_back(rep);
    }
    static void on_status(uint32_t s, void* user)
    {
        auto* r = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> l(r->m);
        r->statuses.push_back(s);
    }
    std::vector<Report> copy()
    {
        std::lock_guard<std::mutex> l(m);
        return items;
    }
    size_t size()
    {
        std::lock_guard<std::mutex> l(m);
        return items.size();
    }
    bool online()
    {
        std::lock_guard<std::mutex> l(m);
        return !statuses.empty() && statuses.back() == 101;
    }
};

inline bool wait_until(const std::function<bool()>& cond, int ms = 15000)
{
    for (int i = 0; i < ms / 10 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return cond();
}

// POSTs a JSON command to the simulator's control door; its JSON answer.
inline std::string sim_control(const OnvifSim& sim, const std::string& json, const char* path = "/control")
{
    return zt_test::command_output("curl -s -m 20 -X POST --data " + zt_test::shell_quote(json) +
                                   " http://127.0.0.1:" + std::to_string(sim.port()) + path);
}

inline void* start_session(OnvifSim& sim, Reports& r, bool wait_online = true)
{
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = sim.port();
    p.user = "admin";
    p.password = "123456";
    p.user_data = &r;
    p.status_callback_old = &Reports::on_status;
    p.alarm_callback = &Reports::on_report;
    void* h = ZTOnvifConnectionStart(&p);
    if (wait_online && !wait_until([&] { return r.online(); })) {
        ZTOnvifConnectionStop(&h);
        return nullptr;
    }
    return h;
}

inline int count_ops(const OnvifSim& sim, const std::string& op)
{
    int n = 0;
    for (const auto& r : sim.requests())
        if (r["op"].asString() == op)
            ++n;
    return n;
}

// Every request the SDK sent to the simulator and every answer and Notify
// body, against the ONVIF schemas (schema_check.py); "" when all pass or
// when the reference schemas are not there.
inline std::string schema_failures(const OnvifSim& sim)
{
    std::string wsdl = zt_test::source_dir() + "/../shared/onvif-wsdl";
    if (!zt_test::file_exists(wsdl + "/ver10/schema/onvif.xsd"))
        return "";
    std::string cmd = "cd " + zt_test::shell_quote(sim.dir()) + " && ls | grep -E '\\.(xml|answer)$' | grep -v -- -bad | "
                      "xargs /usr/bin/python3 " +
                      zt_test::shell_quote(zt_test::source_dir() + "/tests/ZTOnvifs/schema_check.py") + " " +
                      zt_test::shell_quote(wsdl) + " 2>&1 | grep -v '^ok '";
    return zt_test::command_output(cmd);
}
