// The live page and the selected channel's device: the PTZ panels that
// serve the channel, the routing of the device's HTTP replies, the light,
// siren and red-blue light controls, the device's lens-mode and light-page
// replies.
#include "ztpreview.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewptz.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "ptzcontrolwidget.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztvideoscreen.h"
#include "ztvolumewidget.h"
#include "ztdebuglog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

// These numbers tag the HTTP requests. A reply carries the number of its request and recHttpResp
// routes by it, so two requests with different handlers must not share one. kLightSetIndex has no
// handler there, which means replies to a set are ignored.
constexpr int kRangeIndex = 71;
constexpr int kLightGetIndex = 98;
constexpr int kLightSetIndex = 99;
constexpr int kLensRefreshIndex = 100;
constexpr int kLensStepStopIndex = 102;
constexpr int kLensFocusPollIndex = 103;
constexpr int kLensOtherPollIndex = 104;
// Page numbers of the devices that are not reached over HTTP. customEvent compares them with the
// first value of an answer to tell the lens modes from the light page.
constexpr int kLensPage = 714;
constexpr int kLightPage = 715;

// Text that is not JSON, or whose root is not an object, gives an empty object, which the callers
// take as no data.
QJsonObject objectOf(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Both levels have to agree: the request must have ended with status 0 and the device must report
// success. A reply without a result field fails.
bool isOk(const QJsonObject& reply, int status)
{
    return status == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

} // namespace

// Asks the screen at the moment of the call, so it is null for an empty window, where
// m_pSelectedChannel still holds the previous channel.
ztChannelData* ZTPreview::selectedTileChannel() const
{
    PreviewVideoFrame* tile = m_pVideoScreen->curVideo();
    return tile ? tile->channel() : nullptr;
}

// --- PTZ panels --------------------------------------------------------------

void ZTPreview::configurePtz(PreviewVideo* video, ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    if (!d)
        return;
    ZTDevParamWrap* w = d->m_pParamWrap;
    const int n = int(channel->m_chNo);
    // Any value but 2 means the device is served over HTTP. Everything is enabled first, and which
    // of the two panels is shown is decided when the range reply reaches analyseRange.
    if (d->m_IsHttps != 2) {
        m_pPtzControl->setEnabled(true);
        m_pPtzControl->m_bPtzEnable = true;
        m_pPtzControl->setAFDisable(false);
        m_pPtzNewIPCControl->setAFDisable(false);
        m_pPtzNewIPCControl->setHttpConnect(true);
        // The unique connection matters when another channel of the same device is configured: a
        // second plain connection would handle each reply twice.
        connect(d, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, this, &ZTPreview::recHttpResp, Qt::UniqueConnection);
        if (w)
            connect(w, &ZTDevParamWrap::httpAlarmInfo, this, &ZTPreview::analysisHttpAlaram, Qt::UniqueConnection);
        // Remembered so that doCurVideoStatusChanged can disconnect this device when another video
        // is selected.
        m_pPtzDevice = d;
        if (httpObj* http = d->m_pHttp) {
            // The device expects its own name for the channel, not the number the page works with.
            const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                                   {QStringLiteral("data"),
                                    QJsonObject{{QStringLiteral("channel"), d->getBoardChName(n)}}}};
            http->postAPI(QStringLiteral("/API/PreviewChannel/PTZ/Range"), body, kRangeIndex, 20);
        }
        return;
    }
    m_pPtzControl->setModeHide(true);
    m_pPtzNewIPCControl->setmodeHide(true);
    m_pPtzNewIPCControl->setHttpConnect(false);
    m_pPtzControl->setUtcHide(false);
    // Without a parameter wrap this is false and the function leaves below, so the code after that
    // check can use w without testing it.
    const bool ptz = w && w->isSupportPTZCtrForCh(quint64(n));
    m_pPtzControl->setEnabled(ptz);
    m_pPtzControl->m_bPtzEnable = ptz;
    if (!ptz) {
        m_pPtzControl->setAFDisable(true);
        m_pPtzNewIPCControl->setAFDisable(true);
        return;
    }
    // One edition asks the channel's lens modes and picks the panel by the
    // device kind; the others by the device's PTZ protocol.
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const bool askModes = s && s->editionPtzModeRequest && video && video->channel();
    if (askModes)
        video->getPTZ(this);
    // Panel choice by example: where lens modes are asked, an IPC device gets m_pPtzNewIPCControl;
    // elsewhere a PTZ version of 0 gets m_pPtzControl and any other version m_pPtzNewIPCControl.
    const bool lensPanel = askModes ? w->isIPCDevice() : w->isNewOrOldPTZVersion() != 0;
    if (lensPanel) {
        m_pPtzControl->hide();
        m_pPtzNewIPCControl->show();
        m_pPtzNewIPCControl->setLoginRsp(w);
        m_pPtzNewIPCControl->doRefresh();
    } else {
        m_pPtzControl->show();
        // Where lens modes are asked, an IPC device has already gone to the other panel. The value
        // is therefore true just for an IPC device with PTZ version 0.
        m_pPtzControl->setIpcMinInterval(!askModes && w->isIPCDevice());
        // A channel without a stored book yields a default one, so the panel receives an empty
        // dwell map instead of the previous channel's.
        m_pPtzControl->SetAllCruise(m_presetBooks.value(channel->m_id).dwell);
        m_pPtzNewIPCControl->hide();
    }
}

