// The live page's PTZ commands: the two panels' signals become device
// requests for the selected window's channel, through the facade (devices
// without the HTTP API; the call runs off the GUI thread) or the device's
// HTTP API; the client-side preset bookkeeping; the lens-mode set answer.
#include "ztpreview.h"
#include "ztdevicejob.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewptz.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "ptzcontrolwidget.h"
#include "ptzrequestqueue.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdebuglog.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztlog.h"
#include "ztvideoscreen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

constexpr int kPtzIndex = 72;
constexpr int kLensRefreshIndex = 100;
constexpr int kLensStepStartIndex = 101;
constexpr int kLensStepStopIndex = 102;
constexpr int kLensFocusPollIndex = 103;
constexpr int kLensOtherIndex = 104;
constexpr int kNoRightText = 183;
constexpr int kPresetLimitText = 7650;
const QString kControlPath = QStringLiteral("/API/PreviewChannel/PTZ/Control");

QByteArray compact(const QJsonObject& o)
{
    // QJsonObject keeps its members in ascending key order.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject versioned(const QJsonObject& data)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

void addFixedLens(QJsonObject& data)
{
    data.insert(QStringLiteral("zoom_step"), 1);
    data.insert(QStringLiteral("zoom_slider"), 50);
    data.insert(QStringLiteral("focus_step"), 1);
    data.insert(QStringLiteral("focus_slider"), 50);
}

} // namespace

QString ZTPreview::ptzOperationText(int code)
{
    static const char* const kOps[23] = {"restore",    "up",        "up right",   "right",      "down right",
                                         "auto scan",  "down",      "down left",  "left",       "up left",
                                         "zoom in",    "zoom out",  "focus near", "focus far",  "iris open",
                                         "iris close", "",          "",           "",           "auto focus",
                                         "refresh",    "zoom position", "focus position"};
    return code >= 0 && code <= 22 ? QString::fromLatin1(kOps[code]) : QString();
}

QString ZTPreview::utcCommandText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Coax_Cmd_Up");
    case 3: return QStringLiteral("Coax_Cmd_Right");
    case 5: return QStringLiteral("Coax_Cmd_Menu");
    case 6: return QStringLiteral("Coax_Cmd_Down");
    case 8: return QStringLiteral("Coax_Cmd_Left");
    default: return QString();
    }
}

ztChannelData* ZTPreview::ptzChannel(bool checkRight)
{
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    ztChannelData* channel = tile ? tile->channel() : nullptr;
    if (!channel)
        return nullptr;
    if (checkRight) {
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        if (!rights || !rights->isPermissionChannelPTZCtrl(channel)) {
            Msg().error(LoadStringFromID(kNoRightText));
            return nullptr;
        }
    }
    return channel->getDevice() ? channel : nullptr;
}

void ZTPreview::postPtzFacade(DeviceIteminfo* device, ztChannelData* channel, const QJsonObject& request,
                              bool start, bool reportRefusal)
{
    devBase* facade = device->facade();
    if (!facade)
        return;
    if (!m_pPtzQueue)
        m_pPtzQueue = new PtzRequestQueue;
    const QByteArray text = compact(request);
    QPointer<ztChannelData> ch(channel);
    // Stops of one move still waiting their turn go out once: the calls run
    // one at a time, and a pile of stops would hold back every later command.
    std::string action;
    const bool stop = request.value(QStringLiteral("flag")).toString() == QLatin1String("stop");
    if (request.value(QStringLiteral("ptz type")).toString() == QLatin1String("normal"))
        action = QStringLiteral("%1|%2|%3")
                      .arg(quintptr(facade), 0, 16)
                      .arg(request.value(QStringLiteral("channel")).toVariant().toLongLong())
                      .arg(request.value(QStringLiteral("operation")).toString())
                      .toStdString();
    // The device may be logged out, edited or deleted before the command
    // runs: it then ends with DeviceTicket::kGone.
    const DeviceTicket ticket(facade);
    m_pPtzQueue->post(ticket, [text](devBase* f) { return f->ptzOperator(text.constData()); }, this,
                      [ch, start, reportRefusal](int result) {
                          if (result == -18 && reportRefusal)
                              Msg().error(LoadStringFromID(kNoRightText));
                          else if (result == 0 && start && reportRefusal && ch)
                              if (ZTLog* log = ZTLog::instance())
                                  log->PtzCtr(ch);
                      },
                      action, stop);
}

