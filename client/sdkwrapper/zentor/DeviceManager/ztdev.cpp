#include "ztdev.h"
#include "ztdebuglog.h"

#include "ztdevevents.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QByteArray>
#include <QJsonDocument>
#include <QtDebug>

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

std::map<void*, ztDev::PendingTest> ztDev::m_remotTest;

namespace {

struct _Remote_Test_Context_ {
    unsigned type = 0;
    QString json;
    QObject* receiver = nullptr;
};

struct _Upgrade_Context_ {
    quintptr zero = 0;
    QObject* receiver = nullptr;
    void* user = nullptr;
    void* upgrade = nullptr;
};

constexpr int kLoginReplyBuffer = 2 * 1024 * 1024;
constexpr int kMaxSyncSessions = 16;
constexpr int kAsyncJsonMessage = 429;

bool facadeAlive(devBase* dev)
{
    return devBase::s_devMaps.find(dev) != devBase::s_devMaps.end();
}

} // namespace

ztDev::ztDev(VendorType vendor, QObject* parent)
    : devBase(vendor, parent)
{
    m_devHandle = qt_create_device(vendor);
}

ztDev::~ztDev()
{
    qt_destroy_device(m_vendor, m_devHandle);
    // The device's sessions went with it, whatever way led here.
    forgetSessions();
    // Tests and upgrades still pending went with the device: their
    // contexts are freed here (no callback can come any more).
    std::lock_guard<std::mutex> lock(s_devMutex);
    for (auto it = m_remotTest.begin(); it != m_remotTest.end();) {
        if (it->second.owner != this) {
            ++it;
            continue;
        }
        if (it->second.upgrade)
            delete static_cast<_Upgrade_Context_*>(it->first);
        else
            delete static_cast<_Remote_Test_Context_*>(it->first);
        it = m_remotTest.erase(it);
    }
}

namespace {

// A player may draw a moment after its session ended (a synchronous group
// lets its members go on its own time line), and its draw callback gets the
// session's context: ended contexts stay readable a while before they go.
// Guarded by ztDev's session lock.
std::deque<std::pair<std::chrono::steady_clock::time_point, std::unique_ptr<_Session_Context_>>>& retired()
{
    static std::deque<std::pair<std::chrono::steady_clock::time_point, std::unique_ptr<_Session_Context_>>> list;
    return list;
}

void retire(_Session_Context_* ctx)
{
    const auto now = std::chrono::steady_clock::now();
    auto& list = retired();
    while (!list.empty() && now - list.front().first > std::chrono::seconds(10))
        list.pop_front();
    if (ctx)
        list.emplace_back(now, std::unique_ptr<_Session_Context_>(ctx));
}

} // namespace

// --- connection ----------------------------------------------------------------

int ztDev::startConnect(const _Connect_Params_& params)
{
    {
        // The callbacks read these under the same lock.
        std::lock_guard<std::mutex> lock(s_devMutex);
        m_infoSeen = false;
        m_receiver = params.receiver;
        m_user = params.user;
    }
    qt_device_login(m_vendor, m_devHandle, params.json, connectcallback, alarmJsonRptCallback,
                    m_vendor == VendorType_ZT ? alarmRptCallback : nullptr, this);
    return 0;
}

int ztDev::stopConnect()
{
    const int result = qt_device_logout(m_vendor, m_devHandle);
    // The backends end every session of the device at logout (live, talk,
    // playback, download, search, tunnel): their contexts go with them, or
    // they would stay in the map for good with an owner about to be freed.
    forgetSessions();
    return result;
}

void ztDev::forgetSessions()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_previews.begin(); it != m_previews.end();) {
        // A session still starting is its start's to enter or free.
        if (it->first->owner == this && it->second) {
            // A player may still draw with it a moment.
            retire(it->first);
            it = m_previews.erase(it);
        } else {
            ++it;
        }
    }
}

void ztDev::resetConnect()
{
    qt_reset_connection(m_vendor, m_devHandle);
}

void ztDev::connectcallback(const char* text, void* facade)
{
    if (!facade)
        return;
    std::lock_guard<std::mutex> lock(s_devMutex);
    auto* dev = static_cast<devBase*>(facade);
    if (facadeAlive(dev))
        dev->connect(text);
}

