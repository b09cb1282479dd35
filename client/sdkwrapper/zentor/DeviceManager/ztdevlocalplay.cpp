// Local record file playback: no facade, only the process-wide map of local
// sessions (guarded by s_devMutex), which lets the operations refuse handles
// that are not, or no longer, open.
#include "ztdevbase.h"
#include "ztdebuglog.h"

#include "qt_backend.h"
#include "ztdevevents.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cstring>

namespace {

// Files recorded from ONVIF cameras are in the maker's format.
VendorType mapped(unsigned vendor)
{
    return vendor == VendorType_ONVIF ? VendorType_ZT : VendorType(vendor);
}

} // namespace

void* devBase::startLocalPlay(unsigned vendor, qint64 kind, _Stream_Params_ params)
{
    auto* ctx = new _Session_Context_;
    ctx->receiver = params.receiver;
    ctx->user = params.user;
    ctx->kind = int(kind);
    _local_playback_param_ record;
    std::memset(&record, 0, sizeof(record));
    record.json = params.json;
    record.view = params.view;
    record.status_callback = params.status_callback;
    record.user = ctx;
    record.draw_callback = params.draw_callback;
    void* session = qt_start_local_playback(mapped(vendor), &record);
    if (!session) {
        delete ctx;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s_devMutex);
    m_preview_local[ctx] = session;
    return session;
}

void devBase::stopLocalPlay(unsigned vendor, void* session)
{
    qt_stop_playback(mapped(vendor), session);
    _Session_Context_* ctx = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_devMutex);
        for (auto it = m_preview_local.begin(); it != m_preview_local.end(); ++it) {
            if (it->second == session) {
                ctx = it->first;
                m_preview_local.erase(it);
                break;
            }
        }
    }
    delete ctx;
}

void devBase::insertSynPlayID(void* session)
{
    std::lock_guard<std::mutex> lock(s_devMutex);
    m_preview_local[new _Session_Context_] = session;
}

bool devBase::isLocalSessionExist(void* session)
{
    if (session) {
        std::lock_guard<std::mutex> lock(s_devMutex);
        for (const auto& entry : m_preview_local) {
            if (entry.second == session)
                return true;
        }
    }
    qCDebug(ztDebugLog) << "local ssid not exist:" << session;
    return false;
}

void devBase::localSessionStatus(const char* text, void* context)
{
    auto* ctx = static_cast<_Session_Context_*>(context);
    if (!ctx)
        return;
    std::lock_guard<std::mutex> lock(s_devMutex);
    auto it = m_preview_local.find(ctx);
    if (it == m_preview_local.end() || !it->second || !ctx->receiver)
        return;
    QCoreApplication::postEvent(ctx->receiver, new QDevDataEvent(ctx->kind, text, ctx->user), 0);
}

int devBase::startLocalRecord(unsigned vendor, void* session, const char* json)
{
    return isLocalSessionExist(session) ? qt_start_record(mapped(vendor), session, json) : -1;
}

int devBase::stopLocalRecord(unsigned vendor, void* session)
{
    return isLocalSessionExist(session) ? qt_stop_record(mapped(vendor), session, nullptr) : -1;
}

int devBase::setLocalVolume(unsigned vendor, void* session, int volume)
{
    return isLocalSessionExist(session) ? qt_set_volume(mapped(vendor), session, volume) : -1;
}

int devBase::setLocalPlayVolume(unsigned vendor, void* session, int volume)
{
    return setLocalVolume(vendor, session, volume);
}

int devBase::switchLocalPlayTime(unsigned vendor, void* session, const char* json)
{
    return isLocalSessionExist(session) ? qt_seek_by_time(mapped(vendor), session, json) : -1;
}

int devBase::nextLocalFilePlay(unsigned vendor, void* session)
{
    if (!isLocalSessionExist(session))
        return 0;
    return backend_of(VendorType(vendor)).localplay_nextfile(session);
}

int devBase::getLocalPlayTime(unsigned vendor, const char* path, char* buffer, int size)
{
    return qt_get_file_time(VendorType(vendor), path, buffer, size);
}

int devBase::setLoaclPlayZoomRect(unsigned vendor, void* session, const zt_rect* rect)
{
    return isLocalSessionExist(session) ? qt_adjust_render_frame_rect(mapped(vendor), session, rect) : -1;
}

int devBase::setLocalPlaySound(unsigned vendor, void* session, bool on)
{
    if (!isLocalSessionExist(session))
        return -1;
    return on ? qt_open_sound(mapped(vendor), session) : qt_close_sound(mapped(vendor), session);
}

int devBase::setLocalPlayMode(unsigned vendor, void* session, const char* json)
{
    return isLocalSessionExist(session) ? qt_set_play_mode(mapped(vendor), session, json) : -1;
}

int devBase::getLocalPlayCapture(unsigned vendor, void* session, const char* json)
{
    return isLocalSessionExist(session) ? qt_capture_picture(mapped(vendor), session, json) : -1;
}

int devBase::drawLoaclPlayZoomRect(unsigned vendor, void* session, zt_color color, const zt_rect* rects, int count)
{
    qt_set_color(mapped(vendor), session, &color);
    return qt_draw_rect(mapped(vendor), session, rects, count);
}

int devBase::setLocalmouseCtrFisheye(unsigned vendor, void* session, const char* json)
{
    return isLocalSessionExist(session) ? qt_fisheye_mouse_control(mapped(vendor), session, json) : -1;
}

int devBase::setLocalFisheyeMode(unsigned vendor, void* session, ztFISHEYE_COMB_TYPE_E mode)
{
    return isLocalSessionExist(session) ? qt_set_fishsye_mode(mapped(vendor), session, mode) : -1;
}

int devBase::getLocalCurTime(unsigned vendor, void* session, char* buffer, int size)
{
    // The dispatch itself reads vendor 3 through the maker's backend.
    return isLocalSessionExist(session) ? qt_get_current_time(VendorType(vendor), session, buffer, size) : -1;
}
