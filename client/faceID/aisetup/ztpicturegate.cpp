#include "ztpicturegate.h"
#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"

#include "ZTPlay.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

qint64 ZtPictureGate::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ZtPictureGate::restart()
{
    m_last.store(nowMs());
}

bool ZtPictureGate::take()
{
    const qint64 now = nowMs();
    qint64 last = m_last.load();
    return now - last > m_gap && m_last.compare_exchange_strong(last, now);
}

void ZtPictureGate::pass(const PICTURE_RENDER_INFO* info, void* user)
{
    if (!info || !user || !take())
        return;
    auto* context = static_cast<_Session_Context_*>(user);
    // Under the session map's lock: a stopped stream is no longer listed,
    // so once stopPreview has returned nothing more is posted for it.
    std::lock_guard<std::mutex> lock(devBase::m_mutex);
    if (devBase::m_previews.find(context) == devBase::m_previews.end() || !context->receiver)
        return;
    if (!info->data || info->length <= 0)
        return;
    QCoreApplication::postEvent(context->receiver,
                                new QPicDataEvent(DevEvent_RenderPicture, reinterpret_cast<char*>(info->data),
                                                  info->length, quint64(info->time), context));
}

void* ZtPictureGate::open(DeviceIteminfo* device, int channel, QObject* receiver, Callback callback, void*& facadeOut)
{
    facadeOut = nullptr;
    devBase* facade = device ? device->facade() : nullptr;
    if (!facade)
        return nullptr;
    int total = 0, analog = 0;
    facade->getchNums(total, analog);
    if (channel < 0 || channel >= total)
        return nullptr;
    ZTDevParamWrap* caps = device->m_pParamWrap;
    const bool sub = !caps || caps->isSupportSubStream(quint64(channel));
    const QByteArray json = QJsonDocument(QJsonObject{{"channel", channel},
                                                      {"stream type", sub ? "sub stream" : "main stream"},
                                                      {"auto connect", true}})
                                .toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = receiver;
    params.user = receiver;
    params.json = json.constData();
    params.view = nullptr;
    params.picture_callback = callback;
    restart();
    void* handle = facade->startPreview(params);
    facadeOut = handle ? facade : nullptr;
    return handle;
}

void ZtPictureGate::close(DeviceIteminfo* device, void*& handle, void*& facade)
{
    if (!handle)
        return;
    devBase* current = device ? device->facade() : nullptr;
    if (current && current == facade)
        current->stopPreview(handle);
    handle = nullptr;
    facade = nullptr;
    qCDebug(ztDebugLog) << "close video";
}