void ztDev::alarmRptCallback(int kind, void* data, int length, void* facade)
{
    if (!facade)
        return;
    std::lock_guard<std::mutex> lock(s_devMutex);
    auto* dev = static_cast<devBase*>(facade);
    if (facadeAlive(dev))
        dev->alarmEvent(kind, data, length, dev);
}

void ztDev::alarmJsonRptCallback(const char* kind, const char* json, void* facade)
{
    if (!facade)
        return;
    std::lock_guard<std::mutex> lock(s_devMutex);
    auto* dev = static_cast<ztDev*>(facade);
    if (!facadeAlive(dev) || !dev->m_receiver)
        return;
    int type = DevEvent_OtherVendorReport;
    if (dev->m_vendor == VendorType_ZT) {
        // The maker's reports mean something only once the login reply came.
        if (!dev->m_infoSeen)
            return;
        type = DevEvent_ZTReport;
    }
    QCoreApplication::postEvent(dev->m_receiver, new QDevDataEvent(type, kind, json, dev), 0);
}

// --- session bookkeeping --------------------------------------------------------

_Session_Context_* ztDev::newContext(int kind, QObject* receiver, void* user)
{
    auto* ctx = new _Session_Context_;
    ctx->receiver = receiver;
    ctx->user = user;
    ctx->owner = this;
    ctx->kind = kind;
    ctx->device = m_devHandle;
    return ctx;
}

void ztDev::reserveSession(_Session_Context_* ctx)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_previews[ctx] = nullptr;
}

void* ztDev::registerSession(_Session_Context_* ctx, void* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!handle) {
        m_previews.erase(ctx);
        delete ctx;
        return nullptr;
    }
    m_previews[ctx] = handle;
    return handle;
}

bool ztDev::isSessionExist(void* handle)
{
    // A session still starting has no handle yet; null is never a session.
    // Only this facade's own: the map holds every facade's sessions, and a
    // handle kept past its session (a caller's, across a logout) may be the
    // address of another device's session now.
    if (handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_previews) {
            if (entry.second == handle && entry.first && entry.first->owner == this)
                return true;
        }
    }
    qCDebug(ztDebugLog) << "ssid not exist:" << handle;
    return false;
}


void ztDev::sessionDestroy(void* handle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_previews.begin(); it != m_previews.end(); ++it) {
            if (it->second == handle && it->first->owner == this) {
                retire(it->first);
                m_previews.erase(it);
                break;
            }
        }
    }
    qCDebug(ztDebugLog) << "session destroy:" << handle;
}

void* ztDev::playSessionCreate(int kind, const _Stream_Params_& params)
{
    _Session_Context_* ctx = newContext(kind, params.receiver, params.user);
    // Entered before the start: a stream's first statuses (its open, its
    // first frame, a refusal) may come while the backend is still starting
    // it on a busy machine, and each comes only once.
    reserveSession(ctx);
    void* handle = nullptr;
    if (kind == DevEvent_Preview) {
        _preview_param_ record;
        std::memset(&record, 0, sizeof(record));
        record.device = m_devHandle;
        record.json = params.json;
        record.view = params.view;
        record.status_callback = sessionCallback;
        record.user = ctx;
        record.draw_callback = params.draw_callback;
        record.picture_callback = params.picture_callback;
        record.picture_data = params.picture_data;
        record.picture_length = params.picture_length;
        handle = qt_start_preview(m_vendor, &record);
    } else if (kind == DevEvent_RemotePlayback) {
        remote_playback_param record;
        std::memset(&record, 0, sizeof(record));
        record.device = m_devHandle;
        record.json = params.json;
        record.view = params.view;
        record.status_callback = sessionCallback;
        record.user = ctx;
        record.draw_callback = params.draw_callback;
        handle = qt_start_remote_playback(m_vendor, &record);
    }
    return registerSession(ctx, handle);
}