int ZTPreview::ptzPendingCalls() const
{
    return m_pPtzQueue ? m_pPtzQueue->pending() : 0;
}

void ZTPreview::ptzNormalRes(int code, bool start, int speed, QString command)
{
    qCDebug(ztDebugLog) << "ptz normal code:" << code << "start:" << start << "speed:" << speed;
    ztChannelData* channel = ptzChannel(true);
    if (!channel)
        return;
    DeviceIteminfo* d = channel->getDevice();
    const int n = int(channel->m_chNo);
    if (d->m_IsHttps == 2) {
        const QJsonObject request{{QStringLiteral("ptz type"), QStringLiteral("normal")},
                                  {QStringLiteral("channel"), qint64(quint32(n))},
                                  {QStringLiteral("operation"), ptzOperationText(code)},
                                  {QStringLiteral("flag"), start ? QStringLiteral("start") : QStringLiteral("stop")},
                                  {QStringLiteral("speed"), speed}};
        postPtzFacade(d, channel, request, start, true);
        return;
    }
    httpObj* http = d->m_pHttp;
    if (!http)
        return;
    int zoomStep = 1, zoomSlider = 50, focusStep = 1, focusSlider = 50;
    m_pPtzNewIPCControl->getCurZoFo(zoomStep, zoomSlider, focusStep, focusSlider);
    QJsonObject data{{QStringLiteral("zoom_step"), zoomStep},
                     {QStringLiteral("zoom_slider"), zoomSlider},
                     {QStringLiteral("focus_step"), focusStep},
                     {QStringLiteral("focus_slider"), focusSlider},
                     {QStringLiteral("speed"), speed},
                     {QStringLiteral("channel"), d->getBoardChName(n)},
                     {QStringLiteral("cmd"), command}};
    const QString state = start ? QStringLiteral("Start") : QStringLiteral("Stop");
    if (command != QLatin1String("Ptz_Btn_Refresh"))
        data.insert(QStringLiteral("state"), state);
    QString path = kControlPath;
    QJsonObject body = versioned(data);
    int index = kPtzIndex;
    if (m_pPtzControl->isHidden()) {
        if (command == QLatin1String("Ptz_Btn_Refresh")) {
            path = QStringLiteral("/API/PreviewChannel/PTZ/Get");
            body = versioned(QJsonObject{{QStringLiteral("channel"), d->getBoardChName(n)}});
            index = kLensRefreshIndex;
        } else if (command == QLatin1String("Ptz_Cmd_ZoomAdd") || command == QLatin1String("Ptz_Cmd_ZoomMinus") ||
                   command == QLatin1String("Ptz_Cmd_FocusAdd") || command == QLatin1String("Ptz_Cmd_FocusMinus")) {
            index = start ? kLensStepStartIndex : kLensStepStopIndex;
        } else if (command == QLatin1String("Ptz_Btn_Default") || command == QLatin1String("Ptz_Btn_AutoFocus") ||
                   command == QLatin1String("Ptz_Zoom_Position") || command == QLatin1String("Ptz_Focus_Position")) {
            index = kLensOtherIndex;
        } else {
            return;
        }
    }
    if (!http->ptzIdle) {
        // While a lens request is outstanding other commands wait their
        // turn, but a stop is never lost: it goes once the request ended,
        // or the camera would keep moving.
        if (!start)
            holdPtzStop(http, path, body, index);
        return;
    }
    http->postAPI(path, body, index, 20);
    qCDebug(ztDebugLog).noquote() << "ptz http:" << path << state;
}

