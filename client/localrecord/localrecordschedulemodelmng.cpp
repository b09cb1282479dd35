/*
 * Owns the listed objects through raw pointers and reads and writes the strategies through
 * temporary table objects. init replaces all three lists. Adding or deleting a strategy goes to
 * the table first and changes the list only when that succeeds, so the two stay in step. Callers
 * get the list's own pointers, which die with delRecordStratrgy or the next init.
 */
#include "localrecordschedulemodelmng.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztalarmandmanualschedule.h"
#include "ztlocalrecordscheduletable.h"
#include "ztlocalrecordstrategy.h"
#include "ztlocalrecordstrategytable.h"

#include <QListWidget>
#include <QMutexLocker>

localrecordscheduleModelMng::localrecordscheduleModelMng(QObject* parent) : QObject(parent) {}

localrecordscheduleModelMng::~localrecordscheduleModelMng()
{
    qDeleteAll(m_strategys);
    qDeleteAll(m_schedules);
    qDeleteAll(m_alarmManual);
}

void localrecordscheduleModelMng::init(QObject* receiver)
{
    {
        // Freeing the old strategies and reading the new ones share one lock, so a reader on
        // another thread meets neither freed entries nor a half-filled list.
        QMutexLocker lock(&m_mutex);
        qDeleteAll(m_strategys);
        m_strategys.clear();
        ZTLocalRecordStrategyTable().getAllStrategys(m_strategys);
    }
    qDeleteAll(m_schedules);
    m_schedules.clear();
    ZTLocalRecordScheduleTable().getAllLocalRecordSchedules(m_schedules, receiver);
    qDeleteAll(m_alarmManual);
    m_alarmManual.clear();
    if (!m_pAlarmManualTable)
        m_pAlarmManualTable = new ztAlarmAndManualSchedule(this);
    // The worker runs its jobs in order: this blocking read returns after
    // the two queued ones.
    m_pAlarmManualTable->GetAlarmAndManualSchedule(m_alarmManual);
}

ZTLocalRecordStrategy* localrecordscheduleModelMng::getLocalRecordStrategy(int index)
{
    return index < 0 || index >= m_strategys.size() ? nullptr : m_strategys.at(index);
}

ZTLocalRecordStrategy* localrecordscheduleModelMng::SearchLocalRecordStrategyById(quint64 id)
{
    for (ZTLocalRecordStrategy* s : m_strategys)
        if (s && s->ID == id)
            return s;
    return nullptr;
}

ZTLocalRecordStrategy* localrecordscheduleModelMng::addRecordStratrgy(const QString& name)
{
    auto* s = new ZTLocalRecordStrategy;
    s->Name = name;
    if (!ZTLocalRecordStrategyTable().addRecordStrategy(s)) {
        Msg().error(LoadStringFromID(1075));
        delete s;
        return nullptr;
    }
    // Locked only after the table write. The caller must not hold the mutex already: a plain
    // QMutex cannot be locked twice by one thread.
    QMutexLocker lock(&m_mutex);
    m_strategys.append(s);
    return s;
}

// Takes no lock itself, so the caller holds the mutex, as delStraTegy does. Pointers to the
// strategy are dead once this returns true.
bool localrecordscheduleModelMng::delRecordStratrgy(int index)
{
    if (index < 0 || index >= m_strategys.size()) {
        Msg().warning(LoadStringFromID(113));
        return false;
    }
    ZTLocalRecordStrategy* s = m_strategys.at(index);
    if (!s) {
        Msg().error(LoadStringFromID(1076));
        return false;
    }
    if (!ZTLocalRecordStrategyTable().delRecordStrategy(s->ID)) {
        Msg().error(LoadStringFromID(10000));
        return false;
    }
    m_strategys.removeAt(index);
    delete s;
    return true;
}

bool localrecordscheduleModelMng::SaveLocalRecordConfig(ZTLocalRecordStrategy* strategy)
{
    return ZTLocalRecordStrategyTable().modifyRecordStrategy(strategy);
}

void localrecordscheduleModelMng::changescheduleStrategysToListWidget(QListWidget* list)
{
    // An empty list first gets one strategy. The -1 supplies both hyphen and number: a text
    // "Schedule%1" becomes "Schedule-1", and the next one added gets number 2.
    if (m_strategys.isEmpty())
        addRecordStratrgy(LoadStringFromID(502).arg(qint64(-1)));
    if (!list)
        return;
    for (ZTLocalRecordStrategy* s : m_strategys) {
        auto* item = new QListWidgetItem(s->Name, list);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, 25));
    }
}

void localrecordscheduleModelMng::addAlarmManualStrategy(quint64 channelId, bool checked)
{
    // A channel has at most one row here: a repeated call keeps the first row and its check state.
    for (ZTLocalRecordPlan* p : m_alarmManual)
        if (p->ChannelID == channelId)
            return;
    auto* row = new ZTLocalRecordPlan;
    row->ChannelID = channelId;
    row->IsChecked = checked;
    m_alarmManual.append(row);
    if (!m_pAlarmManualTable)
        m_pAlarmManualTable = new ztAlarmAndManualSchedule(this);
    m_pAlarmManualTable->AddAlarmAndManualSchedule(row);
}