void* ztDev::sessionCreate(int kind, const char* json, QObject* receiver, void* user)
{
    // Registered before the start, so statuses that arrive while the backend
    // is still starting the session are delivered.
    _Session_Context_* ctx = newContext(kind, receiver, user);
    reserveSession(ctx);
    void* handle = nullptr;
    switch (kind) {
    case DevEvent_RecordByDay:
        handle = qt_search_record_by_day(m_vendor, m_devHandle, json, sessionCallback, ctx);
        break;
    case DevEvent_RecordByMonth:
        handle = qt_search_record_by_month(m_vendor, m_devHandle, json, sessionCallback, ctx);
        break;
    case DevEvent_DownloadByFile:
        handle = qt_start_download_by_file(m_vendor, m_devHandle, json, sessionCallback, ctx);
        break;
    case DevEvent_DownloadByTime:
        handle = qt_start_download_by_time(m_vendor, m_devHandle, json, sessionCallback, ctx);
        break;
    case DevEvent_TalkToDevice:
        handle = qt_start_talk_to_device(m_vendor, m_devHandle, json, sessionCallback, ctx);
        break;
    case DevEvent_TalkToChannel:
        handle = qt_start_talk_to_channel(m_vendor, m_devHandle, json, sessionCallback, ctx);
        break;
    default:
        break;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!handle) {
        m_previews.erase(ctx);
        delete ctx;
        return nullptr;
    }
    qCDebug(ztDebugLog) << "type:" << kind << "preview:" << ctx << "r:" << handle;
    m_previews[ctx] = handle;
    return handle;
}

void ztDev::sessionCallback(const char* text, void* context)
{
    auto* ctx = static_cast<_Session_Context_*>(context);
    if (!ctx)
        return;
    // Looked up before it is read: a stopped session's context is freed.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_previews.find(ctx) == m_previews.end() || !ctx->owner)
        return;
    sessionEvent(ctx->kind, text, ctx->receiver, ctx->user);
}

void ztDev::linkp2pcallback(const char* text, void* context)
{
    sessionCallback(text, context);
}

// --- streams, searches, downloads, talk ------------------------------------------

void* ztDev::startp2pTunnel(const _Tunnel_Params_& params)
{
    _Session_Context_* ctx = newContext(params.kind, params.receiver, params.user);
    return registerSession(ctx, qt_start_p2p_tunnel(m_vendor, params.json, linkp2pcallback, ctx));
}

int ztDev::stopp2pTunnel(void* handle)
{
    if (!isSessionExist(handle))
        return 0;
    const int r = qt_stop_p2p_tunnel(m_vendor, handle);
    sessionDestroy(handle);
    return r;
}

void* ztDev::startPreview(const _Stream_Params_& params)
{
    return playSessionCreate(DevEvent_Preview, params);
}

void ztDev::stopPreview(void* handle)
{
    if (!isSessionExist(handle))
        return;
    qt_stop_preview(m_vendor, handle);
    sessionDestroy(handle);
}

void* ztDev::searchRecordByMonth(const _Record_Params_& params)
{
    void* handle = sessionCreate(DevEvent_RecordByMonth, params.json, params.receiver, params.user);
    qCDebug(ztDebugLog) << "searchRecordByMonth" << "session id: " << handle;
    return handle;
}

void* ztDev::searchRecordByDay(const _Record_Params_& params)
{
    void* handle = sessionCreate(DevEvent_RecordByDay, params.json, params.receiver, params.user);
    qCDebug(ztDebugLog) << "searchRecordByDay" << "session id: " << handle;
    return handle;
}

int ztDev::stopRecordSearch(void* handle)
{
    qCDebug(ztDebugLog) << "stopRecordSearch" << "recordID: " << handle;
    if (!isSessionExist(handle))
        return 0;
    qt_stop_search_record(m_vendor, handle);
    sessionDestroy(handle);
    return 0;
}

void* ztDev::startRemotePlay(const _Stream_Params_& params)
{
    return playSessionCreate(DevEvent_RemotePlayback, params);
}

void ztDev::stopRemotePlay(void* handle)
{
    if (!isSessionExist(handle))
        return;
    qt_stop_playback(m_vendor, handle);
    sessionDestroy(handle);
}

void* ztDev::startDownloadByFile(const _Stream_Params_& params)
{
    return sessionCreate(DevEvent_DownloadByFile, params.json, params.receiver, params.user);
}

void* ztDev::startDownloadByTime(const _Stream_Params_& params)
{
    return sessionCreate(DevEvent_DownloadByTime, params.json, params.receiver, params.user);
}

void ztDev::stopDownload(void* handle)
{
    if (!isSessionExist(handle))
        return;
    qt_stop_download(m_vendor, handle);
    sessionDestroy(handle);
}

void* ztDev::startTalkToDev(const _Stream_Params_& params)
{
    return sessionCreate(DevEvent_TalkToDevice, params.json, params.receiver, params.user);
}

