// The record searches of the local playback page: month marks of the
// calendar, the day search of the search button, a dropped channel and a
// dropped group.
#include "widget_localplayback.h"

#include "cxmllanguage.h"
#include "globalarg.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "widget_localplayback_option.h"
#include "widget_localplayback_video.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevevents.h"
#include "ztgroupdata.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfotable.h"
#include "zttreemodel.h"
#include "ztdeltreeview.h"

#include <QTabWidget>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// One day-search job: the "Local" worker appends to this job's own list, and
// the list reaches the window only on the main thread, with the job's 1047.
// The job outlives a page that goes meanwhile and then drops its rows.
class DaySearchJob : public QObject
{
public:
    DaySearchJob(Widget_LocalPlayback* page, Widget_LocalPlayback_Video* window) : m_page(page), m_window(window) {}
    ~DaySearchJob() override { qDeleteAll(rows); }

    QList<ZTLocalRecordFileInfo*> rows;

protected:
    void customEvent(QEvent* event) override
    {
        if (int(event->type()) != DevEvent_LocalRecordIndex)
            return;
        if (m_page && m_window)
            m_page->dayJobDone(m_window, rows);
        deleteLater();
    }

private:
    QPointer<Widget_LocalPlayback> m_page;
    QPointer<Widget_LocalPlayback_Video> m_window;
};

QDate monthEnd(const QDate& start)
{
    return start.addDays(start.daysInMonth() - 1);
}

} // namespace

QList<ztChannelData*> Widget_LocalPlayback::checkedChannels() const
{
    if (m_pTab && m_pTab->currentIndex() == 1)
        return m_pDelTree->getmodelList();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    return tree ? tree->getLocalPlaybackCheckLs() : QList<ztChannelData*>();
}

void Widget_LocalPlayback::setLocalCheck(ztChannelData* channel, bool on)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !channel)
        return;
    const QModelIndex i = tree->indexFromObject(channel);
    if (i.isValid())
        tree->setData(i, on ? 2 : 0, 366);
}

void Widget_LocalPlayback::StartWaitForDialg()
{
    if (m_pWaitDlg)
        return;
    m_pWaitDlg = new WaitingDialog(nullptr, 1);
    m_pWaitDlg->Start();
    const QRect area(m_pVideosStackedWidget->mapToGlobal(QPoint(0, 0)), m_pVideosStackedWidget->size());
    m_pWaitDlg->move(area.center() - QPoint(m_pWaitDlg->width() / 2, m_pWaitDlg->height() / 2));
    m_pWaitDlg->exec();
}

void Widget_LocalPlayback::stopWaitDialog()
{
    if (!m_pWaitDlg)
        return;
    WaitingDialog* d = m_pWaitDlg;
    m_pWaitDlg = nullptr;
    d->Stop();
    // Possibly inside the dialog's own modal run.
    d->done(0);
    d->deleteLater();
}

// --- month marks

void Widget_LocalPlayback::setRecordFlags(quint64 mask)
{
    const QDate current = m_pCalendar->GetCurrentDate();
    for (int i = 0; i <= 30; ++i) {
        if (!(mask & (quint64(1) << i)))
            continue;
        const QDate day(current.year(), current.month(), i + 1);
        if (day.isValid())
            m_pCalendar->setRecordFlag(day);
    }
}

