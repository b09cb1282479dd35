// Record strategies, schedule rows and the channels of alarm and manual
// recordings on a real "Local" database: the day text form, names with the
// language prefix, the first strategy, deletions, the alarm-and-manual rows
// and the start-up load that the registry hands to the tree.
#include "local_record_fixture.h"
#include "local_record_receivers.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "localrecordschedulemodelmng.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztalarmandmanualschedule.h"
#include "ztlocalrecordstrategy.h"
#include "ztlocalrecordstrategytable.h"

#include <QListWidget>

#include <algorithm>

namespace {

QString repeat(const QString& cell, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += cell;
    return s;
}

// A blocking job behind the queued ones: they have run when it returns.
void drainLocal()
{
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([](ztDataBase*) {});
}

} // namespace

TEST(ScheduleDayText, RoundTripsThroughTheCellTable)
{
    // cells lists index and value by turns. The texts show the rules: a value keeps its low byte
    // (257 gives 1, 65535 gives 255), an entry that is negative or no number counts 0 but keeps
    // its place (so the 4 in x,-1,4 is cell 2), missing cells are 0 and those past the 48th are
    // dropped.
    struct Case {
        const char* name;
        QString text;         // what is read
        QList<int> cells;     // the cells it gives (index, value) pairs
        QString writtenBack;  // empty: the read text itself
    } cases[] = {
        {"no cell", repeat("0,", 48), {}, QString()},
        {"08:00 to 09:00 normal", repeat("0,", 16) + repeat("1,", 2) + repeat("0,", 30), {16, 1, 17, 1}, QString()},
        {"normal and alarm", QStringLiteral("3,") + repeat("0,", 47), {0, 3}, QString()},
        {"short text", QStringLiteral("2,2"), {0, 2, 1, 2}, QStringLiteral("2,2,") + repeat("0,", 46)},
        {"long text", repeat("1,", 50), {47, 1}, repeat("1,", 48)},
        {"past a byte", QStringLiteral("257,65535,") + repeat("0,", 46), {0, 1, 1, 255},
         QStringLiteral("1,255,") + repeat("0,", 46)},
        {"not a number", QStringLiteral("x,-1,4"), {2, 4}, QStringLiteral("0,0,4,") + repeat("0,", 45)},
        {"empty", QString(), {}, repeat("0,", 48)},
    };
    for (const Case& c : cases) {
        QList<QString> days;
        // The text goes to Saturday, the last row, so a wrong day offset shows; 6 * 48 = 288 is
        // its first cell.
        for (int d = 0; d < 7; ++d)
            days << (d == 6 ? c.text : repeat("0,", 48));
        // The caller owns the array that comes back and frees it with delete[].
        quint8* plan = ZTLocalRecordStrategy::quint642QbitArray(days);
        for (int i = 0; i + 1 < c.cells.size(); i += 2)
            EXPECT_EQ(plan[6 * 48 + c.cells[i]], c.cells[i + 1]) << c.name << " cell " << c.cells[i];
        int set = 0, want = 0;
        for (int i = 0; i < 7 * 48; ++i)
            set += plan[i] != 0;
        for (int i = 0; i + 1 < c.cells.size(); i += 2)
            want += c.cells[i + 1] != 0;
        // Here all 48 cells are set and the case lists just the last of them, so the count would
        // not agree.
        if (QString::fromLatin1(c.name) != QLatin1String("long text")) {
            EXPECT_EQ(set, want) << c.name << ": no other cell is set";
        }
        const QString back = ZTLocalRecordStrategy::QBitArray2String64(plan, 6);
        // Writing gives 48 entries with a comma after each, so short, long or empty text does not
        // come back as it was read; those cases spell out the result.
        EXPECT_EQ(back, c.writtenBack.isEmpty() ? c.text : c.writtenBack) << c.name;
        EXPECT_EQ(ZTLocalRecordStrategy::QBitArray2String64(plan, 0), repeat("0,", 48)) << "Sunday is row 0";
        delete[] plan;
    }
}

class Schedules : public LocalRecordTest
{
protected:
    // A manager of the test's own, not the registry's. init() can be called again: it replaces the
    // lists by what the database holds instead of adding to them.
    localrecordscheduleModelMng mng;
};

