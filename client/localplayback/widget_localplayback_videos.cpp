#include "widget_localplayback_videos.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_localplayback_video.h"
#include "ztchanneldata.h"
#include "ztappsettings.h"
#include "ztcuruserright.h"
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

Widget_LocalPlayback_Videos::Widget_LocalPlayback_Videos(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_LocalPlayback_Videos"));
    Init();
    CreateConnection();
}

void Widget_LocalPlayback_Videos::Init()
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

void Widget_LocalPlayback_Videos::CreateConnection()
{
    connect(m_actions.at(Play), &QAction::triggered, this, &Widget_LocalPlayback_Videos::playSelected);
    connect(m_actions.at(Stop), &QAction::triggered, this, &Widget_LocalPlayback_Videos::stopSelected);
    connect(m_actions.at(Snapshot), &QAction::triggered, this, [this] {
        m_pMenu->hide();
        if (m_pSelected)
            m_pSelected->capture();
    });
    connect(m_actions.at(Record), &QAction::triggered, this, &Widget_LocalPlayback_Videos::recordSelected);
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

void Widget_LocalPlayback_Videos::playSelected()
{
    if (!m_pSelected)
        return;
    m_pSelected->play(false);
    m_pMenu->hide();
    updateAllBtnState(m_pSelected->m_bPlaying);
    emit onVideoPlayStateChange(true);
}

void Widget_LocalPlayback_Videos::stopSelected()
{
    if (!m_pSelected)
        return;
    m_pSelected->stop();
    m_pMenu->hide();
    updateAllBtnState(m_pSelected->m_bPlaying);
    emit onVideoPlayStateChange(false);
}

void Widget_LocalPlayback_Videos::recordSelected()
{
    m_pMenu->hide();
    if (!m_pSelected)
        return;
    m_pSelected->record();
    const bool rec = m_pSelected->m_bRecording;
    m_actions.at(Record)->setText(LoadStringFromID(rec ? 272 : 263));
    m_actions.at(Record)->setIcon(themed(rec ? "preview/action_record_rec" : "preview/action_record"));
}

void Widget_LocalPlayback_Videos::updateAllBtnState(bool playing)
{
    m_actions.at(Play)->setEnabled(!playing);
    m_actions.at(Stop)->setEnabled(playing);
    m_actions.at(Record)->setEnabled(playing);
    m_actions.at(Snapshot)->setEnabled(playing);
    m_actions.at(Fisheye)->setEnabled(playing && !m_bFullScreen);
}

void Widget_LocalPlayback_Videos::refreshMenu()
{
    Widget_LocalPlayback_Video* w = m_pSelected;
    if (w && w->getChannel() && w->m_bHasFiles) {
        updateAllBtnState(w->m_bPlaying);
        m_actions.at(Record)->setText(LoadStringFromID(w->m_bRecording ? 272 : 263));
        m_actions.at(Record)->setIcon(themed(w->m_bRecording ? "preview/action_record_rec" : "preview/action_record"));
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        if (w->m_bPlaying) {
            m_actions.at(Snapshot)->setEnabled(rights && rights->isPermissionChannelCapture(w->getChannel()));
            m_actions.at(Record)->setEnabled(rights && rights->isPermissionChannelRecord(w->getChannel()));
        } else {
            m_actions.at(Snapshot)->setEnabled(false);
            m_actions.at(Record)->setEnabled(false);
        }
        if (m_bSyncPlay) {
            m_actions.at(Play)->setEnabled(false);
            m_actions.at(Stop)->setEnabled(false);
        }
    } else {
        for (Entry e : {Play, Stop, Record, Snapshot, Fisheye})
            m_actions.at(e)->setEnabled(false);
    }
    m_actions.at(FullScreen)->setText(LoadStringFromID(m_bFullScreen ? 205 : 99));
}

void Widget_LocalPlayback_Videos::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        refreshMenu();
        m_pMenu->popup(mapToGlobal(event->pos()) + QPoint(2, 2));
    }
    QWidget::mouseReleaseEvent(event);
}

void Widget_LocalPlayback_Videos::doFullscreen()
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

void Widget_LocalPlayback_Videos::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        doFullscreen();
    QWidget::keyPressEvent(event);
}

void Widget_LocalPlayback_Videos::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}
