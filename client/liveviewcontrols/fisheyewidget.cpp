#include "fisheyewidget.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "ptzcontrolwidget.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "zttimescale.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

FisheyeWidget::FisheyeWidget(ztChannelData* channel, QWidget* parent)
    : Widget_DialogBase(parent), m_pChannel(channel)
{
    setObjectName(QStringLiteral("FisheyeWidget"));
    resize(1024, 768);
    CreateWidget();
    CreateLayout();
    m_pPtzWidget->hideTabWiget();
    m_pRelayTimer = new QTimer(this);
    m_pRelayTimer->setSingleShot(true);
    connect(m_pRelayTimer, &QTimer::timeout, this, &FisheyeWidget::onRelayLimit);
    if (DeviceIteminfo* device = channel ? channel->getDevice() : nullptr)
        m_pDev = device->facade();
    // Fisheye PTZ is not offered: its commands would not reach the stream.
    m_pPtzWidget->hide();
    startPreview();
    m_pLabInfo->setText(channel ? channel->itemName() : QString());
    m_pVideoWidget->installEventFilter(this);
    setSoundImage(false);
    connect(m_pFisheyeWidget, SIGNAL(setFisheyeModeReq(FISHEYE_COMB_TYPE_E)), this,
            SLOT(setFisheyeModeRsp(FISHEYE_COMB_TYPE_E)));
    connect(m_pBtnSound, &QAbstractButton::clicked, this, &FisheyeWidget::openOrCloseSound);
}

FisheyeWidget::~FisheyeWidget()
{
    // The window always stops the stream first; this keeps a forgotten one
    // from outliving its receiver.
    stopPreview();
}

void FisheyeWidget::CreateWidget()
{
    m_pPtzWidget = new PTZControlWidget(this);
    m_pPtzWidget->setObjectName(QStringLiteral("m_pPtzWidget"));
    m_pPtzWidget->setMinimumWidth(200);
    m_pFisheyeWidget = new ZTFisheyeModeWidget(this);
    m_pFisheyeWidget->setObjectName(QStringLiteral("m_pFisheyeWidget"));
    m_pVideoWidget = new QWidget(this);
    m_pVideoWidget->setObjectName(QStringLiteral("m_pVideoWidget"));
    m_pVideoWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pVideoWidget->setMinimumSize(800, 710);
    m_pVideoWidget->setAttribute(Qt::WA_NativeWindow);
    m_pLabInfo = new QLabel(this);
    m_pLabInfo->setObjectName(QStringLiteral("m_pLabInfo"));
    m_pLabInfo->setMinimumHeight(32);
    m_pBtnSound = new SSToolButton(this, false);
    m_pBtnSound->setObjectName(QStringLiteral("m_pBtnSound"));
    m_pBtnSound->setFixedSize(40, 40);
    m_pBtnSound->setIconSize(QSize(40, 40));
}

void FisheyeWidget::CreateLayout()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* left = new QVBoxLayout(frame);
    left->setObjectName(QStringLiteral("verticalLayout_6"));
    left->setSpacing(48);
    left->setContentsMargins(0, 24, 0, 0);
    left->addWidget(m_pPtzWidget);
    left->addWidget(m_pFisheyeWidget);
    left->addStretch();

    auto* caption = new QHBoxLayout;
    caption->setObjectName(QStringLiteral("horizontalLayout_2"));
    caption->addWidget(m_pLabInfo);
    caption->addWidget(m_pBtnSound);
    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout"));
    right->addWidget(m_pVideoWidget);
    right->addLayout(caption);

    auto* main = new QHBoxLayout(this);
    main->setObjectName(QStringLiteral("horizontalLayout_3"));
    main->setContentsMargins(4, 4, 4, 0);
    main->addWidget(frame, 1);
    main->addLayout(right, 4);
}

bool FisheyeWidget::relayLimited(const QString& p2pId, int relayMode)
{
    return relayMode == 1 && p2pId.size() <= 19 && p2pId.startsWith(QLatin1String("ZTV"), Qt::CaseInsensitive);
}

void FisheyeWidget::startPreview()
{
    if (!m_pChannel || !m_pDev)
        return;
    static const char* const kStreams[] = {"main stream", "sub stream", "mobile stream"};
    const qint64 kind = m_pChannel->m_streamType;
    QJsonObject request;
    request.insert(QStringLiteral("channel"), qint64(m_pChannel->m_chNo));
    request.insert(QStringLiteral("stream type"),
                   kind >= 0 && kind <= 2 ? QString::fromLatin1(kStreams[kind]) : QString());
    request.insert(QStringLiteral("auto connect"), true);
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    params.view = reinterpret_cast<void*>(m_pVideoWidget->winId());
    m_hStream = m_pDev->startPreview(params);
    DeviceIteminfo* device = m_pChannel->getDevice();
    if (device && relayLimited(device->m_P2PID, device->m_RelayMode))
        m_pRelayTimer->start(int(ZtTimeScale::ms(kRelayLimitMs)));
}