void Widget_LocalPlayback::localPbMonthSearchRespone(ztChannelData* channel, bool checked)
{
    if (!channel)
        return;
    if (!checked) {
        m_dayMasks.remove(channel->m_id);
        qDeleteAll(m_monthManual);
        m_monthManual.clear();
        m_pCalendar->clearAllRecordFlag();
        for (auto it = m_dayMasks.cbegin(); it != m_dayMasks.cend(); ++it)
            setRecordFlags(it.value());
        return;
    }
    const QDate current = m_pCalendar->GetCurrentDate();
    const QDate start(current.year(), current.month(), 1);
    const QDate end = monthEnd(start);
    if (ZTLocalManualRecordFileInfoTable* manual = Model_ServiceLocator::getManualRecordFile())
        manual->GetManualRecordbyChid(m_monthManual, channel->m_id, start, end);
    quint32 mask = 0;
    // Every day of the month a recording holds: one across midnight marks both.
    for (ZTLocalRecordFileInfo* r : m_monthManual) {
        if (!r->StartTime.isValid())
            continue;
        const QDate last = r->EndTime.isValid() && r->EndTime > r->StartTime ? r->EndTime.date() : r->StartTime.date();
        for (QDate d = qMax(r->StartTime.date(), start); d <= last && d <= end; d = d.addDays(1))
            mask |= quint32(1) << (d.day() - 1);
    }
    if (mask) {
        setRecordFlags(mask);
        m_dayMasks.insert(channel->m_id, mask);
    }
    ZTLocalRecordFileInfoTable table;
    table.searchRecByMon(channel->m_id, start, end, this);
    m_pBtnPlaySingle->setEnabled(false);
}

void Widget_LocalPlayback::localPbMonthSearchReqslot(ztChannelData* channel, bool checked)
{
    qDeleteAll(m_monthManual);
    m_monthManual.clear();
    localPbMonthSearchRespone(channel, checked);
    if (checked) {
        m_nSearchPending = 1;
        m_nReplies = 0;
        m_bDaySearch = false;
        StartWaitForDialg();
    }
}

void Widget_LocalPlayback::searchCalendarRecFilesByMonth()
{
    m_nSearchPending = 0;
    m_nReplies = 0;
    m_bDaySearch = false;
    m_dayMasks.clear();
    const QList<ztChannelData*> channels = checkedChannels();
    if (!channels.isEmpty()) {
        qDeleteAll(m_monthManual);
        m_monthManual.clear();
        for (ztChannelData* c : channels) {
            localPbMonthSearchRespone(c, true);
            ++m_nSearchPending;
        }
    }
    if (m_nSearchPending > 0)
        StartWaitForDialg();
}

void Widget_LocalPlayback::customEvent(QEvent* event)
{
    const int type = int(event->type());
    if (type == DevEvent_LocalMonthSearch) {
        auto* e = static_cast<QLocalPbDataEvent*>(event);
        setRecordFlags(e->GetSecond());
        // Joined with the manual days found before: a reply that replaced them
        // lost those marks at the next rebuild.
        m_dayMasks.insert(e->GetFirst(), m_dayMasks.value(e->GetFirst()) | e->GetSecond());
        ++m_nReplies;
        if (m_nReplies == m_nSearchPending)
            stopWaitDialog();
    }
    QFrame::customEvent(event);
}

// --- day search

int Widget_LocalPlayback::startDaySearches(Widget_LocalPlayback_Video* window, ztChannelData* channel,
                                           const QDateTime& from, const QDateTime& to)
{
    int started = 0;
    const QList<quint64> types = m_pOption->getRecordType();
    const auto job = [&](const std::function<bool(DaySearchJob*)>& start) {
        auto* j = new DaySearchJob(this, window);
        if (start(j))
            ++started;
        else
            delete j;
    };
    if (ZTLocalAlarmRecordFileInfoTable* alarm = Model_ServiceLocator::getAlarmRecordFile())
        job([&](DaySearchJob* j) { return alarm->searchRecByDay(types, channel->m_id, from, to, j, j->rows); });
    for (quint64 code : types) {
        if (code == 100) {
            job([&](DaySearchJob* j) {
                ZTLocalRecordFileInfoTable table;
                return table.searchRecByDay(channel->m_id, from, to, j, j->rows);
            });
        } else if (code == 200) {
            if (ZTLocalManualRecordFileInfoTable* manual = Model_ServiceLocator::getManualRecordFile())
                job([&](DaySearchJob* j) { return manual->GetManualRecordbyChid(j->rows, channel->m_id, from, to, j); });
        }
    }
    return started;
}

