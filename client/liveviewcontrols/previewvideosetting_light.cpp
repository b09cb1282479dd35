// The light tab: flood light, siren and red-blue light, over the HTTP API,
// parameter page 715 or, for ONVIF cameras, the device object's light
// requests (answered on a network SDK thread).
#include "previewvideosetting.h"
#include "ztjsonnumber.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "qt_vendor_type.h"
#include "ztappsettings.h"
#include "ztdevbase.h"
#include "ztxpcombobox.h"

#include <QDebug>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QTimer>
#include <QSignalBlocker>
#include <QSlider>

int PreviewVideoSetting::levelOfIndex(int index)
{
    switch (index) {
    case 0: return 40;
    case 1: return 70;
    case 2: return 90;
    default: return 10;
    }
}

int PreviewVideoSetting::indexOfLevel(int value)
{
    if (value > 100 || value < 34)
        return 0;
    return value <= 66 ? 1 : 2;
}

void PreviewVideoSetting::getLightInfo()
{
    if (!m_pDevice)
        return;
    if (vendor() == VendorType_ONVIF) {
        m_pDevice->queryOnvifLightConfig(&PreviewVideoSetting::OnvifLightQueryCallBack, this);
    } else if (vendor() == VendorType_ZT) {
        if (connectionType() != 2)
            getHttpInfo(88);
        else if (m_pDevBase)
            m_pDevBase->queryParam(
                QStringLiteral("{\"data\":\"\",\"type\":%1,\"message\":715}").arg(channelNumber()), 715, this);
    }
}

void PreviewVideoSetting::lightReply(int, int result, const QString& text)
{
    const QJsonObject o = result == 0 ? QJsonDocument::fromJson(text.toUtf8()).object() : QJsonObject();
    if (o.isEmpty()) {
        m_bLightLoaded = true;
        m_bLoadOk = false;
        return;
    }
    auto v = [&o](const char* key) { return quint32(jsonWhole(o.value(QLatin1String(key)))); };
    Light& l = LightValues;
    l.chn = v("chn");
    l.operBtn = quint8(v("OperBtn"));
    l.flashLight = quint8(v("FlashLight"));
    l.floodLightMode = quint8(v("FloodLightMode"));
    l.floodLightValue = quint8(v("FloodLightValue"));
    l.lineOutVolume = quint8(v("LineOutVolume"));
    l.intCrossSwitch = v("IntCrossSwitch");
    l.audioAlarmSwitch = quint8(v("AudioAlarmSwitch"));
    l.previewAudioEnable = quint8(v("PreviewAudioEnable"));
    l.sirenTime = quint8(v("SirenTime"));
    l.sirenValue = quint8(v("SirenValue"));
    l.sirenSwitch = quint8(v("SirenSwitch"));
    l.strobeFrequency = quint8(v("StrobeFrequency"));
    l.redBlueLightSwitch = quint8(v("RedBlueLightSwitch"));
    initLightInfo();
    m_bLightLoaded = true;
    groupBox_light->setEnabled(true);
}

void PreviewVideoSetting::initLightInfo()
{
    QSignalBlocker b0(m_pLightControl), b1(combox_RbLight), b2(m_pSetLightValue), b3(combox_Lightlevel),
        b4(combox_StrobeFrequency), b5(combox_lightMode), b6(m_pSirenControl), b7(m_pSetSirenValue);
    const Light& l = LightValues;
    m_pLightControl->setCurrentIndex(l.floodLightMode);
    combox_RbLight->setCurrentIndex(l.redBlueLightSwitch);
    if (m_bIsIpc) {
        m_pSetLightValue->setValue(l.floodLightValue);
        m_pLabLightValue->setText(QString::number(l.floodLightValue));
    } else {
        combox_Lightlevel->setCurrentIndex(indexOfLevel(l.floodLightValue));
    }
    combox_StrobeFrequency->setCurrentIndex(l.strobeFrequency);
    combox_lightMode->setCurrentIndex(l.flashLight);
    m_pSirenControl->setCurrentIndex(l.audioAlarmSwitch);
    m_pSetSirenValue->setValue(l.lineOutVolume);
    m_pLabSirenValue->setText(QString::number(l.lineOutVolume));
}

