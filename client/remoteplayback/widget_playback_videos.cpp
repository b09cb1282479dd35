#include "widget_playback_videos.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_confirmbox.h"
#include "widget_playback_video.h"
#include "ztchanneldata.h"
#include "ztappsettings.h"
#include "ztcuruserright.h"
#include "ztequipmentmodel.h"
#include "ztpopmenuwidget.h"
#include "ztwidgetaction.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

namespace {
QIcon themed(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true));
}
} // namespace

Widget_Playback_Videos::Widget_Playback_Videos(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_Videos"));
    Init();
    CreateConnection();
}

void Widget_Playback_Videos::Init()
{
    setAcceptDrops(true);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pMenu = new ztPopMenuWidget(this);
    static const struct { int text; const char* icon; } entries[] = {
        {827, "preview/action_play"},   {828, "preview/action_stop"},    {30, "preview/action_snap"},
        {207, "preview/action_record"}, {88, "preview/action_fisheye"}, {99, "preview/action_fullscreen"},
    };
    for (const auto& e : entries) {
        auto* a = new ZTWidgetAction(m_pMenu);
        a->setText(LoadStringFromID(e.text));
        a->setIcon(themed(e.icon));
        a->setActionSize(QSize(240, 40));
        m_pMenu->addAction(a);
        m_actions << a;
    }
    m_pMenu->insertSeparator(m_actions.at(FullScreen));
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    m_actions.at(Fisheye)->setVisible(s && s->m_bFisheyeEnabled);
}

void Widget_Playback_Videos::CreateConnection()
{
    connect(m_actions.at(Play), &QAction::triggered, this, &Widget_Playback_Videos::playSelected);
    connect(m_actions.at(Stop), &QAction::triggered, this, &Widget_Playback_Videos::stopSelected);
    // The window's own tools, as its control bar runs them.
    connect(m_actions.at(Snapshot), &QAction::triggered, this, [this] {
        m_pMenu->hide();
        if (m_pSelected && m_pSelected->m_bPlaying)
            m_pSelected->capture();
    });
    connect(m_actions.at(Record), &QAction::triggered, this, [this] {
        Widget_Playback_Video* w = m_pSelected;
        if (w && (w->m_bRecording || w->m_bPlaying))
            w->record();
        m_pMenu->hide();
    });
    connect(m_actions.at(Fisheye), &QAction::triggered, this, [this] {
        if (!m_pSelected)
            return;
        m_pMenu->hide();
        emit openFisheyeRequest();
    });
    connect(m_actions.at(FullScreen), &QAction::triggered, this, [this] {
        doFullscreen();
        m_pMenu->hide();
        emit openFullscreenRequest(m_bFullScreen);
    });
}

void Widget_Playback_Videos::playSelected()
{
    if (!m_pSelected)
        return;
    m_pSelected->play();
    m_pMenu->hide();
    updateAllBtnState(m_pSelected->m_bPlaying, m_pSelected->m_bPaused);
    emit onVideoPlayStateChange(true);
}

void Widget_Playback_Videos::stopSelected()
{
    if (!m_pSelected)
        return;
    m_pSelected->stop();
    m_pMenu->hide();
    updateAllBtnState(m_pSelected->m_bPlaying, m_pSelected->m_bPaused);
    emit onVideoPlayStateChange(false);
}

void Widget_Playback_Videos::updateAllBtnState(bool playing, bool paused)
{
    m_actions.at(Play)->setEnabled(!playing);
    m_actions.at(Stop)->setEnabled(playing);
    m_actions.at(Snapshot)->setEnabled(playing);
    m_actions.at(Fisheye)->setEnabled(playing && !m_bFullScreen);
    m_actions.at(Record)->setEnabled(!paused);
}

void Widget_Playback_Videos::updateFisheyeState(bool enable)
{
    m_actions.at(Fisheye)->setEnabled(enable && !m_bFullScreen);
}

void Widget_Playback_Videos::refreshMenu()
{
    Widget_Playback_Video* w = m_pSelected;
    if (w && w->getChannel() && w->recordsShown()) {
        updateAllBtnState(w->m_bPlaying, w->m_bPaused);
        m_actions.at(Record)->setText(LoadStringFromID(w->m_bRecording ? 272 : 263));
        m_actions.at(Record)->setIcon(themed(w->m_bRecording ? "preview/action_record_rec" : "preview/action_record"));
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        if (w->m_bPlaying) {
            m_actions.at(Snapshot)->setEnabled(rights && rights->isPermissionChannelCapture(w->getChannel()));
            m_actions.at(Record)->setEnabled(rights && rights->isPermissionChannelRecord(w->getChannel())
                                             && !w->m_bPaused);
        } else {
            m_actions.at(Snapshot)->setEnabled(false);
            m_actions.at(Record)->setEnabled(false);
        }
        if (m_bSyncPlay) {
            m_actions.at(Play)->setEnabled(false);
            m_actions.at(Stop)->setEnabled(false);
            m_actions.at(Fisheye)->setEnabled(false);
        }
        if (m_bSmartMode) {
            m_actions.at(Fisheye)->setEnabled(false);
            m_actions.at(FullScreen)->setEnabled(false);
        }
    } else {
        for (Entry e : {Play, Stop, Record, Snapshot, Fisheye})
            m_actions.at(e)->setEnabled(false);
    }
    m_actions.at(FullScreen)->setText(LoadStringFromID(m_bFullScreen ? 205 : 99));
}

void Widget_Playback_Videos::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        refreshMenu();
        m_pMenu->popup(mapToGlobal(event->pos()) + QPoint(2, 2));
    }
    QWidget::mouseReleaseEvent(event);
}

void Widget_Playback_Videos::doFullscreen()
{
    if (!m_pStack)
        m_pStack = qobject_cast<QStackedWidget*>(parentWidget());
    if (!m_pStack)
        return;
    if (!m_bFullScreen) {
        QWidget* mainWindow = m_pStack->window();
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* shown = m_pStack->screen();
        m_pStack->removeWidget(this);
        setParent(nullptr);
        if (QScreen* primary = QGuiApplication::primaryScreen())
            setGeometry(QRect(QPoint(0, 0), primary->availableGeometry().size()));
        if (mainWindow)
            mainWindow->hide();
        if (screens.size() >= 2 && shown)
            setGeometry(shown->geometry());
        showMaximized();
        setWindowFlags(Qt::WindowFlags(0x400));
        if (screens.size() >= 2 && shown) {
            if (!windowHandle())
                create();
            if (windowHandle())
                windowHandle()->setScreen(shown);
            setGeometry(shown->geometry());
        }
        show();
        activateWindow();
        raise();
        setFocus(Qt::OtherFocusReason);
        m_bFullScreen = true;
        return;
    }
    setParent(m_pStack);
    m_pStack->addWidget(this);
    showNormal();
    setWindowFlags(Qt::WindowFlags(0x12));
    if (QWidget* mainWindow = m_pStack->window())
        mainWindow->show();
    m_bFullScreen = false;
    emit exitFullscreen();
}

void Widget_Playback_Videos::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        doFullscreen();
        event->accept();
        return;
    }
    event->ignore();
}

void Widget_Playback_Videos::closeEvent(QCloseEvent* event)
{
    auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(108), nullptr, false, 0);
    dialog.activateWindow();
    dialog.raise();
    if (dialog.exec() != 0) {
        event->ignore();
        return;
    }
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        if (DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin())
            device->logout();
    } else if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        const QList<DeviceIteminfo*> list = devices->devices().values();
        for (DeviceIteminfo* device : list)
            device->logout();
    }
    event->accept();
}