void ZTPreview::analyseRange(QJsonObject reply, int status)
{
    if (!isOk(reply, status)) {
        m_pPtzNewIPCControl->httpError();
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // A missing object and an empty one are treated alike: the device offers no direction control,
    // so the panel without it is shown.
    if (data.value(QStringLiteral("ptz_direction_control")).toObject().isEmpty()) {
        m_pPtzControl->hide();
        m_pPtzNewIPCControl->show();
        m_pPtzNewIPCControl->analyPTZData(data);
        m_pPtzNewIPCControl->doRefresh();
        return;
    }
    m_pPtzControl->show();
    m_pPtzNewIPCControl->hide();
    m_pPtzControl->analyPTZData(data);
    // The reply is applied to the channel selected now. With none selected the interval falls back
    // to false and the dwell map to an empty one.
    DeviceIteminfo* d = m_pSelectedChannel ? m_pSelectedChannel->getDevice() : nullptr;
    m_pPtzControl->setIpcMinInterval(d && d->m_pParamWrap && d->m_pParamWrap->isIPCDevice());
    m_pPtzControl->SetAllCruise(m_pSelectedChannel ? m_presetBooks.value(m_pSelectedChannel->m_id).dwell : QMap<int, int>());
}

// Gives both panels the entry of the selected channel, so it does not matter which one is visible.
// Without a match they receive an empty object, which also replaces the data of an earlier
// channel.
void ZTPreview::onPTZJsonData(QJsonObject reply)
{
    const qint64 ch = m_pSelectedVideo && m_pSelectedVideo->channel() ? m_pSelectedVideo->channel()->m_chNo : 0;
    QJsonObject chosen;
    for (const QJsonValue& v : reply.value(QStringLiteral("Channel")).toArray()) {
        const QJsonObject o = v.toObject();
        // Going through QVariant accepts the number both as a JSON number and as a string such as
        // "3". If a channel is listed twice, the last entry wins.
        if (o.value(QStringLiteral("Channel")).toVariant().toLongLong() == ch)
            chosen = o;
    }
    m_pPtzControl->setCHPTZ(chosen);
    m_pPtzNewIPCControl->setCHPTZ(chosen);
    // The answer has arrived, so the query is ended, even if no entry matched.
    if (m_pSelectedVideo)
        m_pSelectedVideo->stopgetPTZ();
}

// Static entry point for the SDK. The user pointer must be the ZTPreview itself, because the cast
// below does not check it. No widget is touched here: the data leaves through the ParsePTZJsonData
// signal.
void ZTPreview::PTZQueryCallBack(const char* text, int length, void* user)
{
    if (!user || !text || length < 0)
        return;
    // The SDK's text need not end in a zero: a copy of its length.
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(QByteArray(text, length), &error).object();
    // Broken text, other message types and empty data are dropped without a signal.
    if (error.error != QJsonParseError::NoError)
        return;
    if (root.value(QStringLiteral("msgType")).toString() != QLatin1String("getAfocusInfo"))
        return;
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    qCDebug(ztDebugLog).noquote() << "lens modes:" << compact(data);
    if (!data.isEmpty())
        emit static_cast<ZTPreview*>(user)->ParsePTZJsonData(data);
}

void ZTPreview::RefreshRespone(QJsonObject reply, int status)
{
    if (!isOk(reply, status)) {
        m_pPtzNewIPCControl->httpError();
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // An empty answer is asked again after the poll interval: at once, a
    // device that keeps answering empty would be asked without end.
    if (data.isEmpty())
        QTimer::singleShot(previewPTZ::pollIntervalMs(), this,
                           [this] { delWithPtzStat(QStringLiteral("Ptz_Btn_Refresh")); });
    else
        m_pPtzNewIPCControl->analyPTZData(data);
}

void ZTPreview::AddMinusRespone(QJsonObject reply, int status)
{
    if (!isOk(reply, status)) {
        m_pPtzNewIPCControl->httpError();
        return;
    }
    // Empty data means the lens has not reported a result yet, so polling starts. The tag is one
    // that delWithPtzStat turns into kLensFocusPollIndex, and those replies go to
    // KeepFocusRespone.
    if (reply.value(QStringLiteral("data")).toObject().isEmpty())
        m_pPtzNewIPCControl->StartPost(QStringLiteral("Ptz_Cmd_AddMinus_Focus"));
}

void ZTPreview::KeepFocusRespone(QJsonObject reply, int status)
{
    if (!isOk(reply, status)) {
        m_pPtzNewIPCControl->httpError();
        return;
    }
    m_pPtzNewIPCControl->analyPTZData(reply.value(QStringLiteral("data")).toObject());
}

// Asks the selected channel's device how far a lens command has come. The tag chooses the request
// number and through it the method that receives the answer.
void ZTPreview::delWithPtzStat(QString tag)
{
    ztChannelData* c = selectedTileChannel();
    DeviceIteminfo* d = c ? c->getDevice() : nullptr;
    httpObj* http = d ? d->m_pHttp : nullptr;
    // A lens request still outstanding: the next tick tries again.
    if (!http || !http->ptzIdle)
        return;
    // Tested after the idle check, so the error box does not appear for a tick that would have
    // been skipped anyway.
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !rights->isPermissionChannelPTZCtrl(c)) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    // "Ptz_Btn_Refresh" gives 100 and ends in RefreshRespone. The focus tag gives 103 and any
    // other tag 104, and both of those end in KeepFocusRespone.
    const int index = tag == QLatin1String("Ptz_Btn_Refresh")          ? kLensRefreshIndex
                      : tag == QLatin1String("Ptz_Cmd_AddMinus_Focus") ? kLensFocusPollIndex
                                                                        : kLensOtherPollIndex;
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), QJsonArray()}};
    http->postAPI(QStringLiteral("/API/PreviewChannel/PTZ/Control/Progress"), body, index, 20);
}

