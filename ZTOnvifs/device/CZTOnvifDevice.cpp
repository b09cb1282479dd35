/*
 * Runs the life of a device session: login, the connect thread, status reports and logout. login()
 * returns at once and posts set_params() to the main service, which starts the thread that loops
 * in start_connect(), logging in when needed and pulling events while online. reconnect() and
 * stop() steer that loop through atomic flags and then set m_wake. notify() posts statuses to the
 * main service, where msgCallback() updates the session before it tells the program. m_dataMutex
 * guards stream addresses, channel states and device information; m_mutex guards the stream map.
 */
#include "device/CZTOnvifDevice.h"

#include "comm/onvif_util.h"
#include "device/CZTPTZ.h"
#include "event/ZTAlarm.h"
#include "params/CZTParamBase.h"
#include "rtsp/onvifStream.h"
#include "soap/soap_guard.h"

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace zt_onvif;

std::atomic<int32_t> CZTOnvifDevice::s_seq{0};

namespace {

constexpr uint32_t kConnectWaitMs = 22000;
// The waits run 22, 44, 88 and 176 s, then stay at 176 s.
constexpr uint32_t kMaxBackoffMs = 8 * kConnectWaitMs;
// After a logged-in device is lost: an attempt every 3 s for two minutes.
constexpr uint32_t kLostRetryMs = 3000;
constexpr uint32_t kLostRetryWindowMs = 120000;

int64_t steady_ms()
{
    // The steady clock does not jump when the system time is set, so retry times stay valid.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CZTOnvifDevice::CZTOnvifDevice() : m_ptz(new CZTPTZ), m_alarm(ZTAlarm::start_alarm())
{
    // The other capability records exist from here until the destructor, so code such as
    // media_xaddr() dereferences them without a null test. `general` owns nothing and is not
    // deleted.
    m_capa.general = nullptr;
    m_capa.analytics = new Analytics_capa_s{};
    m_capa.device = new Device_capa_s{};
    m_capa.events = new Events_capa_s{};
    m_capa.imaging = new Imaging_capa_s{};
    m_capa.media = new Media_capa_s{};
    m_capa.ptz = new PTZ_capa_s{};
    m_capa.media2 = new Media2_capa_s{};
}

CZTOnvifDevice::~CZTOnvifDevice()
{
    delete m_capa.analytics;
    delete m_capa.device;
    delete m_capa.events;
    delete m_capa.imaging;
    delete m_capa.media;
    delete m_capa.ptz;
    delete m_capa.media2;
    zt_onvif::log_print(zt::kLogDebug, "delete CZTOnvifDevice %p \n", static_cast<void*>(this));
}

std::shared_ptr<CZTOnvifDevice> CZTOnvifDevice::login(const ZTNetConnectionParam& param)
{
    std::shared_ptr<CZTOnvifDevice> self(new CZTOnvifDevice);
    self->m_self = self;
    // Null strings become empty ones. The session keeps its own copies, since the caller's may be
    // gone when the thread runs.
    self->m_address = param.address ? param.address : "";
    self->m_user = param.user ? param.user : "";
    self->m_password = param.password ? param.password : "";
    self->m_port = param.port;
    // A raw copy of the leading bytes: the two structures must agree in layout over the size of
    // m_conn.
    std::memcpy(&self->m_conn, &param, sizeof self->m_conn);
    hl::main_service().post([self] { self->set_params(); });
    return self;
}

void CZTOnvifDevice::set_params()
{
    // The copied record still points at the caller's strings; from here on it points at the
    // session's.
    m_conn.address = m_address.c_str();
    m_conn.user = m_user.c_str();
    m_conn.password = m_password.c_str();
    auto self = shared_from_this();
    // Held apart from the session: self.reset() may destroy the session, and the event must still
    // be there to be set.
    auto done = m_loopDone;
    try {
        hl::thread::run(
            [self, done]() mutable {
                self->start_connect();
                // The session may end here, on this thread: only then is it done.
                self.reset();
                done->set();
            },
            1048576);
    } catch (const std::exception&) {
        // No thread was started, so the event is set here, or logout() would wait its full time
        // for nothing.
        done->set();
    }
}

void CZTOnvifDevice::logout(std::shared_ptr<CZTOnvifDevice>& owner)
{
    if (!owner)
        return;
    // The caller's pointer is empty from here, so a second logout returns at once. If the wait
    // below times out, the connect thread's own reference keeps the session alive.
    std::shared_ptr<CZTOnvifDevice> self = std::move(owner);
    // Wait for the stop on the I/O thread: statuses queued before it are
    // then delivered or dropped, and none reaches the caller afterwards.
    hl::run_and_wait(hl::main_service(), [self] { self->stop(); });
    // Then for the connect thread: its exchanges end at the stop, its last
    // Unsubscribe has a short bound of its own.
    if (!self->m_loopDone->wait(kLogoutWaitMs))
        zt_onvif::log_print(zt::kLogWarning, "dev(%s:%d) connect thread still running after %u ms\n", self->m_address.c_str(), self->m_port,
                    kLogoutWaitMs);
}

void CZTOnvifDevice::stop()
{
    // The subscription first: the exchanges the stop ends must not read as
    // a lost subscription.
    if (m_alarm)
        m_alarm->stop();
    // The flags are set before the wake, so the loop finds them when it comes out of its wait.
    // m_stopped also ends exchanges in progress, through the abort scope of start_connect().
    m_stopped = true;
    m_pullAbort = true;
    m_connectNeeded = false;
    m_conn.alarm_callback = nullptr;
    m_conn.status_callback_old = nullptr;
    m_wake.set();
    zt_onvif::log_print(zt::kLogDebug, "stop \n");
}

void CZTOnvifDevice::start_connect()
{
    // Every exchange of this thread ends as soon as the session stops.
    zt_onvif::soap_abort_scope abort(&m_stopped);
    while (!m_stopped.load()) {
        if (m_connectNeeded.load()) {
            // A wake during the back-off leads back here rather than to a login: the time left is
            // worked out again, and is gone if reconnect() has cleared m_retryAtMs.
            int64_t left = m_retryAtMs.load() - steady_ms();
            if (left > 0) {
                m_wake.wait(static_cast<uint32_t>(left));
                continue;
            }
            // False ends the loop for good; this session makes no further login.
            if (!connect_attempt())
                break;
        }
        uint32_t wait = scaled_ms(kConnectWaitMs);
        // A device that was never online has lostAt 0 and keeps the 22 s wait, however often it
        // fails.
        const int64_t lostAt = m_lostAtMs.load();
        if (m_connectNeeded.load() && m_attemptFailed.load() && lostAt != 0 &&
            steady_ms() - lostAt < static_cast<int64_t>(scaled_ms(kLostRetryWindowMs)))
            wait = scaled_ms(kLostRetryMs);
        // A pull point is pulled again as soon as its answer is in. A held
        // pull ends early when a stream asks for a new login, so the login
        // does not wait out the camera's hold.
        m_pullAbort = false;
        // reconnect() and stop() set their own flag before m_pullAbort, while this loop clears
        // m_pullAbort before it reads those flags. A request arriving in between is therefore
        // either seen by this test or still in m_pullAbort to end the pull. Swapping either order
        // could lose it.
        if (m_online.load() && m_alarm && !m_stopped.load() && !m_connectNeeded.load()) {
            zt_onvif::soap_abort_scope pullScope(&m_pullAbort);
            // The alarm can only shorten the wait, never stretch it beyond the one chosen above.
            wait = std::min(wait, m_alarm->start());
        }
        m_wake.wait(wait);
    }
    m_alarm->stop_alarm();
    // Leaving the loop releases the thread's owner of the session.
}

void CZTOnvifDevice::reconnect(bool streamFailed)
{
    if (!streamFailed) {
        // The stream had played steadily, so the back-off starts afresh and the next login may
        // follow at once.
        m_backoffMs = 0;
        m_retryAtMs = 0;
    } else if (m_online.load()) {
        // Once per lost login: several failing streams of it wait together.
        uint32_t last = m_backoffMs.load();
        // The unscaled wait is stored, so the doubling is the same under any time scale; scaling
        // applies only to the retry time.
        uint32_t wait = last == 0 ? kConnectWaitMs : std::min(last * 2, kMaxBackoffMs);
        m_backoffMs = wait;
        m_retryAtMs = steady_ms() + scaled_ms(wait);
    }
    // Has to come before msgCallback(), which clears m_online. Further calls while offline keep
    // the first time, so they do not prolong the two minutes of quick retries.
    if (m_online.load())
        m_lostAtMs = steady_ms();
    // Called directly, not posted: the program's status callback runs on the thread that called
    // reconnect().
    msgCallback(ZTNetMsgConnectFail);
    m_online = false;
    m_connectNeeded = true;
    m_pullAbort = true;
    m_wake.set();
    log_write("ZTOnvifLog", "PreviewStatus", "dev(%s:%d)stream reconnect:%p \n", m_address.c_str(), m_port,
              static_cast<void*>(this));
}

void CZTOnvifDevice::notify(int status)
{
    // The posted call owns the session, so it stays valid until the status is handled; after a
    // stop msgCallback() drops it.
    auto self = shared_from_this();
    hl::main_service().post([self, status] { self->msgCallback(status); });
}

void CZTOnvifDevice::msgCallback(int status)
{
    if (m_stopped.load())
        return;
    switch (status) {
    case ZTNetMsgConnectFail:
        m_online = false;
        break;
    case ZTNetMsgLoginSuccess: {
        // The alarm gets its address, login and event capabilities before m_online is set, because
        // the connect loop starts pulling once it sees that flag.
        if (m_alarm)
            m_alarm->init(m_address, m_port, m_user, m_password, m_conn.alarm_callback, m_conn.user_data,
                          *m_capa.events);
        m_online = true;
        m_connectNeeded = false;
        // The lock is held across start_connect() of the streams, so that call must not come back
        // on this thread to code that takes m_mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& kv : m_stream)
            if (kv.second && kv.second->waiting_reconnect())
                kv.second->start_connect(false);
        break;
    }
    case 611:
        // This status goes out twice: as a JSON list through the alarm callback, then as a plain
        // number below.
        ChNumState(611);
        break;
    default:
        break;
    }
    zt_onvif::log_print(zt::kLogDebug, "dev(%s,%u) %d\n", m_address.c_str(), static_cast<unsigned>(m_port), status);
    if (m_conn.status_callback_old)
        m_conn.status_callback_old(static_cast<uint32_t>(status), m_conn.user_data);
}

void CZTOnvifDevice::compute_channel_states()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    unsigned count = m_devInfo[kChannelCountOffset];
    m_chStates.assign(count, -1);
    std::size_t c = 0;
    int number = 0;
    for (unsigned i = 0; i < count; ++i) {
        // `c` counts the channels matched so far, and every second address is looked at. With "02"
        // at positions 26 and 27 of the first address, channel index 0 stays -1 and index 1
        // becomes 2, then the address at index 2 is next. Addresses must come in rising channel
        // order: one that does not match holds back those behind it.
        if (2 * c < m_streamUrls.size()) {
            const std::string& url = m_streamUrls[2 * c];
            number = 0;
            for (std::size_t p = 26; p <= 27; ++p)
                number = number * 10 + ((p < url.size() && url[p] >= '0' && url[p] <= '9') ? url[p] - '0' : 0);
        }
        if (number == static_cast<int>(i) + 1) {
            m_chStates[i] = 2;
            ++c;
        }
    }
}

void CZTOnvifDevice::ChNumState(unsigned kind)
{
    Json::Value root;
    Json::Value& data = root["data"];
    // Set as an array up front, so that zero channels give [] and not null.
    data = Json::Value(Json::arrayValue);
    {
        // The lock ends with this block, before the callback is called, so the program may call
        // GetDevInfo() from it without a deadlock.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        unsigned count = m_devInfo[kChannelCountOffset];
        std::size_t c = 0;
        for (unsigned i = 0; i < count; ++i) {
            int s = -1;
            if (2 * c < m_streamUrls.size()) {
                const std::string& url = m_streamUrls[2 * c];
                std::size_t p = url.find("ch");
                int number = 0;
                // At most two characters behind the first "ch" are read: "ch02" gives 2, and
                // "ch1/" gives 1. Without "ch" the number stays 0 and matches no channel.
                if (p != std::string::npos)
                    number = std::atoi(url.substr(p + 2, 2).c_str());
                if (number == static_cast<int>(i) + 1) {
                    s = 2;
                    ++c;
                }
            }
            Json::Value item;
            item["ChnStatus"] = s;
            data.append(item);
        }
    }
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    std::string text = Json::writeString(w, root);
    // The length includes the terminating zero. The text is a local string, so the pointer is
    // valid only during the call.
    if (m_conn.alarm_callback)
        m_conn.alarm_callback(static_cast<uint16_t>(kind), const_cast<char*>(text.c_str()),
                              static_cast<uint32_t>(text.size() + 1), m_conn.user_data);
}

std::vector<std::string> CZTOnvifDevice::stream_urls() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_streamUrls;
}