TEST_F(Schedules, TheFirstStrategyIsMadeWhenNoneExistsAndNamesShowTheLanguagePrefix)
{
    // Loading an empty table makes nothing; the first strategy is made when a list is filled.
    mng.init(nullptr);
    EXPECT_TRUE(mng.strategies().isEmpty());
    QListWidget list;
    mng.changescheduleStrategysToListWidget(&list);
    ASSERT_EQ(list.count(), 1);
    const QString name = LoadStringFromID(502).arg(qint64(-1));
    EXPECT_TRUE(name.endsWith(QStringLiteral("-1")));
    EXPECT_EQ(list.item(0)->text(), name);
    EXPECT_EQ(list.item(0)->sizeHint(), QSize(0, 25));
    // 96 is 48 entries of two characters. The new strategy starts with stream type 1, 30-minute
    // files and the same text for Sunday and Saturday.
    EXPECT_EQ(sql(QStringLiteral("select Name, LocalRecordStreamType, RecordType, TemplateType, switchFileTime, "
                                 "SundayPlan = SaturdayPlan, length(MondayPlan) from TLocalRecordStrategy;")),
              QStringLiteral("%1|1|0|0|30|1|96").arg(name));
    // A second fill makes none.
    mng.changescheduleStrategysToListWidget(&list);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalRecordStrategy;")), QStringLiteral("1"));

    // Stored names come back with the current prefix and their own number.
    sql(QStringLiteral("insert into TLocalRecordStrategy (Name, LocalRecordStreamType, RecordType, TemplateType, "
                       "SundayPlan, switchFileTime) values ('X-7', 0, 1, 4, '0,3,', 45), ('NoDash', 1, 0, 0, '', 30);"));
    mng.init(nullptr);
    ASSERT_EQ(mng.strategies().size(), 3);
    EXPECT_EQ(mng.getLocalRecordStrategy(0)->Name, LoadStringFromID(274) + QStringLiteral("-1"));
    ZTLocalRecordStrategy* x = mng.getLocalRecordStrategy(1);
    EXPECT_EQ(x->Name, LoadStringFromID(274) + QStringLiteral("-7"));
    EXPECT_EQ(x->LocalRecordStreamType, 0);
    EXPECT_EQ(x->RecordType, 1);
    EXPECT_EQ(x->TemplateType, 4);
    EXPECT_EQ(x->switchFileTime, 45);
    EXPECT_EQ(x->plan[1], 3);
    EXPECT_EQ(mng.getLocalRecordStrategy(2)->Name, QStringLiteral("NoDash")) << "shown as stored";
    // Indexes just below and above the three strategies give null and are no error, so callers
    // have to check the result.
    EXPECT_EQ(mng.getLocalRecordStrategy(-1), nullptr);
    EXPECT_EQ(mng.getLocalRecordStrategy(3), nullptr);
    EXPECT_EQ(mng.SearchLocalRecordStrategyById(x->ID), x);

    // File lengths the page cannot show are read as the nearest it can, so
    // the page and the recorder name the same length; none stored is 30.
    sql(QStringLiteral("delete from TLocalRecordStrategy;"));
    sql(QStringLiteral("insert into TLocalRecordStrategy (Name, switchFileTime) values ('A-1', 2), ('A-2', 0), "
                       "('A-3', 90), ('A-4', NULL), ('A-5', 5), ('A-6', 60);"));
    mng.init(nullptr);
    ASSERT_EQ(mng.strategies().size(), 6);
    // The range is 5 to 60: 2 and 0 rise to 5, 90 falls to 60, and the limits themselves stay.
    // NULL is told apart from a stored 0, which is why it gives 30 and not 5.
    const int read[] = {5, 5, 60, 30, 5, 60};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mng.getLocalRecordStrategy(i)->switchFileTime, read[i]) << i;
}

