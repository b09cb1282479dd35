// The flat C interface: handle lists of device sessions and searches.
#include "ZTOnvif.h"

#include "comm/hl/hl.h"
#include "comm/onvif_util.h"
#include "device/CZTOnvifDevice.h"
#include "params/CZTParamBase.h"
#include "http/http_client.h"
#include "rtsp/StreamEvent.h"
#include "rtsp/onvifStream.h"
#include "search/SearchDev.h"
#include "soap/WSuserToken.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <mutex>

namespace {

template <class T>
class HandleList {
public:
    void* add(std::shared_ptr<T> obj)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        void* h = obj.get();
        m_items.push_back(std::move(obj));
        return h;
    }
    std::shared_ptr<T> find(void* handle)
    {
        if (!handle)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& item : m_items)
            if (item.get() == handle)
                return item;
        return nullptr;
    }
    std::shared_ptr<T> remove(void* handle)
    {
        if (!handle)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->get() == handle) {
                std::shared_ptr<T> obj = std::move(*it);
                m_items.erase(it);
                return obj;
            }
        return nullptr;
    }
    std::list<std::shared_ptr<T>> take_all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::list<std::shared_ptr<T>> out;
        out.swap(m_items);
        return out;
    }

private:
    std::mutex m_mutex;
    std::list<std::shared_ptr<T>> m_items;
};

HandleList<CZTOnvifDevice>& devices()
{
    static HandleList<CZTOnvifDevice> list;
    return list;
}
HandleList<SearchDev>& searches()
{
    static HandleList<SearchDev> list;
    return list;
}

std::atomic<int> search_conn_second{0}, search_send_second{0}, search_recv_second{0};

const uint32_t kReleaseWaitMs = 10000;


} // namespace

