/*
 * Shows the live video of one channel in a native child window, with a channel label and a number
 * bar over it. setCurChannel stores the channel and opens a session; a logout closes it, and
 * deviceStatusChanged opens it again when the device is back. setHeld suspends all of this. The
 * open session is reached only through sessionFacade, which checks that the facade that opened it
 * is still the current one. setpoint places the overlays, at once on a resize and again shortly
 * after.
 */
#include "ztscenepreview.h"
#include "ztdebuglog.h"

#include "model_servicelocator.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztdisplaynumbar.h"
#include "ztequipmentmodel.h"

#include <QDebug>
#include <QGridLayout>
#include <QHideEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QToolButton>

ztScenePreview::ztScenePreview(QWidget* parent) : QWidget(parent)
{
    resize(400, 300);
    auto* outer = new QGridLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new QWidget(this);
    m_pFrame->setObjectName(QStringLiteral("widget"));
    outer->addWidget(m_pFrame);
    auto* frame = new QGridLayout(m_pFrame);
    frame->setSpacing(2);
    frame->setContentsMargins(2, 2, 2, 2);
    m_pVideo = new QWidget(m_pFrame);
    m_pVideo->setObjectName(QStringLiteral("widget_2"));
    frame->addWidget(m_pVideo);
    auto* video = new QGridLayout(m_pVideo);
    m_pBtnToSetup = new QToolButton(m_pVideo);
    m_pBtnToSetup->setObjectName(QStringLiteral("m_pBtnToSetup"));
    m_pBtnToSetup->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_addFrame"), true)));
    m_pBtnToSetup->setIconSize(QSize(40, 40));
    m_pBtnToSetup->setStyleSheet(QStringLiteral("border:0px;background-color:#010101;"));
    // Equal stretch on both sides keeps the button in the middle cell.
    video->setRowStretch(0, 1);
    video->setRowStretch(2, 1);
    video->setColumnStretch(0, 1);
    video->setColumnStretch(2, 1);
    video->addWidget(m_pBtnToSetup, 1, 1);
    connect(m_pBtnToSetup, &QToolButton::clicked, this, &ztScenePreview::toSetupWidget);

    // The video is a native window the facade draws into: the overlays are
    // native windows of their own, so they stay above it.
    m_pBar = new ztDisplayNumbar(this);
    m_pBar->setAttribute(Qt::WA_NativeWindow);
    m_pBar->hide();
    connect(m_pBar, &ztDisplayNumbar::sendTonumber, this, &ztScenePreview::sendnumber);
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("m_pLabChannel"));
    m_pLabel->setAttribute(Qt::WA_NativeWindow);
    m_pLabel->setMinimumWidth(60);
    m_pLabel->setStyleSheet(QStringLiteral("color:#ffffff; background-color:#000000ff"));
    m_pLabel->hide();
    // setpoint stops this timer itself, so it fires once, 100 ms after the last resize.
    m_overlayTimer.setInterval(100);
    connect(&m_overlayTimer, &QTimer::timeout, this, &ztScenePreview::setpoint);
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ztScenePreview::deviceStatusChanged);
    readImage();
}

ztScenePreview::~ztScenePreview()
{
    // The session was given this object as its receiver and the video widget's window, so it has
    // to end before they go.
    stopPreview();
}

// A null channel leaves the current one running. While the view is held the channel is only
// stored, because startPreview returns at once; setHeld(false) then opens it.
void ztScenePreview::setCurChannel(ztChannelData* channel)
{
    if (!channel)
        return;
    m_pChannel = channel;
    m_nChannel = qint32(channel->m_chNo);
    m_pDevice = channel->getDevice();
    if (m_pDevice)
        connect(m_pDevice.data(), &DeviceIteminfo::DevLogout, this,
                [this](qint64 id, qint64 ch) { logoutStreamstop(quint64(id), qint32(ch)); }, Qt::UniqueConnection);
    startPreview();
}

// Holding also clears m_bClosedByLogout, so a returning device does not open a held view. On
// release the flag is set only after startPreview, which may clear it, and it lets
// deviceStatusChanged try again later.
void ztScenePreview::setHeld(bool held)
{
    if (m_bHeld == held)
        return;
    m_bHeld = held;
    if (held) {
        stopPreview();
        m_bClosedByLogout = false;
        return;
    }
    if (!m_pChannel || m_pSession)
        return;
    startPreview();
    // Its device is away: open when it is back.
    if (!m_pSession)
        m_bClosedByLogout = true;
}

// Replaces a running session instead of adding a second one. Without a facade it returns before
// m_bClosedByLogout is cleared, so a view that waits for its device goes on waiting.
void ztScenePreview::startPreview()
{
    if (m_bHeld)
        return;
    if (m_pSession)
        stopPreview();
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (!facade)
        return;
    int channels = 0, analog = 0;
    facade->getchNums(channels, analog);
    // m_nChannel counts from 0: with 16 channels, 0 to 15 pass. The label shows it plus one.
    if (m_nChannel < 0 || m_nChannel >= channels)
        return;
    ZTDevParamWrap* caps = m_pDevice->m_pParamWrap;
    // Without capability data the sub stream is requested.
    const bool sub = !caps || caps->isSupportSubStream(quint64(m_nChannel));
    // Kept in a local variable because params.json only points into its buffer, which has to last
    // through the startPreview call.
    const QByteArray json = QJsonDocument(QJsonObject{{"channel", m_nChannel},
                                                      {"stream type", sub ? "sub stream" : "main stream"},
                                                      {"auto connect", true}})
                                .toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    // winId() turns the widget into a native window if it is not one yet.
    params.view = reinterpret_cast<void*>(m_pVideo->winId());
    m_pSession = facade->startPreview(params);
    m_bClosedByLogout = false;
    if (!m_pSession) {
        readImage();
        m_pBtnToSetup->setVisible(!m_bAttendance);
        return;
    }
    m_pSessionFacade = facade;
    m_sessionSerial = facade->serial();
    // A new session is taken as shown, so tellShown sends something only if the view is hidden
    // right now.
    m_bToldShown = true;
    m_pBtnToSetup->setVisible(false);
    tellShown();
}