// The signal belongs to the device, so numbers not listed here may arrive as well and are ignored.
void ZTPreview::recHttpResp(int index, QJsonObject reply, int status)
{
    switch (index) {
    case kRangeIndex: analyseRange(reply, status); break;
    case kLightGetIndex: analyseLightInfo(reply, status); break;
    case kLensRefreshIndex: RefreshRespone(reply, status); break;
    case kLensStepStopIndex: AddMinusRespone(reply, status); break;
    case kLensFocusPollIndex:
    case kLensOtherPollIndex: KeepFocusRespone(reply, status); break;
    default: break;
    }
}

// --- light state ---------------------------------------------------------------

QJsonObject ZTPreview::getCurChninfoObj(ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    // Besides building the request body this refreshes m_boardChName, which becomes empty when
    // there is no device.
    m_boardChName = d ? d->getBoardChName(int(channel->m_chNo)) : QString();
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), m_boardChName}}}};
}

void ZTPreview::getChnHttpInfo(ztChannelData* channel, int index)
{
    const QJsonObject body = getCurChninfoObj(channel);
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    if (d && d->m_pHttp)
        d->m_pHttp->postAPI(QStringLiteral("/API/PreviewChannel/Floodlight2AudioAlarm/Get"), body, index, 20);
}

// The body is the complete light record with the change already made in it, not just the changed
// field.
void ZTPreview::setChnHttpInfo(ztChannelData* channel, int index, QJsonObject body)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    if (d && d->m_pHttp)
        d->m_pHttp->postAPI(QStringLiteral("/API/PreviewChannel/Floodlight2AudioAlarm/Set"), body, index, 20);
}