void PreviewVideoSetting::lightHttp(int index, const QJsonObject& reply)
{
    if (index == 89) {
        setMessage(LoadStringFromID(reply.value(QStringLiteral("result")).toString() == QLatin1String("success") ? 18 : 17));
        logCameraParameter();
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.isEmpty()) {
        partFailed(m_bLightLoaded);
        return;
    }
    m_jsonLight = data;
    {
        QSignalBlocker b0(m_pLightControl), b1(combox_RbLight), b2(m_pSetLightValue), b4(combox_StrobeFrequency),
            b5(combox_lightMode), b6(m_pSirenControl), b7(m_pSetSirenValue);
        m_pLightControl->setCurrentIndex(data.value(QStringLiteral("floodlight_switch")).toBool() ? 1 : 0);
        const int level = data.value(QStringLiteral("floodlight_value")).toInt();
        m_pSetLightValue->setValue(level);
        m_pLabLightValue->setText(QString::number(level));
        combox_lightMode->setCurrentIndex(data.value(QStringLiteral("floodlight_mode")).toInt());
        combox_StrobeFrequency->setCurrentIndex(data.value(QStringLiteral("floodlight_strobe_frequency")).toInt());
        m_pSirenControl->setCurrentIndex(data.value(QStringLiteral("audioAlarm_switch")).toBool() ? 1 : 0);
        const int siren = data.value(QStringLiteral("audioAlarm_value")).toInt();
        m_pSetSirenValue->setValue(siren);
        m_pLabSirenValue->setText(QString::number(siren));
        groupBox_light->setEnabled(true);
        combox_RbLight->setCurrentIndex(data.value(QStringLiteral("redBlueLight_switch")).toBool() ? 1 : 0);
    }
    m_bLightLoaded = true;
    loadingCompleteCheck();
}

// --- ONVIF ---------------------------------------------------------------------

namespace {

QJsonObject parsed(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text ? text : "")).object();
}

} // namespace

void PreviewVideoSetting::OnvifLightQueryCallBack(const char* text, void* user)
{
    if (!user)
        return;
    qCDebug(ztDebugLog) << "OnvifLightQueryCallBack" << (text ? text : "");
    const QJsonObject o = parsed(text);
    auto* dialog = static_cast<PreviewVideoSetting*>(user);
    std::lock_guard<std::mutex> lock(*MyMutex);
    if (SVec->contains(dialog))
        emit dialog->initOnvifLightParam(o);
}

void PreviewVideoSetting::OnvifLightControlCallBack(const char* text, void* user)
{
    if (!user)
        return;
    qCDebug(ztDebugLog) << "OnvifLightControlCallBack" << (text ? text : "");
    const QJsonObject o = parsed(text);
    auto* dialog = static_cast<PreviewVideoSetting*>(user);
    std::lock_guard<std::mutex> lock(*MyMutex);
    if (SVec->contains(dialog))
        emit dialog->resControlOnvifLightParam(o);
}

void PreviewVideoSetting::recvInitOnvifLightParam(QJsonObject reply)
{
    if (m_pDevice)
        m_pDevice->releaseHttpClient();
    const QJsonDocument body =
        QJsonDocument::fromJson(reply.value(QStringLiteral("http_body")).toString().toUtf8());
    const QJsonArray channels = body.object().value(QStringLiteral("channel_info")).toArray();
    if (!body.isObject() || channels.isEmpty() || !channels.first().isObject()) {
        partFailed(m_bLightLoaded);
        return;
    }
    m_jsonOnvifLight = channels.first().toObject();
    initOnvifLightInfo();
    groupBox_light->setEnabled(true);
    m_bLightLoaded = true;
    loadingCompleteCheck();
}