void* ztDev::startTalkToCh(const _Stream_Params_& params)
{
    return sessionCreate(DevEvent_TalkToChannel, params.json, params.receiver, params.user);
}

void ztDev::stopTalk(void* handle)
{
    if (!isSessionExist(handle))
        return;
    qt_stop_talk(m_vendor, handle);
    sessionDestroy(handle);
}

void* ztDev::startSyncPlayback(QList<void*> sessions, _Stream_Params_ params)
{
    void* handles[kMaxSyncSessions] = {};
    int count = 0;
    for (void* s : sessions) {
        if (count == kMaxSyncSessions)
            break;
        handles[count++] = s;
    }
    _Session_Context_* ctx = newContext(DevEvent_RemotePlayback, params.receiver, params.user);
    sync_playback_param record;
    std::memset(&record, 0, sizeof(record));
    record.sessions = handles;
    record.count = count;
    record.status_callback = sessionCallback;
    record.user = ctx;
    reserveSession(ctx);
    return registerSession(ctx, qt_start_sync_playback(m_vendor, &record));
}

// --- operations on a session -------------------------------------------------------

int ztDev::ptzOperator(const char* json)
{
    return qt_ptz_control(m_vendor, m_devHandle, json);
}

int ztDev::startRecord(void* handle, const char* json)
{
    return isSessionExist(handle) ? qt_start_record(m_vendor, handle, json) : -1;
}

int ztDev::stopRecord(void* handle)
{
    return isSessionExist(handle) ? qt_stop_record(m_vendor, handle, nullptr) : 0;
}

int ztDev::stopRecordEx(void* handle, ZTRecordParam& out)
{
    if (!isSessionExist(handle))
        return 0;
    record_ex_param record;
    std::memset(&record, 0, sizeof(record));
    const int r = qt_stop_record(m_vendor, handle, &record);
    // A recording that lost frames (a write failed) still wrote what it
    // wrote: its span comes back with the failure.
    out.beginTime = record.begin_time;
    out.endTime = record.end_time;
    return r != 0 ? -1 : 0;
}

bool ztDev::recordClockShift(void* handle, qint64& shiftUs)
{
    int64_t shift = 0;
    if (!isSessionExist(handle) || qt_record_clock_shift(m_vendor, handle, &shift) != 0)
        return false;
    shiftUs = qint64(shift);
    return true;
}

int ztDev::switchRecord(void* handle, const char* json)
{
    return isSessionExist(handle) ? qt_manual_switch_record(m_vendor, handle, json) : 0;
}

int ztDev::capturePictureByRemote(const char* json)
{
    return qt_capture_picture_from_device(m_vendor, m_devHandle, json);
}

int ztDev::capturePictureByLocal(void* handle, const char* json)
{
    return qt_capture_picture(m_vendor, handle, json);
}

int ztDev::switchStreamType(void* handle, const char* json)
{
    return isSessionExist(handle) ? qt_switch_stream_type(m_vendor, handle, json) : 0;
}

int ztDev::setPreviewView(void* handle, void* view)
{
    return isSessionExist(handle) ? qt_set_preview_view(m_vendor, handle, view) : 0;
}

int ztDev::setPlayMode(void* handle, const char* json)
{
    return isSessionExist(handle) ? qt_set_play_mode(m_vendor, handle, json) : 0;
}

int ztDev::soundControl(void* handle, int on)
{
    if (!isSessionExist(handle))
        return 0;
    return on == 1 ? qt_open_sound(m_vendor, handle) : qt_close_sound(m_vendor, handle);
}

int ztDev::setVolume(void* handle, int volume)
{
    return isSessionExist(handle) ? qt_set_volume(m_vendor, handle, volume) : 0;
}

int ztDev::getVolume(void* handle)
{
    return isSessionExist(handle) ? qt_get_volume(m_vendor, handle) : 0;
}

int ztDev::switchDispalyScale(void* handle, const char* json)
{
    return isSessionExist(handle) ? qt_set_video_proportion(m_vendor, handle, json) : 0;
}

qint64 ztDev::getRemotePlayTimeMillisecond(void* handle)
{
    return isSessionExist(handle) ? qt_get_current_time_millisecond(m_vendor, handle) : 0;
}

int ztDev::switchRemotePlayTime(void* handle, const char* json)
{
    return isSessionExist(handle) ? qt_seek_by_time(m_vendor, handle, json) : 0;
}

