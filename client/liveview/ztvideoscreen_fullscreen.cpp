// Full screen of the whole grid, the face-alarm strip, the tile menu and
// the commands to the selected tile or to all tiles.
#include "ztvideoscreen.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "previewmap.h"
#include "resfun.h"
#include "videocontrolbarmanager.h"
#include "widget_confirmbox.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "faceID/alarms/ztfacealarmreport.h"
#include "ztpopmenuwidget.h"
#include "ztpreview.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"
#include "ztwidgetaction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QStackedWidget>
#include <QTimer>

namespace {

constexpr int kStripWidth = 256;
// Width in pixels of the band at the right edge of the full-screen grid where the mouse brings up
// the face-alarm strip.
constexpr int kEdgeBand = 10;

QIcon themed(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QString::fromLatin1(name), true));
}

} // namespace

// Builds the menu once and fills m_actions alongside it. Other methods fetch actions by position,
// as in m_actions.at(Record), so the order of the two tables is part of the contract: a row
// inserted or moved shifts the index of the rows after it, and those lookups would then change the
// wrong action.
void ZTVideoScreen::createMenu()
{
    m_popMenu = new ztPopMenuWidget(this);
    struct Entry {
        int text;
        const char* icon;
        void (ZTVideoScreen::*slot)();
        // True makes the slot run later from the event loop instead of inside the emission of
        // triggered. Only the stop command asks for this.
        bool queued;
    };
    const Entry entries[] = {
        {271, "preview/action_stop", &ZTVideoScreen::stopCurPreview, true},
        {1455, "preview/action_snap", &ZTVideoScreen::startCapture, false},
        {207, "preview/action_record", &ZTVideoScreen::startOrStopRecord, false},
        {280, "preview/action_talk", &ZTVideoScreen::OpenOrCloseTalk, false},
        {88, "preview/action_fisheye", &ZTVideoScreen::OpenFisheyeMode, false},
        {311, "preview/action_color", &ZTVideoScreen::lightAndRGBSetting, false},
        {118, "preview/action_previouspage", &ZTVideoScreen::lastScreenPage, false},
        {150, "preview/action_nextpage", &ZTVideoScreen::nextScreenPage, false},
        {99, "preview/action_fullscreen", &ZTVideoScreen::dofullOrRestoreScreen, false},
    };
    for (const Entry& e : entries) {
        auto* action = new ZTWidgetAction(m_popMenu);
        action->setText(LoadStringFromID(e.text));
        action->setIcon(themed(e.icon));
        action->setActionSize(QSize(240, 40));
        connect(action, &QAction::triggered, this, e.slot, e.queued ? Qt::QueuedConnection : Qt::AutoConnection);
        m_popMenu->addAction(action);
        m_actions << action;
    }
    // The stream choice, where the channel has a sub stream (prepareMenu).
    const Entry streams[] = {
        {238, "preview/action_mainstream", &ZTVideoScreen::mainStreamOfCurrent, false},
        {243, "preview/action_substream", &ZTVideoScreen::subStreamOfCurrent, false},
    };
    for (const Entry& e : streams) {
        auto* action = new ZTWidgetAction(m_popMenu);
        action->setText(LoadStringFromID(e.text));
        action->setIcon(themed(e.icon));
        action->setActionSize(QSize(240, 40));
        // The two rows are told apart by their string id, so a changed id for the main stream must
        // be changed here too.
        action->setObjectName(e.text == 238 ? QStringLiteral("tileMenuMainStream") : QStringLiteral("tileMenuSubStream"));
        action->actionWidget()->setObjectName(action->objectName());
        connect(action, &QAction::triggered, this, e.slot);
        // On screen the stream actions stand before PreviousPage, while m_actions gets them at its
        // end, so menu order and list order differ from here on. Appending keeps the nine earlier
        // indexes valid. Inserting both before the same action leaves main stream above sub
        // stream.
        m_popMenu->insertAction(m_actions.at(PreviousPage), action);
        m_actions << action;
    }
    // Inserted after the stream actions, so the line falls between them and the paging entries.
    m_popMenu->insertSeparator(m_actions.at(PreviousPage));
    m_popMenu->insertSeparator(m_actions.at(FullScreen));
    m_actions.at(LightColour)->setEnabled(true);
}

