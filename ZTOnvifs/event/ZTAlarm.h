// The event subscription of one ONVIF device session: a pull point pulled
// once per pass of the session thread, or (without pull-point support) a
// notification subscription served by a local receiver. Motion and disk
// events become the network SDK's alarm reports (kinds 191 and 213), handed
// to the connection record's alarm callback on the SDK's I/O thread.
#pragma once

#include "ZTOnvif.h"
#include "device/onvif_types.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZTAlarmSession;
class _tev__PullMessagesResponse;

class ZTAlarm : public std::enable_shared_from_this<ZTAlarm> {
public:
    static std::shared_ptr<ZTAlarm> start_alarm();
    static void stop_alarm(std::shared_ptr<ZTAlarm>& alarm);
    ~ZTAlarm();

    void init(const std::string& address, int port, const std::string& user, const std::string& password,
              ZTNetAlarmRptCallback callback, void* userData, const Events_capa_s& capa);
    void setTimeZone(const std::string& zone);
    // Event times in this computer's local time (its zone and daylight
    // saving at the event's moment) rather than under a zone rule: what the
    // client lists beside its own times.
    void useComputerTime(bool on);
    // One pass; returns how long the session may wait before the next one
    // (0: pull again at once).
    uint32_t start();
    void stop();
    void stop_alarm();
    int Subscribe_alarmCtrl(int on);

    // Event reading (also called by tests).
    bool alarmEevent(const _tev__PullMessagesResponse& reply, const char* topic, const char* item);
    void listen_alaram(char* text, int32_t length);
    bool timeFilled(const std::string& utc, uint16_t& year, uint8_t (&mdhms)[5]) const;

    // The Timeout a pull asks the camera to hold it (seconds), and how long
    // the client waits for its answer (longer, so no answer is orphaned).
    static uint32_t pull_timeout_s();
    static uint32_t pull_wait_ms();

    // Read by tests.
    std::string event_url() const;
    std::string subscription_address() const;
    std::string local_address() const;
    int32_t receiver_port() const;
    bool subscribed() const;

    // The host's IPv4 addresses for the loop-back correction; tests inject
    // their own (an empty function restores the system's lookup).
    static void set_host_lookup(std::function<std::vector<std::string>()> lookup);

private:
    struct Probe;
    ZTAlarm() = default;
    uint32_t pull_pass();
    void start_connect();
    void connect_handler(std::shared_ptr<Probe> probe, const std::string& error);
    void close_probe_locked();
    void checkLocalIP(std::string& local);
    bool findEevent(const _tev__PullMessagesResponse& reply, const char* topic, const char* item,
                    ZtNetAlarmRpt& on, ZtNetAlarmRpt& off, std::string& serial);
    void post_event(const ZtNetAlarmRpt& report);
    void post_hdd(const HddStatusRpt& report);
    void notifyEvent(const ZtNetAlarmRpt& report);
    void notifyHdd(const HddStatusRpt& report);

    // Set by init on the session thread, read by both threads.
    std::string m_eventUrl;
    std::string m_address;
    std::string m_user, m_password;
    const std::string m_termTime = "PT60S";
    int32_t m_port = 0;
    void* m_userData = nullptr;
    ZTNetAlarmRptCallback m_callback = nullptr;
    Events_capa_s m_capa{};

    // Shared by the session thread and the I/O thread; never held across an
    // exchange.
    mutable std::mutex m_mutex;
    std::string m_subAddr;
    std::string m_localIP;
    std::string m_timeZone;
    bool m_computerTime = false;
    int32_t m_motionState = 0;
    int64_t m_renewedAt = 0; // steady ms of the last create or renew of the pull point
    bool m_subscribed = false;
    bool m_stopped = false;
    bool m_probeClosed = false;
    std::shared_ptr<Probe> m_probe;
    ZtNetAlarmRpt m_motionRpt{};
    std::shared_ptr<ZTAlarmSession> m_receiver;
};
