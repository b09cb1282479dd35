// The colour tab: hue, brightness, contrast and saturation of the maker's
// devices, over the HTTP API's colour endpoints or parameter page 508.
#include "previewvideosetting.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "qt_vendor_type.h"
#include "ztdevbase.h"

#include <QGroupBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace {

QString pageRequest(int page, int channel, bool set)
{
    // Queries name the data first, sets the page first (both are plain JSON
    // to the device; the order is kept as the pages expect it).
    QJsonObject o{{QStringLiteral("data"), QString()}, {QStringLiteral("type"), channel},
                  {QStringLiteral("message"), page}};
    (void)set;
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

void PreviewVideoSetting::getRgbInfo()
{
    if (vendor() != VendorType_ZT)
        return;
    if (connectionType() != 2) {
        getHttpInfo(84);
        return;
    }
    m_bColorValid = false;
    ColorValues = Colour();
    if (m_pDevBase)
        m_pDevBase->queryParam(pageRequest(508, channelNumber(), false), 508, this);
}

void PreviewVideoSetting::colourReply(int, int, int result, const QString& text)
{
    const QJsonObject o = result == 0 ? QJsonDocument::fromJson(text.toUtf8()).object() : QJsonObject();
    if (o.isEmpty()) {
        m_bColorLoaded = true;
        m_bLoadOk = false;
    } else {
        auto byte = [&o](const char* key) { return quint8(o.value(QLatin1String(key)).toInt()); };
        ColorValues.chroma = byte("Chroma");
        ColorValues.brightness = byte("Brightness");
        ColorValues.contrast = byte("contrast");
        ColorValues.saturation = byte("saturation");
        ColorValues.sharpness = byte("Sharpness");
        ColorValues.colorMode = byte("ColorMode");
        ColorValues.gamma = byte("Gamma");
        ColorValues.displayRule = byte("DisplayRule");
        ColorValues.showDefault = byte("ShowDefault");
        m_bColorValid = true;
        initRgbValue();
        m_bColorLoaded = true;
        groupBox_rgb->setEnabled(true);
    }
    if (m_bDefaulting) {
        m_bDefaulting = false;
        m_pBtnDefault->setEnabled(true);
    }
}

void PreviewVideoSetting::initRgbValue()
{
    if (!m_pDevice)
        return;
    QSignalBlocker b0(mColorSlider), b1(mBrightnessSlider), b2(mContrastSlider), b3(mSaturationSlider);
    int max = -1;
    switch (m_pDevice->m_DevType) {
    case 0: max = 63; break;
    // A camera's range follows its colour mode; by the hue value itself any
    // hue above 100 would clamp all four rows to the top.
    case 1: max = ColorValues.colorMode == 1 ? 255 : ColorValues.colorMode == 0 ? 63 : 100; break;
    case 3: case 4: case 6: max = 255; break;
    default: break;
    }
    const int values[] = {ColorValues.chroma, ColorValues.brightness, ColorValues.contrast, ColorValues.saturation};
    for (int i = 0; i < 4; ++i) {
        QSignalBlocker bs(spin(i));
        if (max >= 0) {
            slider(i)->setMaximum(max);
            spin(i)->setMaximum(max);
        }
        if (m_bColorValid) {
            slider(i)->setValue(values[i]);
            spin(i)->setValue(values[i]);
        }
    }
}

void PreviewVideoSetting::setRgbInfo(unsigned char key)
{
    const QJsonObject o{{QStringLiteral("key"), int(key)},
                        {QStringLiteral("Chroma"), int(ColorValues.chroma)},
                        {QStringLiteral("Brightness"), int(ColorValues.brightness)},
                        {QStringLiteral("contrast"), int(ColorValues.contrast)},
                        {QStringLiteral("saturation"), int(ColorValues.saturation)}};
    const QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    // The page writes only the field of the set's key: a newer text replaces
    // one waiting with the same key, and each key moved in the period goes
    // out once with the latest values.
    QStringList pending = m_strPendingColor.isEmpty() ? QStringList() : m_strPendingColor.split(QLatin1Char('\n'));
    for (int i = pending.size() - 1; i >= 0; --i)
        if (QJsonDocument::fromJson(pending.at(i).toUtf8()).object().value(QStringLiteral("key")).toInt() == key)
            pending.removeAt(i);
    pending << text;
    // Every waiting set carries the latest values.
    for (QString& p : pending) {
        QJsonObject w = QJsonDocument::fromJson(p.toUtf8()).object();
        for (const char* k : {"Chroma", "Brightness", "contrast", "saturation"})
            w.insert(QLatin1String(k), o.value(QLatin1String(k)));
        p = QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact));
    }
    m_strPendingColor = pending.join(QLatin1Char('\n'));
    emit doneClose(false);
}

namespace {

const char* const kHttpKeys[] = {"hue", "bright", "contrast", "saturation"};
const unsigned char kPageKeys[] = {4, 1, 2, 3};

} // namespace