extern "C" {

int32_t ZTOnvifInit(void)
{
    zt_onvif::read_time_scale();
    WSuserToken::warm_up();
    hl::main_service().start();
    http_client::service().start();
    if (!onvifStream::s_eventStream)
        onvifStream::s_eventStream = StreamEvent::start_event();
    return 0;
}

void ZTOnvifRelease(void)
{
    // Sessions the caller left running end first: their threads use the
    // services and the log below.
    if (hl::main_service().started()) {
        for (auto& d : devices().take_all())
            CZTOnvifDevice::logout(d);
        // Searches too: a stop after the release then finds nothing to wait
        // for instead of waiting on the stopped I/O thread for good.
        for (auto& s : searches().take_all())
            SearchDev::stop_Search(s);
    }
    if (onvifStream::s_eventStream)
        StreamEvent::stop_event(onvifStream::s_eventStream);
    // Every SDK thread (connect loops, searches, the RTSP loop) ends before
    // the process may tear down what they use; bounded, as a search thread
    // waits out its receive time-out. The I/O threads run meanwhile: what
    // the ending threads post there still runs, and nothing stays queued.
    bool ended = hl::thread::wait_all(kReleaseWaitMs);
    if (hl::main_service().started())
        hl::main_service().stop();
    if (http_client::service().started())
        http_client::service().stop();
    // Threads the last I/O work started (none in a clean release).
    if (!hl::thread::wait_all(ended ? kReleaseWaitMs : 0))
        zt_onvif::log_print(zt::kLogWarning, "ZTOnvifRelease: %d SDK threads still running\n", hl::thread::live());
    zt_onvif::log_close();
}

void* ZTOnvifSearchDevStart(ZTNetSearchDevParam* param)
{
    if (!param)
        return nullptr;
    auto s = SearchDev::start_Search(*param, search_conn_second.load(), search_send_second.load(),
                                     search_recv_second.load());
    if (!s)
        return nullptr;
    return searches().add(std::move(s));
}

void ZTOnvifSearchDevStop(void** handle)
{
    if (!handle)
        return;
    auto s = searches().remove(*handle);
    if (s)
        SearchDev::stop_Search(s);
    *handle = nullptr;
}

int32_t ZTOnvifSetSeachTimeout(int32_t connect, int32_t send, int32_t receive)
{
    search_conn_second = connect;
    search_send_second = send;
    search_recv_second = receive;
    return 1;
}

void* ZTOnvifConnectionStart(ZTNetConnectionParam* param)
{
    if (!param)
        return nullptr;
    return devices().add(CZTOnvifDevice::login(*param));
}

void ZTOnvifConnectionStop(void** handle)
{
    if (!handle)
        return;
    auto d = devices().remove(*handle);
    if (d)
        CZTOnvifDevice::logout(d);
    *handle = nullptr;
}

void ZTOnvifReconnect(void) {}

int32_t ZTOnvifAlarmSubscribe(void* handle, uint32_t on)
{
    auto d = devices().find(handle);
    return d ? d->Subscribe_alarmCtrl(static_cast<int>(on)) : 0;
}

int32_t ZTOnvifGetDevInfo(void* handle, void* buffer, uint32_t length)
{
    auto d = devices().find(handle);
    return (d && d->GetDevInfo(buffer, length)) ? 1 : 0;
}

int32_t ZTOnvifGetDevPages(void* handle, ONVIF_PAGE_S* pages)
{
    auto d = devices().find(handle);
    return (d && pages && d->GetDevPages(*pages)) ? 1 : 0;
}

int32_t ZTOnvifGetServices(void* handle, Onvif_ser_s* services)
{
    auto d = devices().find(handle);
    return (d && services && d->GetServicePages(*services)) ? 1 : 0;
}

int32_t ZTOnvifStartPreview(void* handle, ZTNetPreviewParam* param)
{
    auto d = devices().find(handle);
    if (!d || !param)
        return -1;
    return d->start_video(*param);
}

void ZTOnvifStopPreview(void* handle, int32_t index)
{
    auto d = devices().find(handle);
    if (d)
        d->stop_video(index);
}

int32_t ZTOnvifAsyncCapture(void* handle, ZTNetDevCaptureParam* param)
{
    auto d = devices().find(handle);
    return (d && param && d->SnapShot(param)) ? 1 : 0;
}

int32_t ZTOnvifPTZControl(void* handle, int32_t command, PTZControlReq* request)
{
    auto d = devices().find(handle);
    return (d && d->PTZControl(static_cast<unsigned>(command), request)) ? 1 : 0;
}

int32_t ZTOnvifGetPresets(void* handle, NVC_PTZ_Preset_s* presets, uint32_t count)
{
    auto d = devices().find(handle);
    return (d && d->GetPresets(presets, count)) ? 1 : 0;
}

int32_t ZTOnvifQueryParam(void* handle, ZTNetQueryParamParam* param)
{
    if (param)
        zt_onvif::log_print(zt::kLogDebug, "param type=%u, size=%u, listsize=%u\n", param->type, param->struct_size, param->list_size);
    auto d = devices().find(handle);
    reset_param_refusal();
    if (d && param && d->QueryParam(param))
        return 1;
    return param_refused() ? -1 : 0;
}

int32_t ZTOnvifQueryParamEx(void* handle, ZTNetQueryParamParamEx* param)
{
    if (param)
        zt_onvif::log_print(zt::kLogDebug, "param type=%u, size=%u, listsize=%u\n", param->type, param->struct_size, param->list_item_size);
    auto d = devices().find(handle);
    reset_param_refusal();
    if (d && param && d->QueryParamEx(param))
        return 1;
    return param_refused() ? -1 : 0;
}

int32_t ZTOnvifSetParam(void* handle, ZTNetSetParamParam* param)
{
    auto d = devices().find(handle);
    reset_param_refusal();
    if (d && param && d->SetParam(param))
        return 1;
    return param_refused() ? -1 : 0;
}

int32_t ZTOnvifRemoteTest(void* handle, ZTNetRemoteTestParam* param)
{
    auto d = devices().find(handle);
    return (d && param && d->RemoteTest(param)) ? 1 : 0;
}

void ZTOnvifSetLogCallback(ZTOnvifLogCallback callback, int level, void* user)
{
    zt_onvif::log_sink().set(callback, level, user);
}

int32_t ZTOnvifGetLocalTimeZone(char* buffer)
{
    if (!buffer)
        return 0;
    std::time_t now = std::time(nullptr);
    std::tm utc{}, local{};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    // Both broken-down times read back as if they were UTC: their distance is the offset.
    long long offset_us = (static_cast<long long>(timegm(&local)) - static_cast<long long>(timegm(&utc))) * 1000000LL;
    long long hours = offset_us / 3600000000LL;
    long long minutes = (offset_us / 60000000LL) % 60;
    if (minutes < 0)
        minutes = -minutes;
    // A zone's offset is under a day: two digits each, "+hh:mm" and its zero.
    const unsigned hh = static_cast<unsigned>(hours < 0 ? -hours : hours) % 100u;
    const unsigned mm = static_cast<unsigned>(minutes) % 60u;
    if (hours > 0)
        std::snprintf(buffer, 7, "+%02u:%02u", hh, mm);
    else if (hours < 0)
        std::snprintf(buffer, 7, "-%02u:%02u", hh, mm);
    return 0;
}

} // extern "C"
