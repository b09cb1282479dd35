// One ONVIF device session: the network SDK's connection record, status ids
// and report callback for an ONVIF camera or recorder. Logs in on a connect
// thread of its own and is the context of previews, snapshots, PTZ and
// parameters.
#pragma once

#include "ZTOnvif.h"
#include "comm/hl/hl.h"
#include "device/onvif_types.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class onvifStream;
class CZTPTZ;
class ZTAlarm;

class CZTOnvifDevice : public std::enable_shared_from_this<CZTOnvifDevice> {
public:
    static constexpr uint32_t kDevInfoSize = 1232;
    static constexpr uint32_t kChannelCountOffset = 166;
    // The most a logout waits for the session's connect thread.
    static constexpr uint32_t kLogoutWaitMs = 10000;

    static std::shared_ptr<CZTOnvifDevice> login(const ZTNetConnectionParam& param);
    static void logout(std::shared_ptr<CZTOnvifDevice>& owner);
    ~CZTOnvifDevice();

    // `streamFailed`: the stream ended before it had played steadily, so the
    // next login waits (22 s, then doubling up to 176 s) instead of
    // following at once.
    void reconnect(bool streamFailed = false);
    int Subscribe_alarmCtrl(int on) const { return m_online.load() ? 1 : 0; }
    bool online() const { return m_online.load(); }

    int start_video(const ZTNetPreviewParam& param);
    void stop_video(int index);
    bool SnapShot(const ZTNetDevCaptureParam* param);
    void picture_callback(std::vector<char>& bytes, const std::string& path);
    static int ONVIF_ParseSnapShotUri(std::string text, _ZT_MEDIAINFO_& info);
    bool PTZControl(unsigned command, const PTZControlReq* request);
    bool GetPresets(NVC_PTZ_Preset_s* records, unsigned count) const { return m_presetCount == 0; }

    bool support_params(char service) const;
    // False; a refusal when the logged-in device lacks the route's service.
    bool refuse_unserved(const void* route) const;
    bool QueryParam(const ZTNetQueryParamParam* param);
    bool QueryParamEx(const ZTNetQueryParamParamEx* param);
    bool SetParam(const ZTNetSetParamParam* param);
    bool RemoteTest(const ZTNetRemoteTestParam* param);
    bool GetDevPages(ONVIF_PAGE_S& pages) const;
    bool GetServicePages(Onvif_ser_s& services) const;
    bool GetDevInfo(void* buffer, uint32_t length) const;

    // Read by tests and the preview start.
    std::vector<std::string> stream_urls() const;
    std::vector<int> channel_states() const;
    Profile_info_s profile(int i) const { return m_profiles[i]; }
    std::string media_xaddr() const { return m_capa.media->xaddr; }
    std::string media2_xaddr() const { return m_capa.media2->xaddr; }
    std::shared_ptr<ZTAlarm> alarm() const { return m_alarm; }
    static std::atomic<int32_t> s_seq;

private:
    CZTOnvifDevice();
    void set_params();
    void start_connect();
    bool connect_attempt();
    void get_Caps(const void* capabilities);
    void get_Services(const void* services);
    bool get_mediaConfig();
    bool get_media2Config();
    void compute_channel_states();
    void set_time_zone();
    void notify(int status);
    void msgCallback(int status);
    void ChNumState(unsigned kind);
    void stop();
    std::string device_url() const;
    std::unique_ptr<class CZTParamBase> route_mapper(int kind, char service, int profile, uint32_t type, bool forSet);
    std::string url_of(const char* xaddr) const;

    std::weak_ptr<CZTOnvifDevice> m_self;
    std::unique_ptr<CZTPTZ> m_ptz;
    std::mutex m_ptzMutex; // the PTZ object and the preset tokens: the connect thread and every caller
    std::map<unsigned, std::string> m_presetTokens; // the camera's token per preset number, for the session
    std::shared_ptr<ZTAlarm> m_alarm; // made with the session, ended by the connect loop
    NVC_capa_s m_capa{};
    Onvif_ser_s m_services{};
    Profile_info_s m_profiles[3]{};
    mutable std::mutex m_dataMutex; // stream addresses and channel states
    std::vector<std::string> m_streamUrls;
    uint32_t m_presetCount = 0;
    NVC_PTZ_Preset_s m_presets[4]{};
    std::atomic<bool> m_stopped{false};
    // Ends the pull in progress on the connect thread (stop or a new login).
    std::atomic<bool> m_pullAbort{false};
    std::atomic<bool> m_connectNeeded{true};
    std::atomic<bool> m_authFailed{false};
    std::atomic<bool> m_online{false};
    std::atomic<bool> m_usersPage{false};
    std::atomic<bool> m_media2Metadata{false};
    hl::event m_wake{false, false};
    // Back-off of logins after failing streams: the last wait (0: none) and
    // the steady-clock time in ms before which no attempt is made.
    std::atomic<uint32_t> m_backoffMs{0};
    std::atomic<int64_t> m_retryAtMs{0};
    // When a logged-in device was last lost (steady ms, 0: never), and
    // whether the last connect attempt failed: a lost camera is asked again
    // often for a while, so its video is back soon after it is.
    std::atomic<int64_t> m_lostAtMs{0};
    std::atomic<bool> m_attemptFailed{false};
    // Set once the connect thread has let go of the session; logout waits for it.
    std::shared_ptr<hl::event> m_loopDone = std::make_shared<hl::event>(true, false);
    std::string m_address, m_user, m_password;
    int m_port = 0;
    ZTNetConnectParam m_conn{};
    std::mutex m_mutex; // m_stream
    std::map<int32_t, std::shared_ptr<onvifStream>> m_stream;
    ZTNet_SysTemDateAndTime_s m_dateTime{};
    uint8_t m_devInfo[kDevInfoSize]{};
    std::vector<int> m_chStates;
};