// --- full screen ----------------------------------------------------------------------------

void ZTVideoScreen::dofullOrRestoreScreen()
{
    // Toggles between the two states. Going in, the grid is taken out of the stacked widget and
    // becomes a top-level window while the main window is hidden; going back reverses both.
    if (!m_bFullScreen) {
        // Looked up while the grid still has its parent and then kept, because setParent(nullptr)
        // below cuts the link that the way back needs. If the parent is no QStackedWidget, the
        // switch is given up with nothing changed but the closed menu.
        if (!m_stackWidget)
            m_stackWidget = qobject_cast<QStackedWidget*>(parentWidget());
        m_popMenu->setVisible(false);
        if (!m_stackWidget)
            return;
        QWidget* mainWindow = m_stackWidget->window();
        // The screen that shows the page, read before the grid leaves it.
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* shown = m_stackWidget->screen();
        m_stackWidget->removeWidget(this);
        setParent(nullptr);
        // Starting geometry, which stands when there is one screen; with two or more, the geometry
        // of the screen that showed the page replaces it.
        if (QScreen* primary = QGuiApplication::primaryScreen())
            setGeometry(QRect(QPoint(0, 0), primary->availableGeometry().size()));
        if (mainWindow)
            mainWindow->hide();
        if (screens.size() >= 2 && shown) {
            resize(shown->geometry().size());
            setGeometry(shown->geometry());
        }
        showMaximized();
        // Qt hides a widget when its window flags change, so the show() further down is needed
        // even though showMaximized() has already run.
        setWindowFlags(Qt::WindowFlags(0x400));
        if (screens.size() >= 2 && shown) {
            // Heads may overlap: name the screen, not only its place.
            if (!windowHandle())
                create();
            if (windowHandle())
                windowHandle()->setScreen(shown);
            // Repeated because the flags and the screen of the window have been set since the
            // first time.
            setGeometry(shown->geometry());
        }
        show();
        activateWindow();
        raise();
        setFocus();
        // Set only at the end, so a resize handled earlier in the switch is still treated by
        // resizeEvent as one outside full screen.
        m_bFullScreen = true;
        SetFaceAlarmPos();
        return;
    }
    // The stack is known here, since full screen is not entered without one. The grid must be its
    // child again before it is added as a page and made the current one.
    setParent(m_stackWidget);
    showNormal();
    setWindowFlags(Qt::WindowFlags(0x12));
    m_stackWidget->addWidget(this);
    m_stackWidget->setCurrentWidget(this);
    if (QWidget* mainWindow = m_stackWidget->window())
        mainWindow->show();
    m_bFullScreen = false;
    // The signal carries true when the strip is hidden.
    emit UpdataStrip(m_faceReport->isHidden());
    SetFaceAlarmPos();
}

void ZTVideoScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        dofullOrRestoreScreen();
    // Left unaccepted, so that Qt can offer the key to the parent widget as well.
    event->ignore();
}

// Asks for confirmation first. A dialog result of 0 means go on; any other result ignores the
// event and the window stays open. Devices are logged out only after the confirmation.
void ZTVideoScreen::closeEvent(QCloseEvent* event)
{
    auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(108), nullptr, false, 0);
    dialog.activateWindow();
    dialog.raise();
    if (dialog.exec() != 0) {
        event->ignore();
        return;
    }
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        if (DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin())
            device->logout();
    } else if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        // A list of its own, so the loop does not walk the model's container while logout() runs.
        const QList<DeviceIteminfo*> list = devices->devices().values();
        for (DeviceIteminfo* device : list)
            device->logout();
    }
    event->accept();
    QWidget::closeEvent(event);
}

// --- the face-alarm strip ------------------------------------------------------------------

void ZTVideoScreen::resizeEvent(QResizeEvent* event)
{
    // The strip is placed anew only outside full screen, and not while it is both visible and
    // solid. In full screen, dofullOrRestoreScreen and mouseMoveEvent place it instead.
    if (!m_bFullScreen && !(m_faceReport->isVisible() && m_faceReport->isSolid()))
        SetFaceAlarmPos();
    QWidget::resizeEvent(event);
}