void ZTPreview::holdPtzStop(httpObj* http, const QString& path, const QJsonObject& body, int index)
{
    // A later stop of the same action replaces the one held; stops of other
    // actions (zoom and focus, two channels) are each kept.
    const QJsonObject data = body.value(QStringLiteral("data")).toObject();
    const QString key = QString::number(quintptr(http), 16) + QLatin1Char('|') +
                        data.value(QStringLiteral("channel")).toString() + QLatin1Char('|') +
                        data.value(QStringLiteral("cmd")).toString();
    m_heldStops.insert(key, HeldStop{QPointer<httpObj>(http), path, body, index});
    if (m_heldStopConnections.contains(http))
        return;
    // Direct: the stops go as the lens request's answer arrives, before
    // anyone posts the next lens request.
    m_heldStopConnections.insert(http, connect(http, &httpObj::HttpResp, this, [this, http](int answered, QJsonObject, int) {
        if (answered != kLensRefreshIndex && answered != kLensFocusPollIndex && answered != kLensOtherIndex)
            return;
        disconnect(m_heldStopConnections.take(http));
        QList<HeldStop> ready;
        for (auto it = m_heldStops.begin(); it != m_heldStops.end();) {
            if (it.value().http == http || !it.value().http) {
                if (it.value().http)
                    ready << it.value();
                it = m_heldStops.erase(it);
            } else {
                ++it;
            }
        }
        for (const HeldStop& held : ready)
            held.http->postAPI(held.path, held.body, held.index, 20);
    }));
}

void ZTPreview::ptzPresetRes(int row, int operation, int dwell, int speed)
{
    ztChannelData* channel = ptzChannel(true);
    if (!channel)
        return;
    DeviceIteminfo* d = channel->getDevice();
    QString op, cmd;
    switch (operation) {
    case 16: op = QStringLiteral("set"); cmd = QStringLiteral("Ptz_Cmd_AddPreset"); break;
    case 17: op = QStringLiteral("clear"); cmd = QStringLiteral("Ptz_Cmd_ClearPreset"); break;
    case 18: op = QStringLiteral("call"); cmd = QStringLiteral("Ptz_Cmd_CallPreset"); break;
    default: return;
    }
    const int key = row + 1;
    PresetBook& book = m_presetBooks[channel->m_id];
    if (operation == 18) {
        dwell = 0;
    } else {
        if (operation == 16 && d->isIPCDevice() && book.count >= 32) {
            Msg().error(LoadStringFromID(kPresetLimitText));
            return;
        }
        if (operation == 17 && book.dwell.contains(key)) {
            --book.count;
            book.list.removeOne(key);
            book.dwell.remove(key);
        } else if (operation == 16 && !book.dwell.contains(key)) {
            ++book.count;
            book.list.append(key);
            book.dwell.insert(key, dwell);
        }
    }
    const int n = int(channel->m_chNo);
    if (d->m_IsHttps == 2) {
        const QJsonObject request{{QStringLiteral("ptz type"), QStringLiteral("preset")},
                                  {QStringLiteral("channel"), qint64(quint32(n))},
                                  {QStringLiteral("operation"), op},
                                  {QStringLiteral("index"), row},
                                  {QStringLiteral("time"), dwell}};
        postPtzFacade(d, channel, request, false, false);
    } else if (httpObj* http = d->m_pHttp) {
        QJsonObject data{{QStringLiteral("channel"), d->getBoardChName(n)},
                         {QStringLiteral("cmd"), cmd},
                         {QStringLiteral("speed"), speed},
                         {QStringLiteral("preset_point_index"), key},
                         {QStringLiteral("preset_point_time"), dwell}};
        addFixedLens(data);
        http->postAPI(kControlPath, versioned(data), kPtzIndex, 20);
    }
    if (operation == 17)
        m_pPtzControl->presetDeleteSuccess(row);
    else if (operation == 16)
        m_pPtzControl->presetEditSuccess(row);
    else if (ZTLog* log = ZTLog::instance())
        log->PtzCtr(channel);
}

