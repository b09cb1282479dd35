/*
 * Keeps the alarm strategies and their linkage rows in memory, beside the database tables they are
 * loaded from, and answers which row applies to a channel and alarm type. Additions and deletions
 * go to the table first and reach the lists only when that worked. Channels refer to a strategy by
 * its ID, which the group tree receives at loading and is told to drop when the strategy is
 * deleted. Positions passed in are indexes into the strategy list.
 */
#include "ztalarmconfigmodelmng.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztalarmconfig.h"
#include "ztalarmconfigstrategy.h"
#include "ztalarmconfigtables.h"
#include "ztchannelalarmstrategy.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"

#include <QListWidget>
#include <QMutex>

namespace {

// The alarm types a strategy has rows for; the order is also that of the padding in
// getAlarmConfig.
constexpr int kStrategyTypes[] = {0, 1, 2, 8};
// Guards creating and resetting the instance, not the lists inside it.
QMutex s_createLock;
ZTAlarmConfigModelMng* s_mng = nullptr;

} // namespace

ZTAlarmConfigModelMng* ZTAlarmConfigModelMng::getAlarmConfigModelMng()
{
    QMutexLocker lock(&s_createLock);
    if (!s_mng) {
        s_mng = new ZTAlarmConfigModelMng;
        // Deletes whichever instance is current at program exit. It is set up once, and after
        // resetForTests it covers the next instance too.
        static struct Ender {
            ~Ender() { delete s_mng; }
        } ender;
    }
    return s_mng;
}

// Strategies and rows handed out earlier die with the instance; the next get loads everything
// anew.
void ZTAlarmConfigModelMng::resetForTests()
{
    QMutexLocker lock(&s_createLock);
    delete s_mng;
    s_mng = nullptr;
}

// Runs with s_createLock held, so nothing called from here may ask for the manager again: the
// mutex is not recursive and would deadlock.
ZTAlarmConfigModelMng::ZTAlarmConfigModelMng()
{
    m_strategies = ZTAlarmConfigStrategyTable().getAllStrategy();
    m_rows = ZTAlarmConfigTable().getAllStrategys();
    QList<ZTChannelAlarmStrategy*> bound = ZTChannelAlarmStrategyTable().getAllChannelAlarmStrategys();
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->initTreeForAlarmCOnfigStategyIDs(bound);
    qDeleteAll(bound);
}

ZTAlarmConfigModelMng::~ZTAlarmConfigModelMng()
{
    qDeleteAll(m_strategies);
    qDeleteAll(m_rows);
}

void ZTAlarmConfigModelMng::changeAlarmConfigStrategysToListWidget(QListWidget* list)
{
    if (!list)
        return;
    // An empty list gets a first strategy, so there is something to select. If storing it fails,
    // the widget stays unfilled.
    if (m_strategies.isEmpty())
        addAlarmConfigStrategy(LoadStringFromID(502).arg(1));
    for (const ZTAlarmConfigStrategy* s : qAsConst(m_strategies)) {
        auto* item = new QListWidgetItem(s->Name);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, 25));
        list->addItem(item);
    }
}

ZTAlarmConfigStrategy* ZTAlarmConfigModelMng::addAlarmConfigStrategy(const QString& name)
{
    auto* s = new ZTAlarmConfigStrategy;
    s->Name = name;
    if (!ZTAlarmConfigStrategyTable().addAlarmConfigStrateg(s)) {
        Msg().error(LoadStringFromID(503));
        delete s;
        return nullptr;
    }
    m_strategies << s;
    // The rows copy s->ID, so they are made only after the strategy is stored.
    addAlarmConfig(s);
    return s;
}

bool ZTAlarmConfigModelMng::addAlarmConfig(ZTAlarmConfigStrategy* strategy)
{
    if (!strategy)
        return false;
    QList<ZTAlarmConfig*> made;
    bool all = true;
    for (int type : kStrategyTypes) {
        auto* r = new ZTAlarmConfig(strategy->ID, nullptr);
        r->AlarmType = type;
        if (ZTAlarmConfigTable().addAlarmStrategy(r)) {
            m_rows << r;
            made << r;
        } else {
            delete r;
            all = false;
        }
    }
    if (all)
        return true;
    Msg().error(LoadStringFromID(504));
    // Taken out of m_rows before they are deleted, so no dangling pointers stay there. The list
    // thus gains all four rows or none.
    for (ZTAlarmConfig* r : qAsConst(made))
        m_rows.removeOne(r);
    qDeleteAll(made);
    return false;
}

