// The tile's channel video settings dialog and its colour values.
#include "previewvideo.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "previewvideosetting.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

// Runs the channel's modal settings dialog and keeps a cached copy of its colour values.
// queryRgbInfo clears m_colour and sends request 508; previewVideoColourReply later fills it from
// the answer's JSON and emits rgbInfoKnown. getRgbInfo hands out whatever is cached at that
// moment.
void PreviewVideo::openLightAndRGBSetting()
{
    if (!m_pChannel)
        return;
    const bool sound = m_bSound;
    auto* dialog = new PreviewVideoSetting(nullptr);
    Dialog_Base frame(dialog, LoadStringFromID(311), nullptr, true, 0);
    // The frame exists before the binding, so the first load's close lock
    // reaches it.
    dialog->setChannel(m_pDev, m_pChannel);
    frame.exec();
    // openSound returns at once while m_bSound is still set, so this acts only if the sound was
    // switched off while the dialog ran.
    if (sound)
        openSound();
}

void PreviewVideo::queryRgbInfo()
{
    m_colour = RgbInfo();
    if (m_pDev && m_pChannel)
        m_pDev->queryParam(QStringLiteral("{\"message\":508,\"type\":%1,\"data\":\"\"}").arg(m_nChannel), 508, this);
}

int PreviewVideo::getRgbInfo(uchar& chroma, uchar& brightness, uchar& contrast, uchar& saturation, uchar& sharpness,
                             uchar& colourMode)
{
    chroma = m_colour.chroma;
    brightness = m_colour.brightness;
    contrast = m_colour.contrast;
    saturation = m_colour.saturation;
    sharpness = m_colour.sharpness;
    colourMode = m_colour.colourMode;
    // Must follow the copying, because queryRgbInfo zeroes m_colour; a second call before the
    // answer arrives therefore yields zeros.
    queryRgbInfo();
    return sharpness;
}

// The answer of queryRgbInfo (event 1027, tag 508).
bool previewVideoColourReply(PreviewVideo* tile, QEvent* event)
{
    if (int(event->type()) != DevEvent_QueryParam)
        return false;
    auto* e = static_cast<QDevDataEvent*>(event);
    if (e->GetFirst() != 508)
        return false;
    // A failed query still counts as handled, but m_colour stays as it was and no rgbInfoKnown
    // follows.
    if (e->GetSecond() < 0) {
        qCDebug(ztDebugLog) << "Query RGB Param failed!";
        return true;
    }
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->GetData() ? e->GetData() : "")).object();
    // A missing or non-numeric key gives 0; the cast keeps the low 8 bits, so 300 becomes 44.
    auto byte = [&o](const char* key) { return uchar(o.value(QLatin1String(key)).toInt()); };
    PreviewVideo::RgbInfo& c = tile->m_colour;
    c.chroma = byte("Chroma");
    c.brightness = byte("Brightness");
    c.contrast = byte("contrast");
    c.saturation = byte("saturation");
    c.sharpness = byte("Sharpness");
    c.gamma = byte("Gamma");
    c.colourMode = byte("ColorMode") & 0x03;
    c.displayRule = byte("DisplayRule") & 0x0F;
    c.showDefault = byte("ShowDefault") & 0x01;
    emit tile->rgbInfoKnown();
    return true;
}