// Asks for the light state on one of two routes. An HTTP device answers through recHttpResp in
// analyseLightInfo; for the others the answer reaches customEvent as a query event for kLightPage.
void ZTPreview::queryLightParam()
{
    ztChannelData* c = selectedTileChannel();
    DeviceIteminfo* d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    if (d->m_IsHttps != 2) {
        getChnHttpInfo(c, kLightGetIndex);
        return;
    }
    if (devBase* facade = d->facade()) {
        // The channel number travels in the "type" field and the page number in "message".
        const QJsonObject request{{QStringLiteral("data"), QString()}, {QStringLiteral("type"), int(c->m_chNo)},
                                  {QStringLiteral("message"), kLightPage}};
        facade->queryParam(compact(request), kLightPage, this);
    }
}

// A failed or empty reply leaves the record, the panels and the buttons as they were.
void ZTPreview::analyseLightInfo(QJsonObject reply, int status)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (!isOk(reply, status) || data.isEmpty())
        return;
    // The whole reply is kept, because later set requests send it back with single fields changed.
    m_lightRecord = reply;
    // A null level marks a light that can just be switched. The flag decides in
    // OnLightOrBuzzerBtnClick whether a click opens the level panel or toggles the light; the
    // siren works the same way.
    m_bLightValue = !data.value(QStringLiteral("floodlight_value")).isNull();
    m_bAlarmValue = !data.value(QStringLiteral("audioAlarm_value")).isNull();
    const QJsonObject lightRange = data.value(QStringLiteral("floodlight_value_range")).toObject();
    const QJsonObject alarmRange = data.value(QStringLiteral("audioAlarm_value_range")).toObject();
    m_LightWid->Reset(data.value(QStringLiteral("floodlight_switch")).toBool(),
                      data.value(QStringLiteral("floodlight_value")).toInt(),
                      lightRange.value(QStringLiteral("min")).toInt(), lightRange.value(QStringLiteral("max")).toInt());
    m_AudioAlarmWid->Reset(data.value(QStringLiteral("audioAlarm_switch")).toBool(),
                           data.value(QStringLiteral("audioAlarm_value")).toInt(),
                           alarmRange.value(QStringLiteral("min")).toInt(),
                           alarmRange.value(QStringLiteral("max")).toInt());
    // setChecked() emits no clicked signal, so showing the device's state does not count as a
    // user's click.
    m_pBtnLight->setChecked(data.value(QStringLiteral("floodlight_switch")).toBool());
    m_pBtnRBLight->setChecked(data.value(QStringLiteral("redBlueLight_switch")).toBool());
    m_pBtnBuzzer->setChecked(data.value(QStringLiteral("audioAlarm_switch")).toBool());
}

void ZTPreview::onBtnRBLightClicked()
{
    ztChannelData* c = selectedTileChannel();
    if (!c)
        return;
    QJsonObject data = m_lightRecord.value(QStringLiteral("data")).toObject();
    // A checkable button has already flipped when its click is handled, so isChecked() is the
    // state the user wants.
    data.insert(QStringLiteral("redBlueLight_switch"), m_pBtnRBLight->isChecked());
    m_lightRecord.insert(QStringLiteral("data"), data);
    setChnHttpInfo(c, kLightSetIndex, m_lightRecord);
}

