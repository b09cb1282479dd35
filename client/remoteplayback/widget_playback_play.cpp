// The remote playback page's play control: play and pause, speeds, reverse,
// single frame, sound, seek, stop; in synchronous mode one device session
// joins the windows' playbacks and a one-second clock moves the shared
// pointer. Also the clip and download buttons. GUI thread only.
#include "widget_playback.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_playback_controlbar.h"
#include "widget_playback_downloadrecord_cut.h"
#include "widget_playback_downloadrecord_file.h"
#include "widget_playback_playcontrol.h"
#include "widget_playback_searchconfig.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_playback_videos.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztvolumewidget.h"

#include <QApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {
// The same pattern writes the seek time in changePlayPos and parses the clock reply in
// syncClockTick, so a change affects both directions. Without an AM/PM field, Qt reads and writes
// hh as 00 to 23.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// No edition of this build sets the flag the devices read as "isFeldin".
constexpr bool kFeldin = false;

// For "pause" this gives {"operation type":"pause"}. Callers turn the result into UTF-8 in the
// same expression as the device call, so the char pointer is valid only during that call.
QString operationJson(const QString& operation)
{
    const QJsonObject o{{QStringLiteral("operation type"), operation}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Steps run from 1 to 9 with 5 as normal speed: 1 to 4 are the slower ones, slowest first, and 6
// to 9 the faster ones, fastest last. Step 8 reads icons[7], "playback/faster_8". A step outside
// the range falls back to the normal icon instead of reading past the array.
const char* iconOfStep(int step)
{
    static const char* const icons[] = {"playback/slower_16", "playback/slower_8",  "playback/slower_4",
                                        "playback/slower_2",  "playback/faster_nor", "playback/faster_2",
                                        "playback/faster_4",  "playback/faster_8",  "playback/faster_16"};
    return step >= 1 && step <= 9 ? icons[step - 1] : "playback/faster_nor";
}

// Gate for reverse play and for clips: only a channel of factory type 0 passes, and a null channel
// counts as not passing.
bool ownDevice(ztChannelData* channel)
{
    return channel && Model_ServiceLocator::getChFactoryType(channel) == 0;
}
} // namespace

// --- play state

void Widget_Playback::setPlayOrPauseState(bool showPause, unsigned state)
{
    // The state decides what the next press of the button does in playOrPause: 0 starts play, 1
    // returns to normal play, 2 pauses. The icon shows that next action, so callers must pass a
    // matching pair, such as true with 2.
    m_pBtnPlay->setToolTip(LoadStringFromID(showPause ? 178 : 193));
    m_pBtnPlay->setBorderImage(
        ResFun::GetPngResUrlByName(showPause ? QStringLiteral("playback/Pause") : QStringLiteral("playback/Play"), true),
        3, 48, 6, 0);
    m_nPlayState = state;
}

void Widget_Playback::updateSpeedIcon(unsigned char step)
{
    m_strSpeedIcon = QLatin1String(iconOfStep(step));
    m_pBtnPlayControl->setBorderImage(ResFun::GetPngResUrlByName(m_strSpeedIcon, true), 3, 48, 6, 0);
}

void Widget_Playback::leaveScreenShotModes(bool all)
{
    // Each window's flag is tested first, so videoScreenShot is called only on windows that are in
    // the mode at that moment.
    if (all) {
        for (Widget_Playback_Video* w : m_windows)
            if (w->m_bScreenShotMode)
                w->videoScreenShot();
    } else if (Widget_Playback_Video* cur = currentWindow()) {
        if (cur->m_bScreenShotMode)
            cur->videoScreenShot();
    }
}

void Widget_Playback::playOrPause()
{
    // The button never keeps a checked look; what it will do next is held in m_nPlayState alone.
    m_pBtnPlay->setChecked(false);
    // State 1 covers more than a pause: faster, slower, reverse and single frame set it too. After
    // a press on faster, the next press here therefore goes to normal speed and does not pause.
    switch (m_nPlayState) {
    case 0: playVideo(); break;
    case 1:
        // A running session resumes every window at once, so all of them leave the mode; otherwise
        // only the current window does.
        leaveScreenShotModes(m_bSyncPlay && m_pSyncSession);
        normalPlayVideo();
        break;
    default: pauseVideo(QStringLiteral("pause")); break;
    }
}

// --- play

void Widget_Playback::playVideo()
{
    if (!m_bSyncPlay) {
        Widget_Playback_Video* cur = currentWindow();
        if (!cur)
            return;
        cur->play();
        // The outcome of play() is read from the window's flags, so the button turns to pause only
        // if the window really plays.
        if (cur->m_bPlaying && !cur->m_bPaused)
            setPlayOrPauseState(true, 2);
        calendarLock(true);
        setControlBtnEnable(m_pTimeCtrl->getAllRecFilesCount(cur->getWndIndex()) > 0);
        return;
    }
    // A session is built from windows that start together, so nothing happens while any window
    // still plays.
    if (anyWindowPlaying())
        return;
    QList<Widget_Playback_Video*> started;
    for (Widget_Playback_Video* w : m_windows) {
        // The flag is set before play() on every window, also on those without records, which are
        // then skipped and never reach the session.
        w->m_bSyncPlay = true;
        if (m_pTimeCtrl->getAllRecFilesCount(w->getWndIndex()) > 0 && w->play()) {
            w->m_bPaused = false;
            started << w;
        }
    }
    if (started.isEmpty())
        return;
    // On failure startSyncSession has already closed the windows in this list and reset the page,
    // so there is nothing left to undo here.
    if (!m_pSyncSession && !startSyncSession(started))
        return;
    calendarLock(true);
}

bool Widget_Playback::startSyncSession(const QList<Widget_Playback_Video*>& started)
{
    // The device of window 0 carries the session.
    Widget_Playback_Video* first = m_windows.isEmpty() ? nullptr : m_windows.first();
    // If window 0 has no channel or device, no facade is found and the start fails, even when
    // other windows have begun to play; the failure path below then closes them.
    DeviceIteminfo* d = first && first->getChannel() ? first->getChannel()->getDevice() : nullptr;
    m_pSyncDev = d ? d->facade() : nullptr;
    m_syncHandles.clear();
    m_syncMembers.clear();
    // Two lists are filled side by side: bare handles for starting the group, and pairs that
    // remember which facade opened each handle. endSyncSession needs the pairs, since the windows
    // may belong to different devices.
    for (Widget_Playback_Video* w : started)
        if (w->playHandle()) {
            m_syncHandles << w->playHandle();
            m_syncMembers << qMakePair(w->m_pDevBase, w->playHandle());
        }
    if (m_pSyncDev && !m_syncHandles.isEmpty()) {
        _Stream_Params_ p;
        // The page itself is named as receiver and user of the session, apart from what the
        // windows receive for their own playback.
        p.receiver = this;
        p.user = this;
        m_pSyncSession = m_pSyncDev->startSyncPlayback(m_syncHandles, p);
    }
    if (m_pSyncSession) {
        // The clock starts only once there is a session to ask for its time. Row 0 of the time
        // control carries the pointer for all windows.
        m_pSyncTimer->start();
        m_pTimeCtrl->ShowPointer(0, true, true);
        m_pBtnPlayControl->setEnabled(true);
        setPlayOrPauseState(true, 2);
        return true;
    }
    // Members of a session that never started belong to no one: close them
    // here, or Stop and Stop all could never reach them.
    for (Widget_Playback_Video* w : started) {
        // Handle and facade are copied before stop(), because the window need not keep them
        // afterwards and the handle still has to be closed through its own facade.
        void* handle = w->playHandle();
        devBase* facade = w->m_pDevBase;
        w->stop();
        if (facade && handle)
            facade->stopRemotePlay(handle);
    }
    m_syncHandles.clear();
    m_syncMembers.clear();
    m_pSyncDev = nullptr;
    // 6 and 4 are the rungs next to normal speed 5, so the next faster or slower order begins one
    // step away from normal.
    m_nNextFaster = 6;
    m_nNextSlower = 4;
    setPlayOrPauseState(false, 0);
    // This comes after the windows were stopped, because calendarLock(false) unlocks nothing while
    // one of them still plays.
    calendarLock(false);
    // No session: the page leaves sync mode (its button and the panel's
    // switch with it) instead of showing a mode no window plays in.
    if (m_bSyncPlay && !anyWindowPlaying())
        onPlaySmartClicked(false);
    Msg().error(LoadStringFromID(7350));
    return false;
}

void Widget_Playback::playAll()
{
    if (m_bSyncPlay)
        return;
    // Windows that already play are left undisturbed, and those without a channel are passed over.
    for (Widget_Playback_Video* w : m_windows)
        if (!w->m_bPlaying && w->getChannel())
            w->play();
    // The calendar is locked if any window plays, but the button follows the current window only:
    // if that one did not start, the button stays as it was.
    if (anyWindowPlaying()) {
        calendarLock(true);
        if (Widget_Playback_Video* cur = currentWindow())
            if (cur->m_bPlaying && !cur->m_bPaused)
                setPlayOrPauseState(true, 2);
    }
}

// --- pause and normal play

void Widget_Playback::pauseVideo(const QString& operation)
{
    if (!m_bSyncPlay) {
        Widget_Playback_Video* cur = currentWindow();
        if (!cur)
            return;
        // The window makes the request itself, and m_bPaused afterwards tells whether it took
        // effect. If not, the button and a running recording stay as they are.
        cur->pause(operation);
        if (cur->m_bPaused) {
            setPlayOrPauseState(false, 1);
            if (cur->m_bRecording)
                cur->record();
        }
        return;
    }
    if (!m_pSyncSession || !m_pSyncDev)
        return;
    // A negative result is a refusal. It is tested before any flag changes, so the page never
    // shows a pause the session did not accept.
    if (m_pSyncDev->setPlayMode(m_pSyncSession, operationJson(operation).toUtf8().constData()) < 0)
        return;
    setPlayOrPauseState(false, 1);
    // The session pauses as a whole, so every window is marked, and record() is called only where
    // a recording is running.
    for (Widget_Playback_Video* w : m_windows) {
        w->m_bPaused = true;
        if (w->m_bRecording)
            w->record();
    }
}

void Widget_Playback::normalPlayVideo()
{
    if (!m_bSyncPlay) {
        Widget_Playback_Video* cur = currentWindow();
        if (!cur)
            return;
        if (cur->normalPlay() == 0) {
            // Tells the next faster or slower press that play is at normal speed again. Both
            // methods use it up: in single mode they pass it to the window as m_bAfterNormal and
            // clear it.
            m_bSpeedRestart = true;
            updateSpeedIcon(5);
            setPlayOrPauseState(true, 2);
            m_pPlayCtrl->SetCurPlaySpeed(5);
            cur->m_nSpeedStep = 5;
        }
        calendarLock(true);
        return;
    }
    if (!m_pSyncDev || !m_pSyncSession)
        return;
    m_bSpeedRestart = true;
    // Any result other than 0 counts as refused here, while pauseVideo refuses only negative ones.
    if (m_pSyncDev->setPlayMode(m_pSyncSession, operationJson(QStringLiteral("normal")).toUtf8().constData()) != 0)
        return;
    for (Widget_Playback_Video* w : m_windows)
        w->m_bPaused = false;
    emit updateSyncSpeed(QString());
    updateSpeedIcon(5);
    setPlayOrPauseState(true, 2);
    m_pPlayCtrl->SetCurPlaySpeed(5);
}

// --- speeds

int Widget_Playback::setSyncSpeedOrder(bool faster)
{
    // The step is taken from the ladder members, not from a parameter, so callers set
    // m_nNextFaster or m_nNextSlower first. Faster accepts 6 to 9 and slower 1 to 4; anything else
    // returns -1 before the device is asked.
    const int step = faster ? m_nNextFaster : m_nNextSlower;
    if ((faster && (step < 6 || step > 9)) || (!faster && (step < 1 || step > 4)))
        return -1;
    if (!m_pSyncDev || !m_pSyncSession)
        return -1;
    const int r = m_pSyncDev->setPlayMode(m_pSyncSession,
                                          operationJson(Widget_Playback_Video::operationOf(step)).toUtf8().constData());
    if (r >= 0) {
        // The video runs on at the new speed, yet the state becomes 1, so that the button offers
        // the way back to normal speed.
        setPlayOrPauseState(false, 1);
        emit updateSyncSpeed(Widget_Playback_Video::speedText(step));
    }
    return r;
}

void Widget_Playback::fasterVideo()
{
    if (!m_bSyncPlay) {
        Widget_Playback_Video* cur = currentWindow();
        if (!cur)
            return;
        // Hands the restart mark from the page to the window before faster() runs. It is cleared
        // at once, so that only the first change after normal speed carries it.
        if (m_bSpeedRestart)
            cur->m_bAfterNormal = true;
        m_bSpeedRestart = false;
        if (cur->m_bScreenShotMode)
            cur->videoScreenShot();
        cur->faster();
        setPlayOrPauseState(false, 1);
        return;
    }
    if (!m_pSyncSession)
        return;
    leaveScreenShotModes(true);
    // Going faster puts the slower ladder back on its first rung, 4, so a later press on slower
    // does not continue from an old position.
    m_nNextSlower = 4;
    // The callback reads m_nNextFaster at the moment it is called, so the order uses the value the
    // member holds then.
    Widget_Playback_Window::stepSyncSpeed(true, m_nNextFaster, m_bSpeedRestart, [this] { return setSyncSpeedOrder(true); });
}

void Widget_Playback::slowerVideo()
{
    if (!m_bSyncPlay) {
        Widget_Playback_Video* cur = currentWindow();
        if (!cur)
            return;
        if (m_bSpeedRestart)
            cur->m_bAfterNormal = true;
        m_bSpeedRestart = false;
        if (cur->m_bScreenShotMode)
            cur->videoScreenShot();
        cur->slower();
        setPlayOrPauseState(false, 1);
        return;
    }
    if (!m_pSyncSession)
        return;
    leaveScreenShotModes(true);
    // The mirror of fasterVideo: the faster ladder goes back to its first rung, 6.
    m_nNextFaster = 6;
    Widget_Playback_Window::stepSyncSpeed(false, m_nNextSlower, m_bSpeedRestart,
                                          [this] { return setSyncSpeedOrder(false); });
}

void Widget_Playback::setVideoWndSpeed(unsigned char step)
{
    if (m_bSyncPlay) {
        // A speed picked directly is first written to the ladder, because setSyncSpeedOrder reads
        // it from there. Step 2 sets m_nNextSlower to 2 and sends that order; step 7 does the same
        // through m_nNextFaster.
        if (step >= 1 && step <= 4) {
            m_nNextSlower = step;
            setSyncSpeedOrder(false);
        } else if (step == 5) {
            normalPlayVideo();
        } else {
            if (step >= 6 && step <= 9)
                m_nNextFaster = step;
            setSyncSpeedOrder(true);
        }
        updateSpeedIcon(step);
        return;
    }
    Widget_Playback_Video* cur = currentWindow();
    if (!cur)
        return;
    if (step == 5) {
        // Normal speed is the window's own request (it restarts the ladders).
        normalPlayVideo();
        return;
    }
    cur->setVideoSpeed(step);
    setPlayOrPauseState(false, 1);
    // The icon is drawn from the step the window now holds, which need not be the one asked for.
    updateSpeedIcon(static_cast<unsigned char>(cur->m_nSpeedStep));
}

void Widget_Playback::updateSpeed(unsigned int step)
{
    // sender() gives a window only when the call comes from that window's signal. Otherwise the
    // cast is null: button and icon stay untouched, and the controls are disabled at the end.
    auto* sender_ = qobject_cast<Widget_Playback_Video*>(sender());
    Widget_Playback_Video* cur = currentWindow();
    if (!m_bSyncPlay && sender_) {
        if (sender_->m_bPlaying && sender_->m_nPlayState == 2)
            setPlayOrPauseState(true, 2);
        else
            setPlayOrPauseState(false, unsigned(sender_->m_nPlayState));
        updateSpeedIcon(static_cast<unsigned char>(step));
    }
    // Runs in both modes, so the speed bar shows the reported step even when the icon was not
    // touched.
    m_pPlayCtrl->SetCurPlaySpeed(static_cast<unsigned char>(step));
    setControlBtnEnable(sender_ && cur && m_pTimeCtrl->getAllRecFilesCount(cur->getWndIndex()) > 0);
}

void Widget_Playback::showSpeedBar()
{
    const QPoint at = m_pControlBar->mapToGlobal(m_pBtnPlayControl->pos());
    // Places the bar under the button in screen coordinates. With the button at y 700 and 30 high,
    // the bar's top is at 700 + 29 + 6 = 735.
    m_pPlayCtrl->move(at.x(), at.y() + (m_pBtnPlayControl->height() - 1) + 6);
    // A second press on the button hides the bar again.
    m_pPlayCtrl->setVisible(m_pPlayCtrl->isHidden());
    // While the bar floats, a press elsewhere on the page closes it.
    if (m_pPlayCtrl->isVisible())
        qApp->installEventFilter(this);
}

void Widget_Playback::onBtnPlaySingleClicked()
{
    if (m_bSyncPlay)
        return;
    Widget_Playback_Video* cur = currentWindow();
    if (!cur)
        return;
    cur->single();
    // State 1 makes the next press on play leave frame stepping and return to normal play.
    setPlayOrPauseState(false, 1);
}

void Widget_Playback::reverseVideo()
{
    if (m_bSyncPlay)
        return;
    Widget_Playback_Video* cur = currentWindow();
    if (!cur)
        return;
    if (!ownDevice(cur->getChannel())) {
        Msg().warning(LoadStringFromID(1147));
        return;
    }
    // 0 means accepted. Only then is the screenshot mode left and the button changed, so a refused
    // request leaves the page as it was.
    if (cur->reverse() == 0) {
        if (cur->m_bScreenShotMode)
            cur->videoScreenShot();
        setPlayOrPauseState(false, 1);
    }
}

// --- seek and the synchronous clock

void Widget_Playback::changePlayPos(QTime time, int window)
{
    // A seek without a session first starts one through playVideo. That can fail, so the session
    // is tested again before it is used. The window argument plays no part in this mode.
    if (m_bSyncPlay) {
        if (!m_pSyncSession)
            playVideo();
        if (!m_pSyncSession || !m_pSyncDev)
            return;
        // The pointer gives only a time of day; the day comes from the calendar's selection, or
        // its current date if none is valid. A pointer at 14:30 seeks to 14:30:00 of that day.
        const QDateTime at(m_pCalendar->getSelectDate().isValid() ? m_pCalendar->getSelectDate() : m_pCalendar->GetCurrentDate(), time);
        const QJsonObject o{{QStringLiteral("curDateTime"), at.toString(QLatin1String(kTimeFormat))},
                            {QStringLiteral("isFeldin"), kFeldin}};
        m_pSyncDev->switchRemotePlayTime(m_pSyncSession,
                                         QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        return;
    }
    if (window < 0)
        return;
    // The window is found by its index, not by its place in the list. A seek may concern a window
    // that is not current, and then the button must not change.
    for (Widget_Playback_Video* w : m_windows)
        if (w->getWndIndex() == window) {
            w->changeVideoPlayTime(time);
            if (w->m_bPlaying && w == currentWindow())
                setPlayOrPauseState(!w->m_bPaused, w->m_bPaused ? 1 : 2);
            return;
        }
}

void Widget_Playback::syncClockTick()
{
    // A tick without a session does nothing, so the timer can do no harm between sessions.
    if (!m_pSyncDev || !m_pSyncSession)
        return;
    char buffer[64] = {0};
    if (m_pSyncDev->getRemotePlayTime(m_pSyncSession, buffer, 64) < 0)
        return;
    // Ends the text by force in case the call filled all 64 bytes; a time in the expected pattern
    // needs only 19 and the terminator.
    buffer[63] = 0;
    const QDateTime t = QDateTime::fromString(QString::fromUtf8(buffer), QLatin1String(kTimeFormat));
    for (Widget_Playback_Video* w : m_windows)
        w->refreshTitleTime();
    // A reply that does not parse leaves the pointer where it was, while the window titles have
    // been refreshed all the same.
    if (t.isValid())
        m_pTimeCtrl->SetPointerPos(0, t.time().hour(), t.time().minute(), t.time().second(), true);
}

// --- stop

void Widget_Playback::endSyncSession()
{
    // The clock stops first, so that no later tick asks a session that is being closed. The method
    // may be called without a session: the lists are then empty and the tests below skip the
    // device.
    m_pSyncTimer->stop();
    m_pTimeCtrl->ShowPointer(0, false, true);
    // The members' contexts first: the group still owns the members and
    // deletes them when it stops.
    for (const auto& m : qAsConst(m_syncMembers))
        if (m.first && m.second)
            m.first->stopRemotePlay(m.second);
    // The pairs are dropped before the group stops, since their handles are dead once the group
    // has deleted its members.
    m_syncMembers.clear();
    if (m_pSyncDev && m_pSyncSession)
        m_pSyncDev->stopRemotePlay(m_pSyncSession);
    m_syncHandles.clear();
    // The other methods test these two pointers to learn whether a session runs, so they must be
    // null as soon as it has ended.
    m_pSyncDev = nullptr;
    m_pSyncSession = nullptr;
    m_nNextFaster = 6;
    m_nNextSlower = 4;
}

void Widget_Playback::stopVideo()
{
    m_pBtnStop->setChecked(false);
    if (!m_pPlayCtrl->isHidden())
        m_pPlayCtrl->hide();
    if (!m_bSyncPlay) {
        Widget_Playback_Video* cur = currentWindow();
        if (!cur)
            return;
        cur->stop();
        updateSpeedIcon(5);
        setPlayOrPauseState(false, 0);
        m_pPlayCtrl->SetCurPlaySpeed(5);
        // The calendar and the sound button are shared by all windows, so they are reset only when
        // the last one has stopped.
        if (!anyWindowPlaying()) {
            calendarLock(false);
            setSoundButtonOff();
        }
        setControlBtnEnable(m_pTimeCtrl->getAllRecFilesCount(cur->getWndIndex()) > 0);
        return;
    }
    if (!m_pSyncSession)
        return;
    // The windows stop before the session closes. The handles are not lost by this, because
    // endSyncSession works from the pairs stored at the start.
    for (Widget_Playback_Video* w : m_windows)
        if (w->m_bPlaying)
            w->stop();
    endSyncSession();
    calendarLock(false);
    updateSpeedIcon(5);
    setPlayOrPauseState(false, 0);
    setSoundButtonOff();
    m_pPlayCtrl->SetCurPlaySpeed(5);
}

void Widget_Playback::stopAll()
{
    m_pBtnStopAll->setChecked(false);
    if (!m_pPlayCtrl->isHidden())
        m_pPlayCtrl->hide();
    // In synchronous mode no window is stopped here; the button for it is disabled in that mode,
    // and stopVideo ends the session.
    if (!m_bSyncPlay) {
        for (Widget_Playback_Video* w : m_windows)
            if (w->m_bPlaying)
                w->stop();
        calendarLock(false);
        setPlayOrPauseState(false, 0);
    }
    setSoundButtonOff();
}

void Widget_Playback::allStoppedCheck()
{
    // Acts only once the last window has ended. It also closes a session whose windows have all
    // finished, which would otherwise keep its clock running.
    if (anyWindowPlaying())
        return;
    if (m_bSyncPlay && m_pSyncSession)
        endSyncSession();
    calendarLock(false);
    m_pCalendar->clearAllRecordFlag();
    setPlayOrPauseState(false, 0);
}

void Widget_Playback::calendarLock(bool playing)
{
    // Locking is immediate, but unlocking is only a request: it is ignored while any window plays.
    // Callers that stop windows must therefore do so before passing false.
    if (playing) {
        m_pCalendar->setEnabled(false);
    } else if (!anyWindowPlaying()) {
        m_pCalendar->setEnabled(true);
        setSoundButtonOff();
        m_pPageCtrlBar->setControlbarhide();
    }
}

// --- the sync-play switch

void Widget_Playback::onPlaySmartClicked(bool on)
{
    // Smart search plays one window: the option panel's switch stays off too.
    if (m_bSmartSearch && on) {
        m_pBtnPlaySmart->setChecked(false);
        m_pOption->setRemotePlayWay(false);
        return;
    }
    // The mode cannot change during play. Both switches are put back: with synchronous play off
    // and a press asking for on, the button and the panel both return to off.
    if (anyWindowPlaying()) {
        Msg().warning(LoadStringFromID(823));
        m_pBtnPlaySmart->setChecked(m_bSyncPlay);
        m_pOption->setRemotePlayWay(!on);
        return;
    }
    m_bSyncPlay = on;
    m_pBtnPlaySmart->setChecked(on);
    m_pOption->setRemotePlayWay(on);
    // These four functions are not offered in synchronous mode. The casts give the list a single
    // element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(m_pBtnSmartSearch), static_cast<QWidget*>(m_pBtnPlayAll),
                       static_cast<QWidget*>(m_pBtnStopAll), static_cast<QWidget*>(m_pBtnFisheye)})
        w->setEnabled(!on);
    m_pPageCtrlBar->setSyncPlay(on);
    setPlayOrPauseState(false, 0);
    // Each window holds its own copy of the mode, which has to agree with the page's.
    for (Widget_Playback_Video* w : m_windows)
        w->m_bSyncPlay = on;
    Widget_Playback_Video* cur = currentWindow();
    setControlBtnEnable(cur && m_pTimeCtrl->getAllRecFilesCount(cur->getWndIndex()) > 0);
    m_pVideos->setCurPlayMode(on);
}