void PreviewVideoSetting::initOnvifLightInfo()
{
    QSignalBlocker b0(m_pLightControl), b1(combox_RbLight), b2(m_pSetLightValue), b4(combox_StrobeFrequency),
        b5(combox_lightMode), b6(m_pSirenControl), b7(m_pSetSirenValue);
    const QJsonObject& o = m_jsonOnvifLight;
    m_pLightControl->setCurrentIndex(o.value(QStringLiteral("light_switch")).toBool() ? 1 : 0);
    combox_RbLight->setCurrentIndex(o.value(QStringLiteral("alarmlight_switch")).toBool() ? 1 : 0);
    if (m_bIsIpc) {
        const int level = o.value(QStringLiteral("flood_light_value")).toInt();
        m_pSetLightValue->setValue(level);
        m_pLabLightValue->setText(QString::number(level));
    }
    combox_StrobeFrequency->setCurrentIndex(o.value(QStringLiteral("strobe_frequency")).toInt());
    combox_lightMode->setCurrentIndex(o.value(QStringLiteral("flood_light_mode")).toInt());
    m_pSirenControl->setCurrentIndex(o.value(QStringLiteral("siren_alarm_switch")).toBool() ? 1 : 0);
    const int siren = o.value(QStringLiteral("siren_value")).toInt();
    m_pSetSirenValue->setValue(siren);
    m_pLabSirenValue->setText(QString::number(siren));
}

void PreviewVideoSetting::recvControlOnvifLightParam(QJsonObject reply)
{
    if (m_pDevice)
        m_pDevice->releaseHttpClient();
    setMessage(LoadStringFromID(reply.value(QStringLiteral("status")).toString() == QLatin1String("success") ? 18 : 17));
}

// --- changes -------------------------------------------------------------------

void PreviewVideoSetting::onLightSwitch()
{
    const int index = m_pLightControl->currentIndex();
    if (vendor() == VendorType_ONVIF) {
        m_jsonOnvifLight.insert(QStringLiteral("light_switch"), index != 0);
    } else {
        LightValues.floodLightMode = quint8(index);
        LightValues.operBtn = 2;
    }
    setLightInfo(true);
}

void PreviewVideoSetting::onLightLevel(int value)
{
    if (vendor() == VendorType_ONVIF) {
        m_jsonOnvifLight.insert(QStringLiteral("flood_light_value"), value);
    } else {
        QSignalBlocker b(m_pLightControl);
        m_pLightControl->setCurrentIndex(1);
        LightValues.floodLightMode = 1;
        LightValues.operBtn = 2;
        LightValues.floodLightValue = quint8(value);
    }
    m_pLabLightValue->setText(QString::number(value));
    setLightInfo(true);
}

void PreviewVideoSetting::onSirenSwitch()
{
    const int index = m_pSirenControl->currentIndex();
    if (vendor() == VendorType_ONVIF) {
        m_jsonOnvifLight.insert(QStringLiteral("siren_alarm_switch"), index != 0);
    } else {
        LightValues.audioAlarmSwitch = quint8(index);
        LightValues.operBtn = 1;
    }
    setLightInfo(false);
}

void PreviewVideoSetting::onSirenLevel(int value)
{
    if (vendor() == VendorType_ONVIF) {
        m_jsonOnvifLight.insert(QStringLiteral("siren_value"), value);
    } else {
        QSignalBlocker b(m_pSirenControl);
        m_pSirenControl->setCurrentIndex(value != 0 ? 1 : 0);
        LightValues.audioAlarmSwitch = value != 0 ? 1 : 0;
        LightValues.operBtn = 1;
        LightValues.sirenSwitch = 1;
        LightValues.lineOutVolume = quint8(value);
    }
    m_pLabSirenValue->setText(QString::number(value));
    setLightInfo(false);
}

void PreviewVideoSetting::onRedBlue(int index)
{
    if (vendor() == VendorType_ONVIF) {
        m_jsonOnvifLight.insert(QStringLiteral("alarmlight_switch"), index != 0);
    } else {
        LightValues.redBlueLightSwitch = quint8(index);
        LightValues.operBtn = 2;
    }
    setLightInfo(true);
}