// Handles a report the device sends by itself. The first alarm and the first channel inside it are
// read, and the report counts only if that channel is the selected one.
void ZTPreview::analysisHttpAlaram(QJsonObject report)
{
    if (report.value(QStringLiteral("result")).toString() != QLatin1String("success") || !m_pSelectedChannel)
        return;
    const QJsonArray alarms = report.value(QStringLiteral("data")).toObject().value(QStringLiteral("alarm_list")).toArray();
    const QJsonArray channels = alarms.first().toObject().value(QStringLiteral("channel_alarm")).toArray();
    if (channels.isEmpty())
        return;
    const QJsonObject entry = channels.first().toObject();
    // The whole trailing number names the channel (counted from 1): "CH12"
    // is channel 12, not channel 2.
    const QString name = entry.value(QStringLiteral("channel")).toString();
    int digits = 0;
    while (digits < name.size() && name.at(name.size() - 1 - digits).isDigit())
        ++digits;
    // A name without trailing digits, or with a number too large for qint64, leaves ok false and
    // the report is dropped. "CH12" gives 12 and matches a selected channel whose m_chNo is 11, as
    // m_chNo counts from 0.
    bool ok = false;
    const qint64 number = name.right(digits).toLongLong(&ok);
    if (!ok || number != m_pSelectedChannel->m_chNo + 1)
        return;
    const QJsonObject lights = entry.value(QStringLiteral("Floodlight_AudioAlarm")).toObject();
    if (lights.isEmpty())
        return;
    const bool siren = lights.value(QStringLiteral("audioAlarm_switch")).toBool();
    const bool flood = lights.value(QStringLiteral("floodlight_switch")).toBool();
    const bool redBlue = lights.value(QStringLiteral("redBlueLight_switch")).toBool();
    m_pBtnRBLight->setChecked(redBlue);
    m_LightWid->recvHttpAlarmInfo(flood, lights.value(QStringLiteral("floodlight_value")).toInt());
    m_AudioAlarmWid->recvHttpAlarmInfo(siren, lights.value(QStringLiteral("audioAlarm_value")).toInt());
    // The record has to take over the reported switches too. Set requests send the full record,
    // and stale switches in it would undo what the device has just reported.
    QJsonObject data = m_lightRecord.value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("audioAlarm_switch"), siren);
    data.insert(QStringLiteral("redBlueLight_switch"), redBlue);
    data.insert(QStringLiteral("floodlight_switch"), flood);
    m_lightRecord.insert(QStringLiteral("data"), data);
    m_pBtnLight->setChecked(flood);
    m_pBtnRBLight->setChecked(redBlue);
    m_pBtnBuzzer->setChecked(siren);
}

// --- light and siren buttons and panels -------------------------------------------

bool ZTPreview::confirmSiren()
{
    auto* box = new Widget_ConfirmBox(LoadStringFromID(501), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(312), this, true, 0);
    dialog.activateWindow();
    // Blocks until the dialog is closed. Any result other than the confirm button counts as a
    // refusal.
    return dialog.exec() == ResultType_Confirm;
}

// Stores the changed data before posting, so the record already holds the requested state and a
// following click builds on it without waiting for a reply.
void ZTPreview::postLightData(const QJsonObject& data)
{
    m_lightRecord.insert(QStringLiteral("data"), data);
    setChnHttpInfo(selectedTileChannel(), kLightSetIndex, m_lightRecord);
}