void Widget_LocalPlayback::onBtnSearchClicked()
{
    const QList<ztChannelData*> channels = checkedChannels();
    if (channels.isEmpty()) {
        Msg().warning(LoadStringFromID(1225));
        return;
    }
    for (Widget_LocalPlayback_Video* w : m_windows)
        w->resetRecordFileLs();
    if (!m_pCalendar->curMonthHasRecord())
        Msg().warning(LoadStringFromID(825));
    else if (!m_pCalendar->curDateHasRecord())
        Msg().warning(LoadStringFromID(1142));
    else if (anyWindowPlaying())
        Msg().warning(LoadStringFromID(826));
    else
        searchFileByDay();
}

void Widget_LocalPlayback::searchFileByDay()
{
    const QTime startTime = QTime::fromString(m_pOption->getStartTime(), QStringLiteral("hh:mm:ss"));
    const QTime endTime = QTime::fromString(m_pOption->getEndTime(), QStringLiteral("hh:mm:ss"));
    m_nSearchPending = 0;
    m_nReplies = 0;
    m_strNoRight.clear();
    const QDate day = m_pCalendar->getSelectDate();
    const QDateTime from(day, startTime);
    const QDateTime to(day, endTime);
    if (to < from) {
        Msg().error(LoadStringFromID(641));
        return;
    }
    const QList<ztChannelData*> channels = checkedChannels();
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    m_bDaySearch = true;
    for (int j = 0; j < channels.size() && j < m_nWndCount; ++j) {
        ztChannelData* channel = channels.at(j);
        Widget_LocalPlayback_Video* w = getPlaybackWndByIndex(j);
        if (!w || !channel)
            continue;
        if (rights && !rights->isPermissionChannelLocalplayBack(channel)) {
            m_strNoRight += channel->itemName() + QLatin1Char(' ');
            continue;
        }
        w->setCurChannel(channel);
        w->setSearchTimeInterval(from, to);
        m_nSearchPending += startDaySearches(w, channel, from, to);
    }
    if (m_nSearchPending <= 0) {
        m_bDaySearch = false;
        displayNoPermissionChInfo();
        return;
    }
    m_pBtnSearch->setEnabled(false);
    StartWaitForDialg();
}

void Widget_LocalPlayback::dayJobDone(Widget_LocalPlayback_Video* window, QList<ZTLocalRecordFileInfo*>& rows)
{
    window->fileList().append(rows);
    rows.clear();
    ++m_nReplies;
    if (m_nReplies != m_nSearchPending)
        return;
    m_nSearchPending = 1;
    m_nReplies = 0;
    // Every window with a channel or files reports once its files are
    // prepared; ending on the first report let the search end while other
    // windows still repaired and had no spans yet.
    m_repairWaiting.clear();
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (w->getChannel() || !w->fileList().isEmpty())
            m_repairWaiting.insert(w);
    if (m_repairWaiting.isEmpty()) {
        stopSearchFileByDay();
        return;
    }
    emit resetTimeCtrlBarRequest();
}

void Widget_LocalPlayback::repairDone()
{
    if (!m_bDaySearch || !m_repairWaiting.remove(sender()))
        return;
    ++m_nReplies;
    if (m_repairWaiting.isEmpty())
        stopSearchFileByDay();
}

void Widget_LocalPlayback::stopSearchFileByDay()
{
    m_bDaySearch = false;
    m_repairWaiting.clear();
    int withFiles = 0;
    int withChannel = 0;
    for (Widget_LocalPlayback_Video* w : m_windows) {
        if (w->getRecFileCount() > 0)
            ++withFiles;
        if (w->getChannel())
            ++withChannel;
    }
    if (withFiles == 0)
        Msg().warning(LoadStringFromID(155));
    else if (withFiles < withChannel)
        Msg().warning(LoadStringFromID(156));
    Widget_LocalPlayback_Video* cur = currentWindow();
    setControlBtnEnable(cur && cur->getRecFileCount() > 0);
    stopWaitDialog();
    displayNoPermissionChInfo();
    m_pBtnSearch->setEnabled(true);
}