devBase* ztScenePreview::sessionFacade() const
{
    // A logout destroyed the facade that opened the session: a new one at
    // the same address must not be asked about another caller's session.
    devBase* now = m_pDevice ? m_pDevice->facade() : nullptr;
    // Null also means that there is no session. tellShown then sends nothing, and stopPreview
    // merely forgets the handle.
    return m_pSession && now && now == m_pSessionFacade && now->serial() == m_sessionSerial ? now : nullptr;
}

// Sends only changes against m_bToldShown. A session opened on a hidden page sends one "view
// hidden", and the next show event sends one "view shown".
void ztScenePreview::tellShown()
{
    devBase* facade = sessionFacade();
    const bool shown = isVisible();
    if (!facade || shown == m_bToldShown)
        return;
    m_bToldShown = shown;
    facade->setPlayMode(m_pSession, shown ? R"({"operation type":"view shown"})" : R"({"operation type":"view hidden"})");
}

void ztScenePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tellShown();
}

void ztScenePreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tellShown();
}

// Does nothing without a session, so it can be called repeatedly. The handle and its facade are
// dropped together, and the placeholder and, outside attendance mode, the setup button come back.
void ztScenePreview::stopPreview()
{
    if (!m_pSession)
        return;
    if (devBase* now = sessionFacade())
        now->stopPreview(m_pSession);
    m_pSession = nullptr;
    m_pSessionFacade = nullptr;
    if (!m_bAttendance)
        m_pBtnToSetup->show();
    readImage();
    qCDebug(ztDebugLog) << "close video";
}

void ztScenePreview::logoutStreamstop(quint64, qint32)
{
    // Read first, because stopPreview clears the session. The flag is only ever added to here, so
    // a second logout signal, which finds no session, does not cancel the pending reopening.
    const bool was = m_pSession != nullptr;
    stopPreview();
    m_bClosedByLogout = m_bClosedByLogout || was;
}

// Reopens only a view that waits for its device. A successful start clears the flag, so further
// status signals for the same device do not restart the running video.
void ztScenePreview::deviceStatusChanged(quint64 id)
{
    if (!m_bClosedByLogout || !m_pDevice || quint64(m_pDevice->m_ID) != id || !m_pDevice->isOnlineDev() ||
        !m_pDevice->facade())
        return;
    startPreview();
}

void ztScenePreview::readImage()
{
    const QString path = ResFun::GetPngResUrlByName(QStringLiteral("file/black"), true);
    if (path.isEmpty())
        return;
    m_placeholder.load(path);
    update();
}

void ztScenePreview::setIsAttendance(bool on)
{
    m_bAttendance = on;
    m_bInfoHidden = on;
    m_pBtnToSetup->setVisible(!on && !m_pSession);
}

void ztScenePreview::setCurInfoHide(bool hide)
{
    m_bInfoHidden = hide;
    setpoint();
}

// Hides both overlays first, so they stay hidden when a condition below fails. m_bInfoHidden holds
// back only the bar; the channel label is shown regardless.
void ztScenePreview::setpoint()
{
    m_overlayTimer.stop();
    m_pBar->hide();
    m_pLabel->hide();
    m_pBar->setLayout(m_pFrame->width() <= 300 || m_bCompact ? 1 : 0);
    m_pLabel->move(m_pFrame->pos());
    // Read after setLayout, so that a height changed by the chosen layout is the one used.
    const int h = m_pBar->height();
    const QRect f = m_pFrame->geometry();
    // QRect::bottom() is the last row inside the frame, hence the + 1. A frame 300 high at the top
    // has bottom 299, so a bar 30 high starts at 270 and ends on that row. The 2 pixels at each
    // side match the frame's margins.
    m_pBar->setGeometry(f.left() + 2, f.bottom() + 1 - h, f.width() - 4, h);
    if (m_bDisplayBar && m_pChannel && m_bPlaced) {
        m_pLabel->setText(QStringLiteral("CH%1").arg(m_nChannel + 1));
        m_pLabel->adjustSize();
        if (!m_bInfoHidden) {
            m_pBar->show();
            m_pBar->raise();
        }
        m_pLabel->show();
        m_pLabel->raise();
    }
}

// A left click anywhere on the view reports the bar's number, even while the bar is hidden. Other
// buttons are ignored, which passes them on to the parent.
void ztScenePreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit sendnumber(m_pBar->getNumber());
}

void ztScenePreview::paintEvent(QPaintEvent* event)
{
    if (!m_placeholder.isNull()) {
        QPainter p(this);
        p.drawImage(QRect(2, 2, m_pFrame->width(), m_pFrame->height()), m_placeholder);
    }
    QWidget::paintEvent(event);
}

void ztScenePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // This order is needed: setpoint stops the timer, so it has to be started afterwards for the
    // second placement to happen.
    setpoint();
    m_overlayTimer.start();
}