// One slot for two buttons: the sender is either the siren button or, in every other case, treated
// as the light button. Devices without HTTP have their page read first. HTTP devices open a level
// panel if they have a level and are switched directly if not.
void ZTPreview::OnLightOrBuzzerBtnClick()
{
    ztChannelData* c = selectedTileChannel();
    DeviceIteminfo* d = c ? c->getDevice() : nullptr;
    if (!d)
        return;
    const bool http = d->m_IsHttps != 2;
    QJsonObject data = m_lightRecord.value(QStringLiteral("data")).toObject();
    const bool light = data.value(QStringLiteral("floodlight_switch")).toBool();
    const bool siren = data.value(QStringLiteral("audioAlarm_switch")).toBool();
    if (sender() == m_pBtnBuzzer) {
        const bool on = m_pBtnBuzzer->isChecked();
        if (!http) {
            // Confirmation is asked for switching on; switching the siren off goes through at
            // once.
            if (on && !confirmSiren()) {
                m_pBtnBuzzer->setChecked(false);
                return;
            }
            queryLightParam();
            // Records that the user's click is waiting for the page just queried. customEvent
            // writes the buttons' states into that page and sends it back.
            m_bAlarmRequested = true;
            return;
        }
        if (m_bAlarmValue) {
            // With a level panel the click just opens or closes the panel. It has already flipped
            // the button, so the mark is put back to the recorded state.
            m_pBtnBuzzer->setChecked(siren);
            if (m_AudioAlarmWid->isHidden()) {
                // Closing the other two keeps one panel open at a time.
                m_AudioAlarmWid->show();
                m_LightWid->hide();
                m_volWid->hide();
            } else {
                m_AudioAlarmWid->hide();
            }
            return;
        }
        // The record is emptied when another channel is selected. Until it is filled again there
        // is no body to send, and the click has no effect on the device.
        if (m_lightRecord.isEmpty())
            return;
        if (on && !confirmSiren()) {
            m_pBtnBuzzer->setChecked(false);
            return;
        }
        // Toggles the recorded state, not the button's: a recorded false is sent as true.
        data.insert(QStringLiteral("audioAlarm_switch"), !siren);
        data.insert(QStringLiteral("operation_type"), QStringLiteral("AudioAlarm"));
        postLightData(data);
        return;
    }
    if (!http) {
        queryLightParam();
        m_bLightRequested = true;
        return;
    }
    // Same pattern as for the siren, but the light needs no confirmation.
    if (m_bLightValue) {
        m_pBtnLight->setChecked(light);
        if (m_LightWid->isHidden()) {
            m_LightWid->show();
            m_AudioAlarmWid->hide();
            m_volWid->hide();
        } else {
            m_LightWid->hide();
        }
        return;
    }
    if (m_lightRecord.isEmpty())
        return;
    data.insert(QStringLiteral("floodlight_switch"), !light);
    data.insert(QStringLiteral("operation_type"), QStringLiteral("Floodlight"));
    postLightData(data);
}

// Without a record there is nothing to put the level into, so a change made before the first reply
// is ignored.
void ZTPreview::setLightValueResp(int value)
{
    if (m_lightRecord.isEmpty())
        return;
    QJsonObject data = m_lightRecord.value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("floodlight_value"), value);
    data.insert(QStringLiteral("operation_type"), QStringLiteral("Floodlight"));
    postLightData(data);
}

void ZTPreview::setLightResp(bool on)
{
    if (m_lightRecord.isEmpty())
        return;
    QJsonObject data = m_lightRecord.value(QStringLiteral("data")).toObject();
    // The panel passes the wanted state, so it is stored as given, where the button's click
    // toggles the recorded one.
    data.insert(QStringLiteral("floodlight_switch"), on);
    data.insert(QStringLiteral("operation_type"), QStringLiteral("Floodlight"));
    postLightData(data);
}

void ZTPreview::setAudioAlarmValueResp(int value)
{
    if (m_lightRecord.isEmpty())
        return;
    QJsonObject data = m_lightRecord.value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("audioAlarm_value"), value);
    data.insert(QStringLiteral("operation_type"), QStringLiteral("AudioAlarm"));
    postLightData(data);
}

void ZTPreview::setAudioAlarmResp(bool on)
{
    if (on && !confirmSiren()) {
        // After a refusal the panel's switch would still show on, so it is put back, and nothing
        // is posted.
        m_AudioAlarmWid->setBtnStatus(false);
        return;
    }
    if (m_lightRecord.isEmpty())
        return;
    QJsonObject data = m_lightRecord.value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("audioAlarm_switch"), on);
    data.insert(QStringLiteral("operation_type"), QStringLiteral("AudioAlarm"));
    postLightData(data);
}

// A report for a channel other than the selected one is ignored. The value 1 is on; any other
// value, and a missing field, is shown as off.
void ZTPreview::OnUpdateFloodLightBtnStaus(QJsonObject report)
{
    ztChannelData* c = selectedTileChannel();
    if (!c || quint64(c->m_chNo) != quint64(report.value(QStringLiteral("chn")).toVariant().toULongLong()))
        return;
    m_pBtnLight->setChecked(report.value(QStringLiteral("FloodLightMode")).toInt() == 1);
    m_pBtnBuzzer->setChecked(report.value(QStringLiteral("AudioAlarmSwitch")).toInt() == 1);
    m_pBtnRBLight->setChecked(report.value(QStringLiteral("RedBlueLightSwitch")).toInt() == 1);
}