// The synchronous session's status reports (the windows report their own).
void Widget_Playback::onSyncStatus(const char* data)
{
    if (!m_bSyncPlay || !data)
        return;
    // Text that is not valid JSON gives an empty object, so the status matches neither case below
    // and the report is ignored.
    const QString status =
        QJsonDocument::fromJson(QByteArray(data)).object().value(QStringLiteral("status")).toString();
    // Either report ends the session for all windows, not just for one.
    if (status == QLatin1String("record no data") || status == QLatin1String("file play end"))
        stopVideo();
}

// --- sound

void Widget_Playback::onBtnSoundClicked()
{
    Widget_Playback_Video* cur = currentWindow();
    // Only the volume control is shown or hidden here; the window's sound is switched in
    // setSoundResp.
    if (cur)
        m_volWid->toggleShown(cur->m_bPlaying);
}

void Widget_Playback::setSoundResp(bool on)
{
    qCDebug(ztDebugLog) << "Widget_Playback::setSoundResp: " << (on ? "true" : "false");
    Widget_Playback_Video* cur = currentWindow();
    if (on) {
        // The volume is set after the sound is opened, so that the window takes over the level the
        // control shows. Without a current window only the button changes.
        if (cur) {
            cur->openSound();
            cur->setVolume(m_volWid->volume());
        }
        m_pBtnSound->setToolTip(LoadStringFromID(256));
        m_pBtnSound->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/Volume"), true), 3, 48, 6, 0);
    } else {
        if (cur)
            cur->closeSound();
        m_pBtnSound->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/Mute"), true), 3, 48, 6, 0);
    }
}