int ztDev::getRemotePlayTime(void* handle, char* buffer, int size)
{
    return isSessionExist(handle) ? qt_get_current_time(m_vendor, handle, buffer, size) : 0;
}

int ztDev::drawRect(void* handle, zt_color color, const zt_rect* rects, int count)
{
    qt_set_color(m_vendor, handle, &color);
    return qt_draw_rect(m_vendor, handle, rects, count);
}

int ztDev::drawLine(void* handle, zt_color color, const zt_rect* lines, int count)
{
    qt_set_color(m_vendor, handle, &color);
    return qt_draw_line(m_vendor, handle, lines, count);
}

int ztDev::drawSolidRect(void* handle, zt_color color, const zt_rect* rects, int count, float alpha)
{
    qt_set_color(m_vendor, handle, &color);
    return qt_draw_solid_rect(m_vendor, handle, rects, count, alpha);
}

int ztDev::drawHollowCircle(void* handle, zt_color color, const zt_rect* rects, int count)
{
    qt_set_color(m_vendor, handle, &color);
    return qt_draw_hollow_circle(m_vendor, handle, rects, count);
}

int ztDev::drawText(void* handle, zt_color color, const char* text, const zt_rect* rect)
{
    qt_set_color(m_vendor, handle, &color);
    return qt_draw_text(m_vendor, handle, text, rect);
}

int ztDev::setFisheyeMode(void* handle, ztFISHEYE_COMB_TYPE_E mode)
{
    return isSessionExist(handle) ? qt_set_fishsye_mode(m_vendor, handle, mode) : 0;
}

int ztDev::mouseCtrFisheye(void* handle, const char* json)
{
    return qt_fisheye_mouse_control(m_vendor, handle, json);
}

int ztDev::ptzCtrFisheye(void* handle, const char* json)
{
    return qt_fisheye_ptz_control(m_vendor, handle, json);
}

void ztDev::sendSimpleCmd(unsigned subType, unsigned mainType, void* data, int length)
{
    simple_command_param record;
    std::memset(&record, 0, sizeof(record));
    record.main_type = mainType;
    record.sub_type = subType;
    record.data = data;
    record.length = length;
    qt_send_simple_command(m_vendor, m_devHandle, &record);
}

int ztDev::setViewArea(void* handle, const zt_rect* rect)
{
    return qt_adjust_render_frame_rect(m_vendor, handle, rect);
}

// --- device information -------------------------------------------------------------

bool ztDev::getchNums(int& channels, int& analogChannels)
{
    channels = qt_get_channel_number(m_vendor, m_devHandle);
    analogChannels = qt_get_analogy_channel_number(m_vendor, m_devHandle);
    return channels != -1;
}

int ztDev::getDevType()
{
    return qt_get_device_type(m_vendor, m_devHandle);
}

bool ztDev::getDevRsp(QJsonObject& out)
{
    std::unique_ptr<char[]> buffer(new char[kLoginReplyBuffer]());
    if (qt_get_login_rsp(m_vendor, m_devHandle, buffer.get(), kLoginReplyBuffer) != 0)
        return false;
    const QByteArray text(buffer.get(), int(strnlen(buffer.get(), kLoginReplyBuffer)));
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    if (o.isEmpty())
        return false;
    out = o;
    return true;
}

bool ztDev::getDevRspchar(char* buffer, int size)
{
    return qt_get_login_rsp(m_vendor, m_devHandle, buffer, size) == 0;
}

// --- face sessions ----------------------------------------------------------------

void* ztDev::startHumanFaceAlarmReport(QObject* receiver)
{
    _Session_Context_* ctx = newContext(DevEvent_FaceAlarm, receiver, receiver);
    human_face_alarm_report_param record;
    std::memset(&record, 0, sizeof(record));
    record.device = m_devHandle;
    record.data_callback = FaceAlarmDataCallBack;
    record.status_callback = FaceAlarmStatusCallBack;
    record.user = ctx;
    // Entered before the start: the first alarm may come while the backend
    // is still starting the session.
    reserveSession(ctx);
    return registerSession(ctx, qt_start_human_face_alarm_report(m_vendor, &record));
}

int ztDev::stopHumanFaceAlarmReport(void* handle)
{
    if (!isSessionExist(handle))
        return 0;
    const int r = qt_stop_human_face_alarm_report(m_vendor, handle);
    sessionDestroy(handle);
    return r;
}

