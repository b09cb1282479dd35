#include "ztvideoscreen.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "videocontrolbarmanager.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "faceID/alarms/ztfacealarmreport.h"
#include "ztpopmenuwidget.h"
#include "ztpreview.h"
#include "zttreemodel.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

ZTVideoScreen::TileTools ZTVideoScreen::s_tools;

namespace {

const QString kSelectedStyle = QStringLiteral(".PreviewVideoFrame { border:1px solid #ffd237; }");
const QString kDeselectedStyle = QStringLiteral(".PreviewVideoFrame { border: 1px solid rgb(245, 247, 248); }");
const QString kClearedStyle = QStringLiteral("PreviewVideoFrame {border: 2px solid rgb(245, 247, 248);}");

bool variantDevLogin()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    return s && s->isVanticEdition() && Model_ServiceLocator::zt_nLoginType == 1;
}

} // namespace

ZTVideoScreen::ZTVideoScreen(QWidget* parent) : QWidget(parent)
{
    // The grid is a native window that holds the tiles' native windows: the
    // X server clips them to the grid's area, and what is stacked above the
    // grid (the alarm panel, pop-ups) stays above every tile.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    m_recordLogoTimer = new QTimer(this);
    m_recordLogoTimer->setSingleShot(true);
    m_recordLogoTimer->setInterval(500);
    // Each step a full period: a coarse timer may fire up to a twentieth early.
    m_recordLogoTimer->setTimerType(Qt::PreciseTimer);
    connect(m_recordLogoTimer, &QTimer::timeout, this, &ZTVideoScreen::onRecordLogoTimer);

    m_faceReport = new ZTFaceAlarmReport(this);
    // Floats over the tiles' native windows: only a native strip raised
    // above them is seen.
    m_faceReport->setAttribute(Qt::WA_NativeWindow);
    m_faceReport->hide();

    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(245, 247, 248));
    setPalette(pal);
    setAcceptDrops(true);

    m_pControlBar = new VideoControlBarManager(this);
    m_pControlBar->setVideoScreen(this);
    if (ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance())
        m_oneLayout = manager->getLayout(0);

    m_restoreTimer = new QTimer(this);
    m_restoreTimer->setObjectName(QStringLiteral("restoreTimer"));
    m_viewTimer = new QTimer(this);
    m_viewTimer->setSingleShot(true);
    connect(m_viewTimer, &QTimer::timeout, this, &ZTVideoScreen::bindNextViewChannel);

    createMenu();

    connect(m_pControlBar, &VideoControlBarManager::setVideoSelRequest, this, &ZTVideoScreen::setSelectedVideo);
    connect(m_faceReport, &ZTFaceAlarmReport::Adjustlayout, this, &ZTVideoScreen::AdjustFaceLayout);
    connect(m_faceReport, &ZTFaceAlarmReport::HideFaceReport, this, [this] {
        if (m_bFullScreen)
            m_faceReport->hide();
    });
    connect(m_restoreTimer, &QTimer::timeout, this, &ZTVideoScreen::doRestorePreview);
}

ZTVideoScreen::~ZTVideoScreen() = default;

int ZTVideoScreen::curCount() const
{
    return m_curLayout ? qMax(1, m_curLayout->count()) : 1;
}

PreviewVideoFrame* ZTVideoScreen::createTile(bool layoutPass)
{
    auto* tile = new PreviewVideoFrame(this, false);
    ztgrid::setGrid(tile, this);
    connect(tile, &PreviewVideoFrame::videoStatusChanged, this, [this] { m_pControlBar->updateButtonStatus(); });
    connect(tile, &PreviewVideoFrame::switchVideoFrame, this, &ZTVideoScreen::doSwitchVideoFrame);
    connect(tile, &PreviewVideoFrame::ChNStalkStatusChangedreq, this, &ZTVideoScreen::updateDevStalkStatus);
    tile->installEventFilter(m_pControlBar);
    tile->installEventFilter(this);
    m_videoList << tile;
    if (layoutPass) {
        connect(tile, &PreviewVideoFrame::previewStoped, this, &ZTVideoScreen::doPreviewStoped);
        connect(tile, &PreviewVideoFrame::switchCh4kResolutionreq, this, &ZTVideoScreen::updata4kStreamType);
        tile->hide();
    }
    return tile;
}