// Non-zero puts the strip into the box layout, which then decides its place; zero takes it out and
// places it by SetFaceAlarmPos. Without a box layout, docking has no effect on the strip. The page
// info is refreshed in each case.
void ZTVideoScreen::AdjustFaceLayout(int docked)
{
    if (m_pBox) {
        if (docked) {
            m_pBox->addWidget(m_faceReport);
        } else {
            // Removal from a layout leaves the widget with its old geometry, hence the placing
            // right after it.
            m_pBox->removeWidget(m_faceReport);
            SetFaceAlarmPos();
        }
    } else if (!docked) {
        SetFaceAlarmPos();
    }
    updatePageInfo();
}

void ZTVideoScreen::ShowOrHideFaceWidget(bool show)
{
    if (!show) {
        m_faceReport->hide();
        return;
    }
    // Placed before it is shown, so that it does not appear at its old position first.
    SetFaceAlarmPos();
    m_faceReport->show();
    m_faceReport->setSolideWidget();
}

// Global x of the strip's left edge, or 0 while the strip is not visible.
int ZTVideoScreen::getFaceAlarmWidgetxPos() const
{
    return m_faceReport->isVisible() ? m_faceReport->mapToGlobal(QPoint(0, 0)).x() : 0;
}

void ZTVideoScreen::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    // The strip comes up by mouse only in full screen, in the AI edition and with face alarms
    // supported; missing settings count as no.
    if (!s || !s->m_bAIEdition || !DeviceIteminfo::b_supportFaceAlarm || !m_bFullScreen)
        return;
    const QPoint g = mapToGlobal(QPoint(0, 0));
    const QPoint p = event->globalPos();
    // Both points are global, so this also holds on a second screen. A grid 1920 wide whose left
    // edge is at x 1920 reacts from 3830 to 3839, over its full height.
    if (p.x() >= g.x() + width() - kEdgeBand && p.x() <= g.x() + width() - 1 && p.y() >= g.y()
        && p.y() <= g.y() + height() - 1) {
        SetFaceAlarmPos();
        m_faceReport->show();
        m_faceReport->setSolideWidget();
    }
}

// --- the tile menu -------------------------------------------------------------------------