void FisheyeWidget::stopPreview()
{
    m_pRelayTimer->stop();
    if (m_bSound)
        openOrCloseSound();
    if (m_hStream && m_pDev)
        m_pDev->stopPreview(m_hStream);
    m_hStream = nullptr;
    m_pChannel = nullptr;
}

void FisheyeWidget::onRelayLimit()
{
    if (!m_hStream)
        return;
    Msg().Popinfo(LoadStringFromID(996), 0);
    stopPreview();
}

void FisheyeWidget::getBtnStatus(btnStatus_s& status) const
{
    const QList<QAbstractButton*>* lists[] = {&m_pFisheyeWidget->m_mountBtnList, &m_pFisheyeWidget->m_ceilBtnList,
                                              &m_pFisheyeWidget->m_wallBtnList, &m_pFisheyeWidget->m_desktopBtnList,
                                              &m_pFisheyeWidget->m_tiltBtnList};
    qint32* fields[] = {&status.mount, &status.ceil, &status.wall, &status.desktop, &status.tilt};
    for (int l = 0; l < 5; ++l)
        for (int i = 0; i < lists[l]->size(); ++i)
            if (lists[l]->at(i)->isChecked()) {
                *fields[l] = i;
                break;
            }
}

void FisheyeWidget::setBtnStatus(const btnStatus_s& status)
{
    const QList<QAbstractButton*>* pages[] = {&m_pFisheyeWidget->m_ceilBtnList, &m_pFisheyeWidget->m_wallBtnList,
                                              &m_pFisheyeWidget->m_desktopBtnList, &m_pFisheyeWidget->m_tiltBtnList};
    const qint32 saved[] = {status.ceil, status.wall, status.desktop, status.tilt};
    for (int p = 0; p < 4; ++p) {
        const QList<QAbstractButton*>& list = *pages[p];
        if (list.isEmpty())
            continue;
        (saved[p] >= 0 && saved[p] < list.size() ? list.at(saved[p]) : list.first())->setChecked(true);
    }
    const QList<QAbstractButton*>& mounts = m_pFisheyeWidget->m_mountBtnList;
    if (!mounts.isEmpty())
        (status.mount >= 0 && status.mount < mounts.size() ? mounts.at(status.mount) : mounts.first())->click();
}

void FisheyeWidget::setFisheyeModeRsp(FISHEYE_COMB_TYPE_E mode)
{
    if (m_hStream && m_pDev)
        m_pDev->setFisheyeMode(m_hStream, mode);
}

void FisheyeWidget::setSoundImage(bool on)
{
    const QString name = on ? QStringLiteral("preview/sound") : QStringLiteral("preview/sound_off");
    m_pBtnSound->setBorderImage(ResFun::GetPngResUrlByName(name, true), 3, 48, 6, 0);
}

void FisheyeWidget::openOrCloseSound()
{
    if (m_bSound) {
        if (m_pDev && m_hStream)
            m_pDev->soundControl(m_hStream, 0);
        m_bSound = false;
    } else {
        if (!m_pDev || !m_hStream)
            return;
        m_pDev->soundControl(m_hStream, 1);
        m_bSound = true;
    }
    setSoundImage(m_bSound);
}

bool FisheyeWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pVideoWidget || !m_hStream || !m_pDev)
        return Widget_DialogBase::eventFilter(watched, event);
    QJsonObject gesture;
    auto rounded = [](const QPointF& p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_pressPos = rounded(static_cast<QMouseEvent*>(event)->localPos());
        m_lastPos = m_pressPos;
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse lbutton down"));
        break;
    }
    case QEvent::MouseButtonRelease:
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse lbutton up"));
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
        if (b == Qt::LeftButton)
            gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse lbutton dbclick"));
        else if (b == Qt::RightButton)
            gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse rbutton dbclick"));
        break;
    }
    case QEvent::MouseMove:
        m_lastPos = rounded(static_cast<QMouseEvent*>(event)->localPos());
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse move"));
        break;
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        gesture.insert(QStringLiteral("mouse flag"), QStringLiteral("mouse wheel"));
        gesture.insert(QStringLiteral("mouse delta"), wheel->angleDelta().y());
        break;
    }
    default:
        return Widget_DialogBase::eventFilter(watched, event);
    }
    const float w = float(m_pVideoWidget->width()), h = float(m_pVideoWidget->height());
    gesture.insert(QStringLiteral("mouse x"), double(w > 0 ? float(m_lastPos.x()) / w : 0.0f));
    gesture.insert(QStringLiteral("mouse y"), double(h > 0 ? float(m_lastPos.y()) / h : 0.0f));
    const QByteArray text = QJsonDocument(gesture).toJson(QJsonDocument::Compact);
    m_pDev->mouseCtrFisheye(m_hStream, text.constData());
    return false;
}