void ZTVideoScreen::setLayout(ZTVideoScreenLayout& layout)
{
    m_layout = &layout;
    m_curLayout = &layout;
    m_nBeginIndex = 0;
    restoreLayout(0);
    if (!m_videoList.isEmpty() && m_curVideo && !m_curVideo->isVisible())
        setSelectedVideo(m_videoList.first());
}

int ZTVideoScreen::restoreLayout(int first)
{
    if (!m_curLayout)
        return first;
    const bool variant = variantDevLogin();
    for (PreviewVideoFrame* tile : m_videoList) {
        if (variant && tile != m_curVideo && ztgrid::playing(tile))
            ztgrid::video(tile)->pausePlayer();
        tile->hide();
    }

    delete m_pBox;
    m_pBox = new QHBoxLayout;
    m_pBox->setContentsMargins(1, 1, 1, 1);
    m_pBox->setSpacing(0);
    m_pGrid = new QGridLayout;
    m_pGrid->setHorizontalSpacing(0);
    m_pGrid->setVerticalSpacing(0);

    quint8 rows = 0, columns = 0;
    m_curLayout->dimension(rows, columns);
    const bool custom = m_curLayout->isCustom();
    int index = first;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int value = custom ? m_curLayout->getScreenValue(r, c) : m_curLayout->cellSize(quint8(r), quint8(c));
            if (value == 0)
                continue;
            while (index >= m_videoList.size())
                createTile(true);
            const int rowSpan = custom ? m_curLayout->getScreenRowSize(r, c) : value;
            const int columnSpan = custom ? m_curLayout->getScreencolumnSize(r, c) : value;
            m_pGrid->addWidget(m_videoList.at(index), r, c, qMax(1, rowSpan), qMax(1, columnSpan));
            ++index;
        }
    }

    auto showPlaced = [&] {
        for (int i = first; i < index; ++i) {
            PreviewVideoFrame* tile = m_videoList.at(i);
            if (variant && ztgrid::channel(tile) && !ztgrid::playing(tile) && ztgrid::video(tile))
                ztgrid::video(tile)->startPreview();
            tile->show();
        }
    };
    const bool ordinary = m_curLayout == m_layout && m_curLayout != m_oneLayout;
    if (ordinary)
        showPlaced();
    m_pBox->addLayout(m_pGrid);
    placeFaceStrip();
    QWidget::setLayout(m_pBox);
    updatePageInfo();
    if (!ordinary)
        showPlaced();
    emit RestoreSwitchScaleScreen();
    return index;
}

void ZTVideoScreen::placeFaceStrip()
{
    if (!m_pBox)
        return;
    m_pBox->removeWidget(m_faceReport);
    if (m_faceReport->isVisible() && m_faceReport->isSolid()) {
        m_pBox->addWidget(m_faceReport);
    } else {
        SetFaceAlarmPos();
    }
}

void ZTVideoScreen::SetFaceAlarmPos()
{
    m_faceReport->setParent(this);
    m_faceReport->setFixedSize(256, qMax(0, height() - 2));
    m_faceReport->move(width() - 256, 1);
    m_faceReport->raise();
    // Above tiles whose native windows were made after the strip's.
    if (QWindow* native = m_faceReport->windowHandle())
        native->raise();
}