void Widget_Playback::setVolumeResp(int volume)
{
    if (Widget_Playback_Video* cur = currentWindow())
        cur->setVolume(volume);
}

void Widget_Playback::setSoundButtonOff()
{
    // Resets the control and the icon but makes no call to a window itself, so it can be used
    // after the windows have stopped.
    m_volWid->resetOff();
    m_pBtnSound->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/Mute"), true), 3, 48, 6, 0);
}

// --- clip and downloads

void Widget_Playback::resetVideoClipRespone()
{
    // Leaves clip mode without collecting any spans, so nothing is downloaded.
    m_bClipMode = false;
    m_pBtnClipVideo->setToolTip(LoadStringFromID(41));
    m_pBtnClipVideo->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/Cut"), true), 3, 48, 6, 0);
    m_pTimeCtrl->setVideoClipArgument();
}

bool Widget_Playback::clipSpans(QVector<ZTDownload_Cut>& spans)
{
    // False means the clip was refused. True with an empty list means there is nothing to
    // download, and clipVideo then simply ends clip mode.
    QDate day = m_pCalendar->getSelectDate();
    if (!day.isValid())
        day = m_pCalendar->GetCurrentDate();
    const QTime a = m_pTimeCtrl->getCutStartTime(), b = m_pTimeCtrl->getCutEndTime();
    auto packed = [&](const QTime& t) {
        return makeRecDateTime(day.year(), day.month(), day.day(), t.hour(), t.minute(), t.second());
    };
    auto span = [&](Widget_Playback_Video* w, int stream) {
        ZTDownload_Cut s;
        s.wndIndex = w->getWndIndex();
        // The markers may have been dragged past each other: 10:30 and 10:00 still give a span
        // from 10:00 to 10:30. Both ends lie on the same day.
        s.begin = packed(qMin(a, b));
        s.end = packed(qMax(a, b));
        s.channel = w->getChannel();
        s.records = m_pTimeCtrl->recordListOf(s.wndIndex);
        s.streamType = stream;
        spans << s;
    };
    // Only a search over four channels cuts several rows at once; for any other number the clip
    // concerns the selected row.
    if (m_pTimeCtrl->searchChlNum() != 4) {
        const int row = m_pTimeCtrl->GetCurSelWnd_();
        Widget_Playback_Video* w = nullptr;
        for (Widget_Playback_Video* v : m_windows)
            if (v->getWndIndex() == row)
                w = v;
        if (!w || !w->getChannel())
            return false;
        if (!ownDevice(w->getChannel())) {
            Msg().warning(LoadStringFromID(1170));
            return false;
        }
        // Equal markers make an empty span, which is reported here, while the four-row case below
        // passes over such rows silently.
        if (a == b) {
            Msg().error(LoadStringFromID(1179));
            return false;
        }
        // One row: the stream the window plays, as the four-row clip takes.
        span(w, getChannelstream(row).toInt());
        return true;
    }
    // Despite its name the value is used as a bit mask, one bit per row: 5 is binary 101 and
    // selects rows 0 and 2.
    const int mask = m_pTimeCtrl->GetCutCheckCount();
    for (int n = 0; n < m_windows.size(); ++n) {
        Widget_Playback_Video* w = nullptr;
        for (Widget_Playback_Video* v : m_windows)
            if (v->getWndIndex() == n)
                w = v;
        if (!w || !w->getChannel() || n > 3 || !(mask & (1 << n)) || m_pTimeCtrl->getAllRecFilesCount(n) <= 0)
            continue;
        const int stream = getChannelstream(n).toInt();
        if (!ownDevice(w->getChannel())) {
            Msg().warning(LoadStringFromID(1170));
            // One channel that does not qualify refuses the whole clip, so spans already collected
            // from earlier rows are thrown away.
            spans.clear();
            return false;
        }
        if (a == b)
            continue;
        span(w, stream);
    }
    return true;
}