bool ZTVideoScreen::prepareMenu(const QPoint& pos)
{
    // Sets every action for the tile under pos and returns false when no menu should open. The
    // caller must have checked that m_curVideo has a channel, because the channel is used below
    // without a test.
    ztChannelData* channel = ztgrid::channel(m_curVideo);
    m_actions.at(Stop)->setEnabled(true);
    // Switched on again for each opening, since the vendor and tool checks below may have switched
    // it off for an earlier tile.
    m_actions.at(LightColour)->setEnabled(true);

    PreviewVideo* hit = nullptr;
    // One channel can have several videos, so the one whose tile lies under the click is searched
    // for. Videos without a tile are passed over.
    for (PreviewVideo* v : PreviewMap::getPreviewVideo(channel)) {
        PreviewVideoFrame* tile = tileOfVideo(v);
        if (tile && tile->geometry().contains(pos)) {
            hit = v;
            break;
        }
    }
    if (!hit)
        return false;

    const bool recording = hit->m_bRecording;
    m_actions.at(Record)->setText(LoadStringFromID(recording ? 272 : 263));
    m_actions.at(Record)->setIcon(themed(recording ? "preview/action_record_rec" : "preview/action_record"));

    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    const bool live = channel->m_nPreviewStatus == 2;
    // Snapshot and record need preview status 2 and the user's right for this very channel.
    // Without a rights object both stay disabled.
    m_actions.at(Snapshot)->setEnabled(live && rights && rights->isPermissionChannelCapture(channel));
    m_actions.at(Record)->setEnabled(live && rights && rights->isPermissionChannelRecord(channel));

    DeviceIteminfo* device = channel->getDevice();
    // Null without a device. Each capability test below starts with caps, so talk, the streams and
    // fisheye are then hidden.
    ZTDevParamWrap* caps = device ? device->m_pParamWrap : nullptr;
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const int ch = int(channel->m_chNo);
    const bool talkShown = caps && caps->isSupportChannelTalk(ch) && !(s && s->isVanticEdition())
                           && !caps->isWirelessDev() && caps->isSupportAudio();
    ZTWidgetAction* talk = m_actions.at(Talk);
    talk->setVisible(talkShown);
    talk->setEnabled(true);
    // The tile that is talking keeps the action enabled so the talk can be ended. On other tiles
    // it is greyed out while a talk is open on a tile or a device.
    if (hit->m_bTalk) {
        talk->setText(LoadStringFromID(273));
        talk->setIcon(themed("preview/action_talk_on"));
    } else {
        talk->setText(LoadStringFromID(266));
        talk->setIcon(themed("preview/action_talk"));
        if (PreviewVideo::m_nOpenTalk > 0 || ZTPreview::s_bOpenDevTalk)
            talk->setEnabled(false);
    }

    // Main and sub stream as the channel tree offers them: not for a
    // battery camera, nor a channel without a sub stream.
    const bool streams = caps && caps->isSupportSubStream(quint64(ch)) && !caps->isBatterypowered(quint64(ch));
    m_actions.at(MainStream)->setVisible(streams);
    m_actions.at(SubStream)->setVisible(streams);
    // The stream already in use is greyed out: with streamType() 0 only the sub stream can be
    // chosen, with 1 only the main stream.
    m_actions.at(MainStream)->setEnabled(streams && hit->streamType() != 0);
    m_actions.at(SubStream)->setEnabled(streams && hit->streamType() != 1);

    const bool fisheye = caps && caps->isSupportFisheye(ch);
    m_actions.at(Fisheye)->setVisible(fisheye);
    m_actions.at(Fisheye)->setEnabled(fisheye);

    // A channel without a device counts as VendorType_ZT, so neither vendor limit applies to it.
    // These limits must follow the capability checks, because the last setEnabled call wins.
    const VendorType vendor = device ? device->m_FactoryType : VendorType_ZT;
    if (vendor != VendorType_ZT) {
        m_actions.at(Fisheye)->setEnabled(false);
        talk->setEnabled(false);
    }
    // ONVIF devices lose fisheye and talk above but keep the light and colour entry; other foreign
    // vendors lose all three.
    if (vendor != VendorType_ZT && vendor != VendorType_ONVIF)
        m_actions.at(LightColour)->setEnabled(false);

    // Tools not set (no live tiles) stay unavailable.
    if (!s_tools.openTalk)
        talk->setEnabled(false);
    if (!s_tools.openFisheye)
        m_actions.at(Fisheye)->setEnabled(false);
    if (!s_tools.openLightAndRGBSetting)
        m_actions.at(LightColour)->setEnabled(false);

    m_actions.at(FullScreen)->setText(LoadStringFromID(isFullScreen() ? 205 : 99));
    return true;
}

// Opens the tile menu on a right click. prepareMenu has to succeed first, as it fits the shared
// actions to the tile that was hit.
void ZTVideoScreen::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_curVideo || !ztgrid::channel(m_curVideo))
        return;
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    if (!prepareMenu(event->pos())) {
        event->ignore();
        return;
    }
    m_popMenu->exec(mapToGlobal(event->pos()) + QPoint(2, 2));
    event->ignore();
}

// --- commands ------------------------------------------------------------------------------

void ZTVideoScreen::stopCurPreview()
{
    if (!m_curVideo)
        return;
    // A tile without a video skips only the sound step and is stopped all the same.
    if (PreviewVideo* v = ztgrid::video(m_curVideo))
        v->close_Volume();
    m_popMenu->setVisible(false);
    m_curVideo->stopPreview(true);
    m_pControlBar->hideControlBar();
    emit curVideoStatusChanged(m_curVideo);
}

void ZTVideoScreen::startCapture()
{
    if (m_curVideo)
        m_curVideo->startCapture();
    m_popMenu->setVisible(false);
}

void ZTVideoScreen::startOrStopRecord()
{
    if (!m_curVideo)
        return;
    m_popMenu->setVisible(false);
    m_curVideo->startOrStopRecord();
    // Follows the toggle, so the bar is refreshed from the new recording state.
    m_pControlBar->updateButtonStatus();
    emit curVideoStatusChanged(m_curVideo);
}