void ZTVideoScreen::setSelectedVideo(PreviewVideoFrame* tile)
{
    if (tile && tile == m_curVideo) {
        syncGroupTree();
        emit curVideoStatusChanged(m_curVideo);
        return;
    }
    if (!tile) {
        if (m_curVideo) {
            m_curVideo->setStyleSheet(kClearedStyle);
            m_curVideo->openOrCloseSound(false);
        }
        m_curVideo = nullptr;
        syncGroupTree();
        emit curVideoStatusChanged(nullptr);
        updatePageInfo();
        return;
    }
    if (m_curVideo) {
        m_curVideo->setStyleSheet(kDeselectedStyle);
        m_curVideo->openOrCloseSound(false);
    }
    m_curVideo = tile;
    syncGroupTree();
    emit curVideoStatusChanged(m_curVideo);
    updatePageInfo();
    tile->setStyleSheet(kSelectedStyle);
    if (!tile->isVisible() && m_curLayout) {
        const int index = m_videoList.indexOf(tile);
        if (index >= 0)
            turnToPage(index / curCount());
    }
}

int ZTVideoScreen::maxVideoIndex() const
{
    for (int i = m_videoList.size() - 1; i >= 0; --i)
        if (ztgrid::channel(m_videoList.at(i)))
            return i;
    return 0;
}

int ZTVideoScreen::screenPageCount() const
{
    return maxVideoIndex() / curCount() + 1;
}

bool ZTVideoScreen::isAllPreviewStop() const
{
    for (PreviewVideoFrame* tile : m_videoList)
        if (ztgrid::channel(tile))
            return false;
    return true;
}

QPair<int, int> ZTVideoScreen::videoAtPage(PreviewVideoFrame* tile) const
{
    const int index = m_videoList.indexOf(tile);
    const int n = curCount();
    return qMakePair(index / n, index % n);
}

void ZTVideoScreen::updatePageInfo()
{
    if (!m_curLayout)
        return;
    const int last = maxVideoIndex();
    if (m_nBeginIndex > last) {
        turnToPage(last / curCount());
        if (last < m_videoList.size())
            setSelectedVideo(m_videoList.at(last));
    }
    emit updatePageInfoRequest(m_nBeginIndex / curCount(), screenPageCount());
}

void ZTVideoScreen::keepVisibleSelection()
{
    if (m_curVideo && m_curVideo->isVisible())
        return;
    if (m_nBeginIndex < m_videoList.size())
        setSelectedVideo(m_videoList.at(m_nBeginIndex));
}

void ZTVideoScreen::turnToPage(int page)
{
    if (!m_curLayout)
        return;
    m_nBeginIndex = qMax(0, page) * curCount();
    restoreLayout(m_nBeginIndex);
    keepVisibleSelection();
}

void ZTVideoScreen::lastScreenPage()
{
    m_popMenu->setVisible(false);
    if (!m_curLayout)
        return;
    const int n = curCount();
    m_nBeginIndex -= n;
    if (m_nBeginIndex < 0)
        m_nBeginIndex = (screenPageCount() - 1) * n;
    restoreLayout(m_nBeginIndex);
    keepVisibleSelection();
}

void ZTVideoScreen::nextScreenPage()
{
    m_popMenu->setVisible(false);
    if (!m_curLayout)
        return;
    m_nBeginIndex += curCount();
    if (maxVideoIndex() < m_nBeginIndex)
        m_nBeginIndex = 0;
    restoreLayout(m_nBeginIndex);
    keepVisibleSelection();
}

void ZTVideoScreen::maxmizeOrRestoreVideo(bool)
{
    if (!m_curVideo || !m_layout || m_layout == m_oneLayout || !m_oneLayout)
        return;
    PreviewVideo* video = ztgrid::video(m_curVideo);
    if (m_curLayout == m_layout) {
        if (!ztgrid::channel(m_curVideo))
            return;
        m_curLayout = m_oneLayout;
        m_nBeginIndex = m_videoList.indexOf(m_curVideo);
        restoreLayout(m_nBeginIndex);
        if (video)
            video->setStreamType(0);
        emit updateStreamBtnStatusReq(true);
    } else {
        m_curLayout = m_layout;
        if (video)
            video->setStreamType(1);
        turnToPage(m_videoList.indexOf(m_curVideo) / qMax(1, m_layout->count()));
        emit updateStreamBtnStatusReq(false);
    }
    emit curVideoStatusChanged(m_curVideo);
    m_pControlBar->updateButtonStatus();
}