TEST_F(Schedules, SavedPlansAndDeletionsLeaveTheScheduleRows)
{
    mng.init(nullptr);
    ZTLocalRecordStrategy* s = mng.addRecordStratrgy(QStringLiteral("Plan-2"));
    ASSERT_NE(s, nullptr);
    s->plan[1 * 48 + 16] = 1; // Monday 08:00
    s->plan[6 * 48 + 47] = 3;
    s->switchFileTime = 5;
    EXPECT_TRUE(mng.SaveLocalRecordConfig(s));
    EXPECT_EQ(sql(QStringLiteral("select MondayPlan, SaturdayPlan, switchFileTime from TLocalRecordStrategy;")),
              QStringLiteral("%1|%2|5").arg(repeat("0,", 16) + "1," + repeat("0,", 31), repeat("0,", 47) + "3,"));
    const quint64 id = s->ID;
    sql(QStringLiteral("insert into TLocalRecordSchedule values (21, %1, 1, 1);").arg(id));

    zt_fake::PopupSpy popups;
    EXPECT_FALSE(mng.delRecordStratrgy(1));
    EXPECT_TRUE(popups.showedText(113));
    EXPECT_TRUE(mng.delRecordStratrgy(0));
    // The deletion goes through the database queue; without waiting for it the count could still
    // be 1.
    drainLocal();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TLocalRecordStrategy;")), QStringLiteral("0"));
    // The schedule row keeps the id of a strategy that is gone, also after a reload. Code that
    // goes from a schedule to its strategy therefore has to expect null from
    // SearchLocalRecordStrategyById().
    EXPECT_EQ(sql(QStringLiteral("select ChannelID, StrategyID from TLocalRecordSchedule;")),
              QStringLiteral("21|%1").arg(id));
    mng.init(nullptr);
    ASSERT_EQ(mng.schedules().size(), 1);
    EXPECT_EQ(mng.schedules()[0]->StrategyID, id);
    EXPECT_EQ(mng.SearchLocalRecordStrategyById(id), nullptr);
}

TEST_F(Schedules, OneAlarmAndManualRowPerChannel)
{
    mng.init(nullptr);
    mng.addAlarmManualStrategy(30, true);
    mng.addAlarmManualStrategy(30, true);
    mng.addAlarmManualStrategy(31, true);
    EXPECT_EQ(sql(QStringLiteral("select ChannelID, IsChecked, IsStart from TAlarmAndManualSchedule order by 1;")),
              QStringLiteral("30|1|0\n31|1|0"));
    mng.init(nullptr);
    ASSERT_EQ(mng.alarmManualSchedules().size(), 2);
    // No strategy stands behind such a row: its id is -1 as an unsigned number, the largest
    // quint64, and has to be compared as quint64(-1).
    EXPECT_EQ(mng.alarmManualSchedules()[0]->StrategyID, quint64(-1));
    // Repeated after a reload, so the duplicate has to be found among rows read from the database
    // and not just among those added in this run.
    mng.addAlarmManualStrategy(31, true);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TAlarmAndManualSchedule;")), QStringLiteral("2"));
}

TEST_F(Schedules, StartUpLoadIsCompleteWhenInitReturnsAndReachesTheTreeOnEvent1046)
{
    sql(QStringLiteral("insert into TLocalRecordStrategy (Name, switchFileTime) values ('A-1', 30);"
                       "insert into TLocalRecordSchedule values (5, 1, 1, 0), (6, 1, 0, 1);"
                       "insert into TAlarmAndManualSchedule values (9, 1, 0);"));
    // Made with new so that the test can delete it and then look at the getter, which has to
    // return null without the services.
    auto* made = new RegistryServices;
    Model_ServiceLocator* registry = made->registry();
    localrecordscheduleModelMng* services = Model_ServiceLocator::getLocalRecSchMng();
    ASSERT_NE(services, nullptr);
    ASSERT_NE(Model_ServiceLocator::getLocalRecFiles(), nullptr);
    // Made before init(), so that the hand-over that init() sets off finds its receiver.
    zt_fake::ScheduleHandOver tree(registry);
    services->init(registry);
    // No event loop ran: the lists were filled by the worker before init
    // returned.
    EXPECT_EQ(services->strategies().size(), 1);
    EXPECT_EQ(services->schedules().size(), 2);
    EXPECT_EQ(services->alarmManualSchedules().size(), 1);
    // The lists are full but the hand-over waits for the event loop, so between init() and the
    // first events the tree does not have the plans yet.
    EXPECT_EQ(tree.handOvers, 0);
    ASSERT_TRUE(clienttest::waitFor([&] { return tree.handOvers == 1; }));
    EXPECT_EQ(tree.scheduleChannels, (QList<quint64>{5, 6}));
    EXPECT_EQ(tree.alarmManualChannels, (QList<quint64>{9}));
    delete made;
    EXPECT_EQ(Model_ServiceLocator::getLocalRecSchMng(), nullptr);
}
