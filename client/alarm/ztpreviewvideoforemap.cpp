/*
 * Stacks a title and a live PreviewVideo, floats a control bar over them and moves the video from
 * channel to channel. setChannel() stops a running stream, sets the new channel and starts the
 * preview; stopPreview() and closeChannel() end it, and the latter can also delete the window.
 * m_channel decides whether the bar appears on hover, while the video has a channel of its own, so
 * the two are tested separately. makeVideo() builds the window during construction and again after
 * closeChannel() has removed it.
 */
#include "ztpreviewvideoforemap.h"

#include "alarm_modelitem.h"
#include "cxmllanguage.h"
#include "previewvideo.h"
#include "ztchanneldata.h"
#include "ztlog.h"
#include "ztvideocontrolbar.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

ZTPreviewVideoForEmap::ZTPreviewVideoForEmap(ztChannelData* channel, QWidget* parent, bool small, bool alarmMode)
    : QFrame(parent), m_bSmall(small), m_bAlarmMode(alarmMode)
{
    if (small)
        setFixedSize(352, 288);
    else if (!alarmMode)
        setFixedSize(400, 300);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("alarmVideoLab"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedHeight(25);
    m_title->setStyleSheet(QStringLiteral(
        "QLabel#alarmVideoLab{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop:0 rgb(60,60,60),"
        "stop:1.0 rgb(30,30,30));color:rgb(255,255,255);}"));
    m_title->setVisible(alarmMode);
    m_layout = new QVBoxLayout(this);
    const int margin = alarmMode ? 0 : 3;
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_title);
    // The video comes before the bar, whose constructor takes it; m_controlBar is therefore still
    // null inside this first call.
    makeVideo();
    m_controlBar = new ZTVideoControlBar(m_video, this);
    m_controlBar->setFixedHeight(30);
    if (!alarmMode && !small)
        m_controlBar->setFixedWidth(400);
    // The bar is not in the layout, so it has to be raised above the video and placed by hand,
    // here and in resizeEvent().
    m_controlBar->raise();
    m_controlBar->move(1, height() - 30);
    m_controlBar->hide();
    if (channel)
        setChannel(channel);
}

ZTPreviewVideoForEmap::~ZTPreviewVideoForEmap()
{
    if (m_video && m_video->channel()) {
        // Read before the stop, so the log call has the channel whatever StopForMap() does to the
        // video's own pointer.
        ztChannelData* shown = m_video->channel();
        m_video->StopForMap();
        if (ZTLog* log = ZTLog::instance())
            log->StopNetworkPreviewOperation(shown);
    }
}

void ZTPreviewVideoForEmap::makeVideo()
{
    m_video = new PreviewVideo(nullptr, this);
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout->addWidget(m_video);
    // A window made after construction is stacked above its older siblings, so the bar must learn
    // of it and be raised again.
    if (m_controlBar) {
        m_controlBar->setVideo(m_video);
        m_controlBar->raise();
    }
}

void ZTPreviewVideoForEmap::setChannel(ztChannelData* channel)
{
    if (!channel) {
        if (m_video)
            m_video->StopForMap();
        return;
    }
    // A window deleted with its device's channel: the next channel gets a new one.
    if (!m_video)
        makeVideo();
    // A repeated call for the video's current channel ends here and does not interrupt a running
    // stream.
    if (m_video->channel() == channel)
        return;
    if (m_video->channel())
        m_video->StopForMap();
    m_video->setPreviewChannelForEMap(channel);
    m_channel = channel;
    m_title->setText(channel->itemName());
    m_title->setVisible(m_bAlarmMode);
    m_video->startPreviewForMap();
    // Has to follow setPreviewChannelForEMap(), because the bar asks for the rights on the video's
    // channel.
    m_controlBar->updateButtonStatus();
}

void ZTPreviewVideoForEmap::stopPreview()
{
    if (!m_video || !m_channel)
        return;
    m_video->StopForMap();
    m_title->clear();
    setToolTip(QString());
    m_channel = nullptr;
}

void ZTPreviewVideoForEmap::closeChannel(ztChannelData* channel, bool keepVideo)
{
    // Notices about other channels leave this tile alone. m_channel is a QPointer and turns null
    // when the channel object is destroyed, so the call has an effect only while that object still
    // exists.
    if (!channel || channel != m_channel || !m_video || !m_video->channel())
        return;
    m_video->StopForMap();
    m_title->clear();
    m_title->hide();
    setToolTip(QString());
    m_channel = nullptr;
    m_controlBar->hide();
    if (!keepVideo) {
        m_layout->removeWidget(m_video);
        delete m_video;
        // The pointer must be null after the delete: setChannel() takes that as the sign to build
        // a new window.
        m_video = nullptr;
        m_controlBar->setVideo(nullptr);
    }
}

// An unlisted type leaves kind at 0 and the place after the second caption empty. All five texts
// go in through one arg() call, so a "%1" inside one of them is not replaced in turn.
QString ZTPreviewVideoForEmap::alarmToolTip(const alarm_modelitem* alarm)
{
    if (!alarm)
        return QString();
    int kind = 0;
    switch (alarm->type) {
    case 0: kind = 148; break;
    case 1: kind = 733; break;
    case 4: case 5: case 6: case 7: case 10: case 11: case 12: kind = 111; break;
    case 8: kind = 190; break;
    case 9: kind = 309; break;
    default: break;
    }
    // 7500 is the content caption of the alarm table (108 means "Confirm" here).
    return QStringLiteral("%1:\n%2:%3\n%4:%5")
        .arg(LoadStringFromID(7500), LoadStringFromID(12), kind ? LoadStringFromID(kind) : QString(),
             LoadStringFromID(11), alarm->dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void ZTPreviewVideoForEmap::setAlarmToolTip(alarm_modelitem* alarm)
{
    setToolTip(alarmToolTip(alarm));
}

void ZTPreviewVideoForEmap::enterEvent(QEvent* event)
{
    if (m_channel) {
        m_controlBar->updateButtonStatus();
        m_controlBar->raise();
        m_controlBar->show();
    }
    QFrame::enterEvent(event);
}

void ZTPreviewVideoForEmap::leaveEvent(QEvent* event)
{
    m_controlBar->hide();
    QFrame::leaveEvent(event);
}

void ZTPreviewVideoForEmap::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // In a tile 288 high the 30 pixel bar sits at y = 256 and ends two pixels above the bottom
    // edge.
    m_controlBar->move(1, height() - 32);
    m_controlBar->resize(width() - 3, m_controlBar->height());
    // The clamp keeps the width from going negative in a tile narrower than 3 pixels.
    m_controlBar->setFixedWidth(qMax(0, width() - 3));
    m_title->setFixedWidth(qMax(0, width() - 3));
}