void PreviewVideoSetting::SetColor() { setRgbInfoRow(0); }
void PreviewVideoSetting::SetBrightness() { setRgbInfoRow(1); }
void PreviewVideoSetting::SetContrast() { setRgbInfoRow(2); }
void PreviewVideoSetting::SetSaturation() { setRgbInfoRow(3); }

void PreviewVideoSetting::setRgbInfoRow(int row)
{
    const int value = slider(row)->value();
    if (connectionType() == 2) {
        quint8* fields[] = {&ColorValues.chroma, &ColorValues.brightness, &ColorValues.contrast, &ColorValues.saturation};
        *fields[row] = quint8(value);
        setRgbInfo(kPageKeys[row]);
    } else {
        m_jsonColor.insert(QLatin1String(kHttpKeys[row]), value);
        m_bColorChanged = true;
    }
}

void PreviewVideoSetting::SetDefault()
{
    m_pBtnDefault->setEnabled(false);
    m_bDefaulting = true;
    if (connectionType() == 2) {
        setRgbInfo(6);
    } else {
        getHttpInfo(86);
        setMessage(LoadStringFromID(19));
    }
}

void PreviewVideoSetting::setAllInfo()
{
    if (vendor() != VendorType_ZT || !m_pDevBase)
        return;
    const QString page = QStringLiteral("{\"message\":%1,\"type\":%2,\"data\":\"\"}");
    if (connectionType() == 2) {
        if (!m_strPendingColor.isEmpty()) {
            const QStringList sets = m_strPendingColor.split(QLatin1Char('\n'));
            m_strPendingColor.clear();
            for (const QString& set : sets) {
                m_pDevBase->setParam(page.arg(508).arg(channelNumber()), set, 508, this);
                ++m_nPendingSets;
            }
            setMessage(LoadStringFromID(19));
            logCameraParameter();
        }
        if (!m_strPendingLight.isEmpty()) {
            m_pDevBase->setParam(QStringLiteral("{\"type\":%1,\"message\":715}").arg(channelNumber()), m_strPendingLight,
                                 715, this);
            m_strPendingLight.clear();
            ++m_nPendingSets;
            setMessage(LoadStringFromID(19));
        }
    } else if (m_bColorChanged) {
        m_bColorChanged = false;
        getHttpInfo(87);
        setMessage(LoadStringFromID(19));
    }
}

void PreviewVideoSetting::SynchronizeChninfo(QJsonObject channelInfo)
{
    const QJsonObject ch = channelInfo.value(m_strBoardChName).toObject();
    if (!ch.isEmpty()) {
        m_bColorValid = true;
        m_jsonColor = ch;
        QSignalBlocker b0(mColorSlider), b1(mBrightnessSlider), b2(mContrastSlider), b3(mSaturationSlider);
        for (int i = 0; i < 4; ++i) {
            QSignalBlocker bs(spin(i));
            const int v = ch.value(QLatin1String(kHttpKeys[i])).toInt();
            slider(i)->setValue(v);
            spin(i)->setValue(v);
        }
        m_bColorLoaded = true;
        groupBox_rgb->setEnabled(true);
        m_pBtnDefault->setVisible(ch.value(QStringLiteral("support_default")).toBool());
        loadingCompleteCheck();
    }
    if (m_bDefaulting) {
        m_bDefaulting = false;
        m_pBtnDefault->setEnabled(true);
    }
}

void PreviewVideoSetting::colourHttp(int index, const QJsonObject& reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QJsonObject info = data.value(QStringLiteral("channel_info")).toObject();
    const bool success = reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
    if (index == 84) {
        const QJsonObject items = data.value(QStringLiteral("channel_info"))
                                      .toObject()
                                      .value(QStringLiteral("items"))
                                      .toObject()
                                      .value(m_strBoardChName)
                                      .toObject()
                                      .value(QStringLiteral("items"))
                                      .toObject();
        if (items.isEmpty()) {
            partFailed(m_bColorLoaded);
            return;
        }
        QSignalBlocker b0(mColorSlider), b1(mBrightnessSlider), b2(mContrastSlider), b3(mSaturationSlider);
        for (int i = 0; i < 4; ++i) {
            const QJsonObject range = items.value(QLatin1String(kHttpKeys[i])).toObject();
            QSignalBlocker bs(spin(i));
            const int lo = range.value(QStringLiteral("min")).toInt(), hi = range.value(QStringLiteral("max")).toInt();
            slider(i)->setRange(lo, hi);
            spin(i)->setRange(lo, hi);
        }
        getHttpInfo(85);
        return;
    }
    if (index == 85) {
        if (info.value(m_strBoardChName).toObject().isEmpty()) {
            partFailed(m_bColorLoaded);
            return;
        }
        SynchronizeChninfo(info);
        return;
    }
    if (index == 86) {
        if (success) {
            setMessage(LoadStringFromID(18));
            if (!info.isEmpty())
                SynchronizeChninfo(info);
        } else {
            setMessage(LoadStringFromID(17));
        }
        logCameraParameter();
        return;
    }
    // 87, the set.
    setMessage(LoadStringFromID(success ? 18 : 17));
    logCameraParameter();
}