std::vector<int> CZTOnvifDevice::channel_states() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_chStates;
}

std::string CZTOnvifDevice::device_url() const
{
    return "http://" + m_address + ":" + std::to_string(m_port) + "/onvif/device_service";
}

std::string CZTOnvifDevice::url_of(const char* xaddr) const { return service_url(m_address, m_port, xaddr); }

bool CZTOnvifDevice::GetDevInfo(void* buffer, uint32_t length) const
{
    if (!buffer || length == 0)
        return false;
    // Cleared first, so a buffer longer than kDevInfoSize ends in zeros; a shorter one gets just
    // the leading bytes.
    std::memset(buffer, 0, length);
    std::lock_guard<std::mutex> lock(m_dataMutex);
    std::memcpy(buffer, m_devInfo, length < kDevInfoSize ? length : kDevInfoSize);
    return true;
}

bool CZTOnvifDevice::GetDevPages(ONVIF_PAGE_S& pages) const
{
    // While offline `pages` is left untouched.
    if (!m_online.load())
        return false;
    std::memset(&pages, 0, sizeof pages);
    // An empty token means that the profile was not filled in, so its stream or page is reported
    // as absent.
    pages.sub_stream = m_profiles[1].token[0] != 0;
    pages.mobile_stream = m_profiles[2].token[0] != 0;
    pages.sub_stream_page = m_profiles[1].ae_token[0] != 0;
    pages.mobile_stream_page = m_profiles[2].ae_token[0] != 0;
    pages.live_page = 0;
    pages.admin_login = m_usersPage.load();
    return true;
}

bool CZTOnvifDevice::GetServicePages(Onvif_ser_s& services) const
{
    services = m_services;
    return true;
}