void Widget_Playback::downloadRecordByTime(QVector<ZTDownload_Cut>& cuts)
{
    auto* content = new Widget_Playback_DownloadRecord_Cut;
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    int taken = 0;
    for (const ZTDownload_Cut& s : cuts) {
        // Without a rights object every channel counts as not permitted. A denied channel is
        // reported and skipped, and the others still go on.
        if (rights && rights->isPermissionChannelDownRecord(s.channel)) {
            content->SetCutInfo(s);
            ++taken;
        } else {
            Msg().error(LoadStringFromID(7805).arg(s.channel->itemName()));
        }
    }
    // Keeps the full request, including the spans that were denied.
    m_lastCuts = cuts;
    if (taken == 0) {
        // No dialog has received the content yet, so it must be deleted here.
        delete content;
        return;
    }
    content->InitDownloadWnd();
    Dialog_Base dialog(content, LoadStringFromID(72), nullptr, true, 0);
    dialog.setObjectName(QStringLiteral("downloadByTimeDialog"));
    dialog.activateWindow();
    dialog.raise();
    // exec() returns only when the dialog is closed, so clipVideo stays in clip mode until then.
    dialog.exec();
}

void Widget_Playback::clipVideo()
{
    Widget_Playback_Video* cur = currentWindow();
    if (!cur || m_pTimeCtrl->getAllRecFilesCount(cur->getWndIndex()) <= 0)
        return;
    // The first press turns clip mode on and shows the markers; the second collects the spans and
    // starts the download.
    if (!m_bClipMode) {
        m_bClipMode = true;
        m_pBtnClipVideo->setToolTip(LoadStringFromID(224));
        m_pBtnClipVideo->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/SaveView"), true), 3, 48, 6,
                                        0);
        m_pTimeCtrl->setVideoClipModel(true);
        m_pTimeCtrl->ShowDefaultThirtyMin();
        return;
    }
    QVector<ZTDownload_Cut> spans;
    // A refusal keeps clip mode on, so that the markers can be moved.
    if (!clipSpans(spans))
        return;
    if (!spans.isEmpty())
        downloadRecordByTime(spans);
    m_bClipMode = false;
    m_pBtnClipVideo->setToolTip(LoadStringFromID(41));
    m_pBtnClipVideo->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/Cut"), true), 3, 48, 6, 0);
    m_pTimeCtrl->setVideoClipModel(false);
    m_pTimeCtrl->setVideoClipArgument();
}

void Widget_Playback::openDownloadByFile()
{
    Widget_Playback_Video* cur = currentWindow();
    if (!cur)
        return;
    const int n = cur->getWndIndex();
    QList<_recfile_info_t>* records = m_pTimeCtrl->recordListOf(n);
    // A missing list and an empty one are treated alike, so the dialog never opens without
    // records.
    if (!records || records->isEmpty() || !cur->getChannel()) {
        Msg().warning(LoadStringFromID(824));
        return;
    }
    auto* content = new Widget_Playback_DownloadRecord_File;
    content->SetChannelInfo(cur->getChannel(), records);
    Dialog_Base dialog(content, LoadStringFromID(72), nullptr, true, 0);
    dialog.setObjectName(QStringLiteral("downloadByFileDialog"));
    dialog.activateWindow();
    dialog.raise();
    dialog.exec();
}