void PreviewVideoSetting::SetLightComboxParams(int)
{
    if (vendor() == VendorType_ONVIF) {
        // Only one customer edition sets the ONVIF light mode and strobe
        // frequency here; the standard edition sends the object unchanged.
        const ZTAppSettings* s = ZTAppSettings::instance();
        if (s && s->editionOnvifLightModes) {
            if (sender() == combox_lightMode) {
                const int mode = combox_lightMode->currentIndex();
                // The strobe frequency means something in the strobe mode only.
                label_lightFrequency->setVisible(mode == 1);
                combox_StrobeFrequency->setVisible(mode == 1);
                m_jsonOnvifLight.insert(QStringLiteral("flood_light_mode"), mode);
            } else if (sender() == combox_StrobeFrequency) {
                m_jsonOnvifLight.insert(QStringLiteral("strobe_frequency"), combox_StrobeFrequency->currentIndex());
            }
        }
        setLightInfo(true);
        return;
    }
    LightValues.flashLight = quint8(combox_lightMode->currentIndex());
    LightValues.strobeFrequency = quint8(combox_StrobeFrequency->currentIndex());
    LightValues.floodLightValue = quint8(levelOfIndex(combox_Lightlevel->currentIndex()));
    setLightInfo(true);
}

void PreviewVideoSetting::setLightInfo(bool floodSide)
{
    if (!m_pDevice)
        return;
    if (vendor() == VendorType_ZT && connectionType() == 2) {
        const Light& l = LightValues;
        const QJsonObject o{{QStringLiteral("chn"), qint64(l.chn)},
                            {QStringLiteral("OperBtn"), l.operBtn},
                            {QStringLiteral("FlashLight"), l.flashLight},
                            {QStringLiteral("FloodLightMode"), l.floodLightMode},
                            {QStringLiteral("FloodLightValue"), l.floodLightValue},
                            {QStringLiteral("LineOutVolume"), l.lineOutVolume},
                            {QStringLiteral("IntCrossSwitch"), qint64(l.intCrossSwitch)},
                            {QStringLiteral("AudioAlarmSwitch"), l.audioAlarmSwitch},
                            {QStringLiteral("PreviewAudioEnable"), l.previewAudioEnable},
                            {QStringLiteral("SirenTime"), l.sirenTime},
                            {QStringLiteral("SirenValue"), l.sirenValue},
                            {QStringLiteral("SirenSwitch"), l.sirenSwitch},
                            {QStringLiteral("StrobeFrequency"), l.strobeFrequency},
                            {QStringLiteral("RedBlueLightSwitch"), l.redBlueLightSwitch}};
        m_strPendingLight = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        emit doneClose(false);
        return;
    }
    if (vendor() != VendorType_ONVIF && vendor() != VendorType_ZT)
        return;
    // A slider dragged across its range would send one set per value: the
    // changes of one period go out once, with the values they ended at.
    // The set names the side it changes: the other side's waiting change goes first.
    if (m_bLightPending && m_bLightFloodSide != floodSide)
        sendLightInfo();
    m_bLightPending = true;
    m_bLightFloodSide = floodSide;
    if (!m_pLightTimer->isActive())
        m_pLightTimer->start();
}

void PreviewVideoSetting::sendLightInfo()
{
    if (!m_bLightPending || !m_pDevice)
        return;
    m_bLightPending = false;
    if (vendor() == VendorType_ONVIF) {
        // The dialog going (the last change sent from its destructor) waits
        // for no answer: the callback gets no dialog to report to.
        const bool closing = m_bClosing;
        if (!closing)
            setMessage(LoadStringFromID(19));
        m_pDevice->setOnvifLightParam(m_jsonOnvifLight, &PreviewVideoSetting::OnvifLightControlCallBack,
                                      closing ? nullptr : this);
        return;
    }
    m_jsonLight.insert(QStringLiteral("floodlight_switch"), m_pLightControl->currentIndex() != 0);
    m_jsonLight.insert(QStringLiteral("floodlight_value"), m_pSetLightValue->value());
    m_jsonLight.insert(QStringLiteral("floodlight_mode"), combox_lightMode->currentIndex());
    m_jsonLight.insert(QStringLiteral("floodlight_strobe_frequency"), combox_StrobeFrequency->currentIndex());
    m_jsonLight.insert(QStringLiteral("audioAlarm_switch"), m_pSirenControl->currentIndex() != 0);
    m_jsonLight.insert(QStringLiteral("audioAlarm_value"), m_pSetSirenValue->value());
    m_jsonLight.insert(QStringLiteral("operation_type"),
                       m_bLightFloodSide ? QStringLiteral("Floodlight") : QStringLiteral("AudioAlarm"));
    m_jsonLight.insert(QStringLiteral("redBlueLight_switch"), combox_RbLight->currentIndex() == 1);
    getHttpInfo(89);
}