bool ZTAlarmConfigModelMng::delAlarmConfigStrategy(int position)
{
    if (position < 0 || position >= m_strategies.size()) {
        Msg().warning(LoadStringFromID(113));
        return false;
    }
    ZTAlarmConfigStrategy* s = m_strategies.at(position);
    // The strategy goes with its rows and bindings or not at all, so the
    // list always shows what the table holds.
    if (!s || !ZTAlarmConfigStrategyTable().delAlarmConfigStrateg(s)) {
        Msg().error(LoadStringFromID(55));
        return false;
    }
    // The rows and the tree are found by s->ID, so s itself is deleted last.
    delAlarmConfig(s);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->delTreeForAlarmStategyID(qint64(s->ID));
    m_strategies.removeAt(position);
    delete s;
    return true;
}

bool ZTAlarmConfigModelMng::delAlarmConfig(ZTAlarmConfigStrategy* strategy)
{
    if (!strategy)
        return false;
    int dropped = 0;
    // Runs backwards, so that taking a row out does not shift those still to be checked.
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows.at(i)->StrategyID == strategy->ID) {
            delete m_rows.takeAt(i);
            ++dropped;
        }
    }
    return dropped > 2;
}

// Stored rows come first, then padding up to four. With rows of types 0 and 2 the result is 0, 2,
// 1, 8. Padding belongs to the manager but is not in m_rows, so getAlarmCoconfig does not find it.
QList<ZTAlarmConfig*> ZTAlarmConfigModelMng::getAlarmConfig(int position)
{
    QList<ZTAlarmConfig*> out;
    if (position < 0 || position >= m_strategies.size() || !m_strategies.at(position))
        return out;
    const quint64 id = m_strategies.at(position)->ID;
    QList<int> present;
    for (ZTAlarmConfig* r : qAsConst(m_rows))
        if (r->StrategyID == id) {
            out << r;
            present << r->AlarmType;
        }
    // Padding rows take the types the strategy lacks, in the order 0, 1, 2, 8.
    for (int type : kStrategyTypes) {
        if (out.size() >= 4)
            break;
        if (present.contains(type))
            continue;
        auto* pad = new ZTAlarmConfig(id, this);
        pad->AlarmType = type;
        out << pad;
    }
    return out;
}

// Stored rows from getAlarmConfig are the manager's own objects, so an edit already counts for
// lookups before it is written, and nothing here undoes it if the write fails.
bool ZTAlarmConfigModelMng::SaveAlarmConfig(ZTAlarmConfig* row)
{
    return ZTAlarmConfigTable().modifyAlarmStrategy(row);
}

ZTAlarmConfig* ZTAlarmConfigModelMng::getAlarmCoconfig(ztChannelData* channel, int alarmType) const
{
    if (!channel)
        return nullptr;
    for (ZTAlarmConfig* r : m_rows)
        if (qint64(r->StrategyID) == channel->m_alarmStrategyId && r->AlarmType == alarmType)
            return r;
    return nullptr;
}

// Unlike getAlarmConfig this adds no padding, so the list can be shorter than four or empty.
QList<ZTAlarmConfig*> ZTAlarmConfigModelMng::getAlarmCoconfigs(ztChannelData* channel) const
{
    QList<ZTAlarmConfig*> out;
    if (!channel)
        return out;
    for (ZTAlarmConfig* r : m_rows)
        if (qint64(r->StrategyID) == channel->m_alarmStrategyId)
            out << r;
    return out;
}

ZTAlarmConfigStrategy* ZTAlarmConfigModelMng::SearchAlarmStrategyById(quint64 id) const
{
    for (ZTAlarmConfigStrategy* s : m_strategies)
        if (s->ID == id)
            return s;
    return nullptr;
}