void Widget_LocalPlayback::displayNoPermissionChInfo()
{
    if (m_strNoRight.isEmpty())
        return;
    m_strNoRight += LoadStringFromID(183);
    Msg().Popup(m_strNoRight, 0, false, false, 3000, true);
}

// --- drops

void Widget_LocalPlayback::dragSearhRespone(ztChannelData* channel, int wndIndex)
{
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (w->getChannel() == channel && w->getWndIndex() != wndIndex)
            return;
    Widget_LocalPlayback_Video* window = getPlaybackWndByIndex(wndIndex);
    if (!window || !channel)
        return;
    m_nSearchPending = 0;
    m_nReplies = 0;
    const QDate day = m_pCalendar->getSelectDate();
    const QDateTime from(day, QTime(0, 0, 0));
    const QDateTime to(day, QTime(23, 59, 59));
    window->setCurChannel(channel);
    window->setSearchTimeInterval(from, to);
    m_nSearchPending = startDaySearches(window, channel, from, to);
    if (m_nSearchPending > 0) {
        m_bDaySearch = true;
        m_pBtnSearch->setEnabled(false);
        StartWaitForDialg();
    }
}

void Widget_LocalPlayback::playDragVideo(int wndIndex)
{
    if (m_bSyncMode)
        return;
    Widget_LocalPlayback_Video* w = getPlaybackWndByIndex(wndIndex);
    if (!w)
        return;
    w->play(false);
    w->m_bDragSearch = false;
    applySound(w);
    if (w->m_bPlaying && !w->m_bPause)
        setPlayOrPauseState(true, 2);
    m_pCalendar->setEnabled(false);
    setControlBtnEnable(true);
}

void Widget_LocalPlayback::openDragDevResp(ztGroupData* group)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !group)
        return;
    QList<ztChannelData*> channels;
    tree->getChnsByGroupID(channels, group->m_id);
    for (Widget_LocalPlayback_Video* w : m_windows)
        if (w->m_bPlaying && channels.contains(w->getChannel())) {
            Msg().warning(LoadStringFromID(1299));
            return;
        }
    const QList<ztChannelData*> checked = tree->getLocalPlaybackCheckLs();
    int cursor = 0;
    for (ztChannelData* c : channels) {
        if (checked.size() == 16) {
            for (int p = cursor; p < m_windows.size(); ++p) {
                if (m_windows[p]->m_bPlaying)
                    continue;
                if (p < checked.size())
                    setLocalCheck(checked.at(p), false);
                setLocalCheck(c, true);
                ++cursor;
                break;
            }
        } else if (checked.size() <= 15) {
            setLocalCheck(c, true);
            ++cursor;
        }
    }
    if (!m_pCalendar->curDateHasRecord()) {
        for (ztChannelData* c : channels)
            setLocalCheck(c, false);
        Msg().warning(LoadStringFromID(1142));
        return;
    }
    cursor = 0;
    for (ztChannelData* c : channels) {
        int p = cursor;
        while (p < m_windows.size() && m_windows[p]->m_bPlaying)
            ++p;
        if (p >= m_windows.size())
            continue;
        Widget_LocalPlayback_Video* w = m_windows[p];
        dragSearhRespone(c, w->getWndIndex());
        w->play(false);
        cursor = p + 1;
    }
    // The smallest layout that shows the group, never more cells than windows.
    int layout = 1;
    if (m_layoutCounts.size() >= 2) {
        layout = -1;
        for (int n = 1; n < m_layoutCounts.size(); ++n)
            if (m_layoutCounts[n] >= channels.size() && m_layoutCounts[n] <= m_nWndCount) {
                layout = n;
                break;
            }
        if (layout < 0)
            for (int n = m_layoutCounts.size() - 1; n >= 1; --n)
                if (m_layoutCounts[n] <= m_nWndCount) {
                    layout = n;
                    break;
                }
        if (layout < 0)
            layout = 1;
    }
    if (layout >= m_nCurLayout)
        SetScreenLayout(layout);
}