void* ztDev::startHumanFaceParam(QObject* dataReceiver, QObject* statusReceiver)
{
    _Session_Context_* ctx = newContext(DevEvent_FaceParam, dataReceiver, statusReceiver);
    human_face_param record;
    std::memset(&record, 0, sizeof(record));
    record.device = m_devHandle;
    record.data_callback = FaceOPDataCallBack;
    record.status_callback = FaceOPStatusCallBack;
    record.user = ctx;
    // Entered before the start: the link's "success" comes once, and on a
    // busy machine before the start returns; the device asks its face
    // groups on it.
    reserveSession(ctx);
    return registerSession(ctx, qt_start_human_face_param(m_vendor, &record));
}

int ztDev::sendHumanFaceParam(void* handle, const char* data, int length)
{
    return isSessionExist(handle) ? qt_send_human_face_param(m_vendor, handle, data, length) : 0;
}

int ztDev::stopHumanFaceParam(void* handle)
{
    if (!isSessionExist(handle))
        return 0;
    const int r = qt_stop_human_face_param(m_vendor, handle);
    sessionDestroy(handle);
    return r;
}

namespace {

// The face callbacks act for a session that is entered: started, or still
// starting; a stopped session's context is freed.
bool faceSessionRunning(_Session_Context_* ctx)
{
    return devBase::m_previews.find(ctx) != devBase::m_previews.end();
}

} // namespace

void ztDev::FaceAlarmDataCallBack(const char* data, int length, const char* message, void* context)
{
    auto* ctx = static_cast<_Session_Context_*>(context);
    if (!ctx)
        return;
    // Read here, outside the lock every stream session's callback takes, and
    // not on the receiver's (interface) thread.
    QFaceAlarmEvent::Json json = QFaceAlarmEvent::read(message, data, length);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (faceSessionRunning(ctx) && ctx->owner)
        faceAlarmEvent(message, data, length, ctx->receiver, std::move(json));
}

void ztDev::FaceAlarmStatusCallBack(const char* text, void*)
{
    // Read and let go: the face alarm report's status changes nothing here.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(text ? text : "")).object();
    (void)o.value(QStringLiteral("status"));
}

void ztDev::FaceOPDataCallBack(const char* data, int length, void* context)
{
    auto* ctx = static_cast<_Session_Context_*>(context);
    if (!ctx)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (faceSessionRunning(ctx) && ctx->owner)
        faceOpEvent(data, length, ctx->receiver, ctx->user);
}

void ztDev::FaceOPStatusCallBack(const char* text, void* context)
{
    auto* ctx = static_cast<_Session_Context_*>(context);
    if (!ctx)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (faceSessionRunning(ctx) && ctx->owner)
        sessionEvent(DevEvent_FaceParam, text, static_cast<QObject*>(ctx->user), ctx->user);
}

// --- files, pictures ------------------------------------------------------------------

int ztDev::stopConvertFile(void* handle)
{
    return qt_stop_convert_file(m_vendor, handle);
}

void* ztDev::startConvertFile(const char* json, qt_status_callback callback, void* user)
{
    return qt_start_convert_file(m_vendor, json, callback, user);
}

QList<void*> ztDev::uploadPictureFromMemory(void* handle, QList<QImage> images)
{
    QList<void*> pictures;
    if (!isSessionExist(handle))
        return pictures;
    for (const QImage& image : images) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pictures.append(qt_upload_picture_from_memory(m_vendor, handle, bytes.constData(), bytes.size()));
    }
    return pictures;
}

int ztDev::deletePicture(void* handle, void* picture)
{
    return isSessionExist(handle) ? qt_delete_picture(m_vendor, handle, picture) : 0;
}

int ztDev::drawPicture(void* handle, void* picture, const zt_rect* rect, float alpha)
{
    return qt_draw_picture(m_vendor, handle, picture, rect, alpha);
}

// --- remote tests and upgrades ----------------------------------------------------------

void* ztDev::remoteTestStart(_ZTRemote_Test_& test)
{
    auto* ctx = new _Remote_Test_Context_;
    ctx->type = test.type;
    ctx->json = test.json;
    ctx->receiver = test.receiver;
    const QByteArray json = test.json.toUtf8();
    // Known before the start: a fast answer may arrive on the SDK's thread
    // before qt_remote_test returns.
    {
        std::lock_guard<std::mutex> lock(s_devMutex);
        m_remotTest[ctx] = PendingTest{this, false};
    }
    if (qt_remote_test(m_vendor, m_devHandle, test.type, json.constData(), remotTestCallback, ctx) != 0) {
        std::lock_guard<std::mutex> lock(s_devMutex);
        m_remotTest.erase(ctx);
        delete ctx;
        return nullptr;
    }
    return ctx;
}

