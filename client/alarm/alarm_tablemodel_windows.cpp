// The alarm table's half that reaches the windows: the alarm pop-up (the
// video window the linkage opens over the main window), the start's splash
// screen. A page source: the table's
// model half (alarm_tablemodel.cpp) sees none of them.
#include "alarm_tablemodel.h"

#include "alarmvideoscreen.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "ztsplashscreen.h"
#include "ztvideoscreenlayout.h"

#include <QTimer>

bool alarm_tablemodel::startShown()
{
    ZtSplashScreen* splash = Model_ServiceLocator::getStartSplashScreen();
    return !splash || splash->isHidden();
}

AlarmVideoScreen* alarm_tablemodel::popupScreen() const
{
    return static_cast<AlarmVideoScreen*>(m_pScreen.data());
}

AlarmVideoScreen* alarm_tablemodel::makePopup(QWidget* mainWindow)
{
    if (m_pPopup && m_pScreen)
        return popupScreen();
    auto* screen = new AlarmVideoScreen(nullptr);
    if (ZTVideoScreenLayout* four = ZTVideoScreenLayoutManager::instance()->getLayout(1))
        screen->setLayout(*four);
    // Not counted: the pop-up must not keep itself from opening. The main
    // window owns it, so it goes before the application.
    auto* frame = new Dialog_Base(screen, LoadStringFromID(683), mainWindow, false, 0);
    frame->setObjectName(QStringLiteral("alarmVideoWindow"));
    frame->move(200, 100);
    frame->hide();
    connect(screen, &AlarmVideoScreen::allPreviewStop, this, &alarm_tablemodel::OnAllPopupPreviewStop);
    connect(frame, &Dialog_Base::sendCloseReq, this, &alarm_tablemodel::OnClosePopupDialog);
    m_pPopup = frame;
    m_pScreen = screen;
    return screen;
}

void alarm_tablemodel::processAlarmPopup(ztChannelData* channel, _AlarmProcess_s* p, alarm_modelitem* item)
{
    QWidget* main = Model_ServiceLocator::getMainWnd();
    if (!main || Dialog_Base::m_wincount > 0)
        return;
    AlarmVideoScreen* screen = makePopup(main);
    if (m_pPopup->isHidden()) {
        if (ZTVideoScreenLayout* four = ZTVideoScreenLayoutManager::instance()->getLayout(1))
            screen->setLayout(*four);
        // It comes up where the operator last put it (first at 200, 100,
        // set when it was made), over the page in use but leaving it the
        // keyboard and the click under way.
        static_cast<Dialog_Base*>(m_pPopup.data())->showPassive();
    }
    screen->setChannlePreview(channel, item);
    if (!p->popupTimer) {
        p->popupTimer = new QTimer(this);
        p->popupTimer->setSingleShot(true);
        connect(p->popupTimer, &QTimer::timeout, this, &alarm_tablemodel::onTimeoutPopup);
    }
    if (!p->popupTimer->isActive())
        p->popupTimer->start(popupLengthMs());
}

void alarm_tablemodel::onTimeoutPopup()
{
    auto* timer = qobject_cast<QTimer*>(sender());
    for (auto it = m_process.begin(); it != m_process.end(); ++it) {
        if (it.value()->popupTimer != timer)
            continue;
        it.value()->popupTimer = nullptr;
        timer->deleteLater();
        if (AlarmVideoScreen* screen = popupScreen())
            screen->stopChPreview(it.key());
        return;
    }
}

void alarm_tablemodel::OnAllPopupPreviewStop()
{
    if (m_pPopup && m_pPopup->isVisible())
        m_pPopup->hide();
}

void alarm_tablemodel::OnClosePopupDialog()
{
    if (AlarmVideoScreen* screen = popupScreen())
        screen->stopAllPreview();
}

void alarm_tablemodel::popupChannelGone(ztChannelData* channel, bool keepVideo)
{
    if (AlarmVideoScreen* screen = popupScreen()) {
        emit screen->longOutClosedChannel(channel, keepVideo);
        screen->IsAllPreviewStop();
    }
}