void ZTVideoScreen::OpenOrCloseTalk()
{
    // The tools are callbacks that may be unset. The command then does nothing but close the menu,
    // which matches prepareMenu greying the entry out.
    if (PreviewVideo* v = ztgrid::video(m_curVideo))
        if (s_tools.openTalk)
            s_tools.openTalk(v);
    m_popMenu->setVisible(false);
}

void ZTVideoScreen::OpenFisheyeMode()
{
    if (PreviewVideo* v = ztgrid::video(m_curVideo))
        if (s_tools.openFisheye)
            s_tools.openFisheye(v);
    m_popMenu->setVisible(false);
}

void ZTVideoScreen::lightAndRGBSetting()
{
    if (PreviewVideo* v = ztgrid::video(m_curVideo))
        if (s_tools.openLightAndRGBSetting)
            s_tools.openLightAndRGBSetting(v);
    m_popMenu->setVisible(false);
}

void ZTVideoScreen::mainStreamOfCurrent()
{
    m_popMenu->setVisible(false);
    // The stream is not switched here: the signal asks for it, with 0 for main and 1 for sub, the
    // values prepareMenu compares with streamType().
    if (ztChannelData* channel = ztgrid::channel(m_curVideo))
        emit channelStreamRequest(channel, 0);
}

void ZTVideoScreen::subStreamOfCurrent()
{
    m_popMenu->setVisible(false);
    if (ztChannelData* channel = ztgrid::channel(m_curVideo))
        emit channelStreamRequest(channel, 1);
}

// Reaches only the tiles of the current page. With m_nBeginIndex 16, a layout of 4 and 18 tiles,
// it handles tiles 16 and 17. Without a layout the count is 0 and nothing changes.
void ZTVideoScreen::switchStreamType(int type)
{
    const int n = m_curLayout ? m_curLayout->count() : 0;
    for (int i = m_nBeginIndex; i < m_nBeginIndex + n && i < m_videoList.size(); ++i)
        if (ztgrid::channel(m_videoList.at(i)) && ztgrid::video(m_videoList.at(i)))
            ztgrid::video(m_videoList.at(i))->setStreamType(type);
}

// Goes through the tiles of all pages, not just the current one, and skips those without a
// channel.
void ZTVideoScreen::OnSwitchVideoScale(int scale)
{
    for (PreviewVideoFrame* tile : m_videoList)
        if (ztgrid::channel(tile))
            tile->switchDispalyScale(scale);
}

bool ZTVideoScreen::getCurPreviewFastStatus() const
{
    for (PreviewVideoFrame* tile : m_videoList)
        if (tile->isPlayback(true))
            return true;
    return false;
}

void ZTVideoScreen::SetCuriseStatus(bool running)
{
    m_pControlBar->SetCuriseStatus(running);
}

// Showing takes effect on all tiles at once. Hiding is spread out: onRecordLogoTimer takes one
// tile per timeout and reports the end by sendHideFinished.
void ZTVideoScreen::setHideOrShowRecordLogo(bool hide)
{
    m_bHideRecordLogo = hide;
    if (hide) {
        m_recordLogoTimer->start();
        return;
    }
    for (PreviewVideoFrame* tile : m_videoList)
        if (PreviewVideo* v = ztgrid::video(tile))
            v->setShowOrHideLogo(false);
}

// With 3 tiles, the first two timeouts handle tiles 0 and 1 and start the timer again; the third
// handles tile 2, resets the index and emits the signal. An empty list, or one that has shrunk
// below the index, ends the run at once.
void ZTVideoScreen::onRecordLogoTimer()
{
    if (m_nLogoIndex < m_videoList.size()) {
        if (PreviewVideo* v = ztgrid::video(m_videoList.at(m_nLogoIndex)))
            v->deleteRecordLogo();
        ++m_nLogoIndex;
        if (m_nLogoIndex < m_videoList.size()) {
            m_recordLogoTimer->start();
            return;
        }
    }
    m_nLogoIndex = 0;
    emit sendHideFinished();
}