void ztDev::remoteTestStop(void* handle)
{
    if (!handle)
        return;
    std::lock_guard<std::mutex> lock(s_devMutex);
    if (m_remotTest.erase(handle))
        delete static_cast<_Remote_Test_Context_*>(handle);
}

void ztDev::remotTestCallback(int result, const char* text, void* context)
{
    // The result may echo what the test sent (addresses, accounts): the
    // debug output names the test only.
    qCDebug(ztDebugLog) << "remotTestCallback: test" << result << "addr:" << context;
    std::lock_guard<std::mutex> lock(s_devMutex);
    if (m_remotTest.find(context) == m_remotTest.end())
        return;
    remotTestEvent(DevEvent_RemoteTest, result, text, static_cast<_Remote_Test_Context_*>(context)->receiver, nullptr);
}

void* ztDev::upgradeStart(const _ZTUpgrade_Test_& test)
{
    auto* ctx = new _Upgrade_Context_;
    ctx->receiver = test.receiver;
    ctx->user = test.user;
    const QByteArray json = test.json.toUtf8();
    // Known before the start: a file the SDK finds invalid is reported on
    // its thread before qt_start_upgrade returns.
    {
        std::lock_guard<std::mutex> lock(s_devMutex);
        m_remotTest[ctx] = PendingTest{this, true};
    }
    void* upgrade = qt_start_upgrade(m_vendor, m_devHandle, json.constData(), upgradeCallBack, ctx);
    std::lock_guard<std::mutex> lock(s_devMutex);
    if (!upgrade) {
        m_remotTest.erase(ctx);
        delete ctx;
        return nullptr;
    }
    ctx->upgrade = upgrade;
    return ctx;
}

void ztDev::upgradeStop(void* handle)
{
    if (!handle)
        return;
    auto* ctx = static_cast<_Upgrade_Context_*>(handle);
    void* upgrade = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_devMutex);
        m_remotTest.erase(handle);
        upgrade = ctx->upgrade;
    }
    if (upgrade)
        qt_stop_upgrade(m_vendor, upgrade);
    delete ctx;
}

void ztDev::upgradeCallBack(const char* text, void*, void* context)
{
    if (!context)
        return;
    std::lock_guard<std::mutex> lock(s_devMutex);
    if (m_remotTest.find(context) == m_remotTest.end())
        return;
    auto* ctx = static_cast<_Upgrade_Context_*>(context);
    sessionEvent(DevEvent_Upgrade, text, ctx->receiver, ctx->user);
}

// --- parameters ---------------------------------------------------------------------------

void ztDev::setParam(QString request, QString data, int tag, QObject* receiver)
{
    if (s_postSet)
        s_postSet(m_vendor, m_devHandle, tag, request, data, receiver);
}

void ztDev::queryParam(QString request, int tag, QObject* receiver)
{
    if (s_postQuery)
        s_postQuery(m_vendor, m_devHandle, tag, request, receiver);
}

void* ztDev::startAsyncQueryJson(async_query_json_param* param)
{
    if (!param)
        return nullptr;
    param->message_id = kAsyncJsonMessage;
    return qt_start_async_query_json(m_vendor, m_devHandle, param);
}

void* ztDev::startAsyncSetJson(async_set_json_param* param)
{
    if (!param)
        return nullptr;
    param->message_id = kAsyncJsonMessage;
    return qt_start_async_set_json(m_vendor, m_devHandle, param);
}

int ztDev::stopAsyncJson(void* handle)
{
    return qt_stop_async_json(m_vendor, m_devHandle, handle);
}

int ztDev::queryParamConfig(const char* json, char* buffer, int size)
{
    return qt_query_param_config(m_vendor, m_devHandle, json, buffer, size);
}

int ztDev::setParamConfig(const char* json, char* buffer)
{
    return qt_set_param_config(m_vendor, m_devHandle, json, buffer);
}

int ztDev::getServiceConfig(char* buffer, int size)
{
    return qt_get_service_config(m_vendor, m_devHandle, buffer, size);
}