void ZTPreview::ptzCruiseRes(int dwell, bool start, int speed)
{
    ztChannelData* channel = ptzChannel(true);
    if (!channel)
        return;
    DeviceIteminfo* d = channel->getDevice();
    m_pPtzControl->startCruise(start);
    const int n = int(channel->m_chNo);
    if (d->m_IsHttps == 2) {
        const bool ipc = d->isIPCDevice();
        QJsonObject request{{QStringLiteral("ptz type"), ipc ? QStringLiteral("ptzcruise") : QStringLiteral("cruise")},
                            {QStringLiteral("flag"), start ? QStringLiteral("start") : QStringLiteral("stop")},
                            {QStringLiteral("channel"), qint64(quint32(n))},
                            {QStringLiteral("line speed"), speed},
                            {QStringLiteral("time"), dwell},
                            {QStringLiteral("no"), 1}};
        if (ipc) {
            const PresetBook book = m_presetBooks.value(channel->m_id);
            QJsonArray points;
            for (int p : book.list)
                points.append(p);
            request.insert(QStringLiteral("Ppsarray"), points);
            request.insert(QStringLiteral("PpCount"), book.count);
        }
        postPtzFacade(d, channel, request, start, true);
        return;
    }
    if (httpObj* http = d->m_pHttp) {
        QJsonObject data{{QStringLiteral("channel"), d->getBoardChName(n)},
                         {QStringLiteral("cmd"), QStringLiteral("Ptz_Cmd_Cruise")},
                         {QStringLiteral("speed"), speed},
                         {QStringLiteral("state"), start ? QStringLiteral("Start") : QStringLiteral("Stop")}};
        addFixedLens(data);
        http->postAPI(kControlPath, versioned(data), kPtzIndex, 20);
    }
}

void ZTPreview::ptzUtcProtocol(int code, QString protocol)
{
    // The coaxial menu is a PTZ command like the others: it needs the right.
    ztChannelData* channel = ptzChannel(true);
    if (!channel)
        return;
    const QString text = utcCommandText(code);
    if (text.isEmpty())
        return;
    DeviceIteminfo* d = channel->getDevice();
    // Only the HTTP API carries the coaxial menu; without a client nothing goes.
    httpObj* http = d->m_pHttp;
    if (!http)
        return;
    const QJsonObject data{{QStringLiteral("channel"), d->getBoardChName(int(channel->m_chNo))},
                           {QStringLiteral("utc_cmd"), text},
                           {QStringLiteral("utc_protocol"), protocol}};
    http->postAPI(kControlPath, versioned(data), kPtzIndex, 20);
}

void ZTPreview::PTZSetCallBack(bool, const char* text, int length, void* user)
{
    if (!user || !text || length < 0)
        return;
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(QByteArray(text, length), &error).object();
    if (error.error != QJsonParseError::NoError)
        return;
    if (root.value(QStringLiteral("msgType")).toString() != QLatin1String("setAfocusInfo"))
        return;
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    qCDebug(ztDebugLog).noquote() << "lens modes set:" << QString::fromUtf8(compact(data));
    if (!data.isEmpty())
        emit static_cast<ZTPreview*>(user)->sendPTZJSonDataRes(data.value(QStringLiteral("result")).toString() ==
                                                               QLatin1String("success"));
}

void ZTPreview::setPTZconSlot(QString data)
{
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    if (tile && tile->video())
        tile->video()->sendPTZ(data);
}

void ZTPreview::setPTZJsonSlot(int focusMode, int powerMode, int tdnaf)
{
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    if (tile && tile->video())
        tile->video()->setPTZ(this, focusMode, powerMode, tdnaf);
}