bool ZTVideoScreen::eventFilter(QObject* watched, QEvent* event)
{
    auto* tile = qobject_cast<PreviewVideoFrame*>(watched);
    if (!tile || !m_videoList.contains(tile))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->buttons() == Qt::LeftButton)
            tile->m_bDragArmed = true;
        setSelectedVideo(tile);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_curVideo && me->buttons() == Qt::LeftButton)
            m_curVideo->m_bDragArmed = false;
        maxmizeOrRestoreVideo();
    }
    return false;
}

void ZTVideoScreen::doSwitchVideoFrame(PreviewVideoFrame* a, PreviewVideoFrame* b)
{
    if (isFullScreen() || !a || !b || a == b)
        return;
    if (a->parentWidget() == this && b->parentWidget() == this) {
        const int ia = m_videoList.indexOf(a);
        const int ib = m_videoList.indexOf(b);
        if (ia < 0 || ib < 0)
            return;
        m_videoList.swapItemsAt(ia, ib);
        restoreLayout(m_nBeginIndex);
        return;
    }
    ztChannelData* ca = ztgrid::channel(a);
    ztChannelData* cb = ztgrid::channel(b);
    a->setChannel(nullptr, false);
    b->setChannel(ca, true);
    a->setChannel(cb, true);
    if (auto* other = qobject_cast<ZTVideoScreen*>(a->parentWidget()))
        other->controlBarManager()->hideControlBar();
}

void ZTVideoScreen::doPreviewStoped(PreviewVideoFrame* tile)
{
    updatePageInfo();
    syncGroupTree();
    if (tile == m_curVideo)
        emit curVideoStatusChanged(m_curVideo);
}

void ZTVideoScreen::syncGroupTree()
{
    if (!m_curVideo)
        return;
    ztChannelData* channel = ztgrid::channel(m_curVideo);
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        if (channel)
            emit syncChannelReq(int(channel->m_chNo));
        return;
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    emit syncGroupTreeRequest(channel && tree ? tree->indexFromObject(channel) : QModelIndex());
}

void ZTVideoScreen::openChannel(ztChannelData* channel)
{
    if (!channel)
        return;
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        channel->m_streamType = ZTPreview::s_streamType;
    } else {
        DeviceIteminfo* device = channel->getDevice();
        ZTAppSettings* s = Model_ServiceLocator::getSettings();
        const bool sub = device && device->m_FactoryType == VendorType_ZT && s && s->liveDefaultStream.value() == 1;
        channel->m_streamType = sub ? 1 : 0;
    }
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !rights->isPermissionChannelLiveview(channel)) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    if (channel->m_nPreviewStatus == 0 || channel->m_nPreviewStatus == 3) {
        Msg().error(LoadStringFromID(164));
        return;
    }
    if (m_videoList.isEmpty() || !m_curLayout)
        return;
    if (m_curVideo) {
        m_curVideo->setChannel(channel, true);
    } else {
        int i = 0;
        const int n = m_curLayout->count();
        while (i < n && i < m_videoList.size() && ztgrid::channel(m_videoList.at(i)))
            ++i;
        PreviewVideoFrame* target = i < m_videoList.size() ? m_videoList.at(i) : m_videoList.last();
        target->setChannel(channel, true);
        setSelectedVideo(target);
    }
    syncGroupTree();
    updatePageInfo();
}

PreviewVideoFrame* ZTVideoScreen::tileOfVideo(const PreviewVideo* video) const
{
    for (PreviewVideoFrame* tile : m_videoList)
        if (ztgrid::video(tile) == video)
            return tile;
    return nullptr;
}

bool ZTVideoScreen::ownsTile(const PreviewVideoFrame* tile) const
{
    for (PreviewVideoFrame* t : m_videoList)
        if (t == tile)
            return true;
    return false;
}