void ZTPreview::setLightParam(QJsonObject page)
{
    ztChannelData* c = selectedTileChannel();
    DeviceIteminfo* d = c ? c->getDevice() : nullptr;
    devBase* facade = d ? d->facade() : nullptr;
    if (!facade)
        return;
    // The request names channel and page, while the second argument carries the full page with its
    // changed fields.
    const QJsonObject request{{QStringLiteral("type"), int(c->m_chNo)}, {QStringLiteral("message"), kLightPage}};
    facade->setParam(compact(request), compact(page), kLightPage, this);
}

// --- device events --------------------------------------------------------------

void ZTPreview::customEvent(QEvent* event)
{
    // Custom events of other kinds can arrive as well, and these are left to the base class.
    auto* e = dynamic_cast<QDevDataEvent*>(event);
    if (!e) {
        QFrame::customEvent(event);
        return;
    }
    const int type = int(event->type());
    if (type == DevEvent_TalkToDevice || type == DevEvent_TalkToChannel) {
        // A negative length would make QByteArray look for a terminating zero, so it is raised to
        // 0 and read as empty text.
        const QString status = objectOf(QByteArray(e->GetData(), qMax(0, e->GetLen())))
                                   .value(QStringLiteral("status"))
                                   .toString();
        qCDebug(ztDebugLog) << "device talk status:" << status;
        // For talk events the user pointer is the device. Busy and closed both end the talk; any
        // other status is just logged.
        auto* device = static_cast<DeviceIteminfo*>(e->GetUser());
        if (device && (status == QLatin1String("talk busy") || status == QLatin1String("talk close")))
            closeDevTalk(device);
        return;
    }
    if (type == DevEvent_QueryParam && e->GetFirst() == kLensPage) {
        const QJsonObject modes = objectOf(QByteArray(e->GetData(), qMax(0, e->GetLen())));
        if (!modes.isEmpty()) {
            // Both panels are updated, since either may be the one shown for this device. An empty
            // answer leaves them unchanged.
            m_pPtzControl->setCHPTZ(modes);
            m_pPtzNewIPCControl->setCHPTZ(modes);
        }
        return;
    }
    if (type == DevEvent_QueryParam && e->GetFirst() == kLightPage) {
        QJsonObject p = objectOf(QByteArray(e->GetData(), qMax(0, e->GetLen())));
        if (p.isEmpty()) {
            m_pBtnLight->setChecked(false);
            m_pBtnBuzzer->setChecked(false);
            m_pBtnRBLight->setChecked(false);
            return;
        }
        // A click is waiting: the page that was just read keeps its other fields, takes over the
        // buttons' states and is sent back. The buttons are not set from it, because they already
        // show what the user asked for.
        if (lightApplyPending()) {
            p.insert(QStringLiteral("FloodLightMode"), m_pBtnLight->isChecked() ? 1 : 0);
            p.insert(QStringLiteral("AudioAlarmSwitch"), m_pBtnBuzzer->isChecked() ? 1 : 0);
            // The order decides the result. With light and siren both checked, 2 is written first
            // and then replaced by 1. With none of the three buttons checked, the field stays as
            // the device sent it.
            if (m_pBtnLight->isChecked() || m_pBtnRBLight->isChecked())
                p.insert(QStringLiteral("OperBtn"), 2);
            if (m_pBtnBuzzer->isChecked())
                p.insert(QStringLiteral("OperBtn"), 1);
            p.insert(QStringLiteral("RedBlueLightSwitch"), m_pBtnRBLight->isChecked() ? 1 : 0);
            setLightParam(p);
            return;
        }
        // No click is waiting, so the buttons simply take over the state the device reports.
        m_pBtnLight->setChecked(p.value(QStringLiteral("FloodLightMode")).toInt() == 1);
        m_pBtnBuzzer->setChecked(p.value(QStringLiteral("AudioAlarmSwitch")).toInt() == 1);
        m_pBtnRBLight->setChecked(p.value(QStringLiteral("RedBlueLightSwitch")).toInt() == 1);
        return;
    }
    // A non-zero second value means the set did not succeed, so the marks the user made are taken
    // back. With zero the buttons stay as they are.
    if (type == DevEvent_SetParam && e->GetFirst() == kLightPage && e->GetSecond() != 0) {
        m_pBtnLight->setChecked(false);
        m_pBtnBuzzer->setChecked(false);
    }
}
