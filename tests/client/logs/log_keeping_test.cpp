// The keeping time with an injected clock: the cutoff per setting, the
// timer to the next midnight, re-armed by its own tick.
#include "logs_test_util.h"

#include "ztappsettings.h"
#include "ztclock.h"
#include "ztlog.h"
#include "ztlogtimer.h"

#include <gtest/gtest.h>

#include <QTimer>

using zt_fake::ClientDatabases;

namespace {

class LogKeepingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()); }
    // The clock and the settings are shared by the whole process, so a frozen time or a leftover
    // key would reach later tests.
    void TearDown() override
    {
        ZtClock::setClock(nullptr);
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("gen/logkeepingtime"));
    }
    // Freezes the clock at this instant; it does not advance by itself. The text must include
    // milliseconds, or it does not parse.
    void at(const QString& when)
    {
        const QDateTime t = QDateTime::fromString(when, "yyyy-MM-dd hh:mm:ss.zzz");
        ZtClock::setClock([t] { return t; });
    }
    // The rows of each table that survive, as their times.
    QString survivors()
    {
        DataBaseWrap::getSqlDB("Alarm")->sendSqlexec([](ztDataBase*) {}); // queued deletions ran
        // UNION ALL keeps duplicates, so a time that survives in all three tables appears three
        // times. A table missed by the deletion shows up as a wrong number of copies.
        return db.sqlite3Alarm("SELECT group_concat(HappenTime, ',') FROM (SELECT HappenTime FROM TAlarmLog UNION ALL "
                               "SELECT HappenTime FROM TSystemLog UNION ALL SELECT HappenTime FROM TOperationLog ORDER BY 1);")
            .trimmed();
    }
    // Replaces the content of all three tables with the same times, so each deletion rule is
    // checked on each table.
    void fill(const QStringList& times)
    {
        QString s;
        for (const char* table : {"TAlarmLog", "TSystemLog", "TOperationLog"})
            for (const QString& t : times)
                s += QString("INSERT INTO %1 (HappenTime) VALUES ('%2');").arg(table, t);
        db.sqlite3Alarm("DELETE FROM TAlarmLog; DELETE FROM TSystemLog; DELETE FROM TOperationLog;" + s);
    }
    QTimer* timer() { return Model_ServiceLocator::getTimer()->timer(); }

    ClientDatabases db{clienttest::appDir()};
};

} // namespace

TEST_F(LogKeepingTest, CutoffPerSettingAndTimerToMidnight)
{
    struct Row {
        QVariant setting; // invalid: no key
        QString now;
        QStringList rows;
        QString kept;
        int intervalMs;
    };
    // The times sit on both sides of the 15-day and 7-day cutoffs, with one exactly on each.
    const QStringList may = {"2026-05-05 23:59:59", "2026-05-06 00:00:00", "2026-05-06 00:00:01", "2026-05-12 23:59:59",
                             "2026-05-14 00:00:00", "2026-05-14 00:00:01", "2026-05-20 09:00:00"};
    auto triple = [](const QStringList& times) {
        QStringList out;
        for (const QString& t : times)
            out << t << t << t;
        return out.join(',');
    };
    // Today counts as one of the days kept: 15 days on May 20 put the cutoff at May 6 00:00:00,
    // and a row exactly on it goes. The interval runs to the next midnight in whole seconds: 14
    // hours give 50400000, 29.75 seconds give 29000, and midnight itself gives a full day, not 0.
    // A missing or non-numeric setting keeps 7 days.
    const Row rows[] = {
        {1, "2026-05-20 10:00:00.000", may,
         triple({"2026-05-06 00:00:01", "2026-05-12 23:59:59", "2026-05-14 00:00:00", "2026-05-14 00:00:01",
                 "2026-05-20 09:00:00"}),
         50400000},
        {QVariant(), "2026-05-20 10:00:00.000", may, triple({"2026-05-14 00:00:01", "2026-05-20 09:00:00"}), 50400000},
        {"many", "2026-05-20 23:59:30.250", may, triple({"2026-05-14 00:00:01", "2026-05-20 09:00:00"}), 29000},
        {2, "2026-05-20 00:00:00.000", {"2026-04-20 23:59:59", "2026-04-21 00:00:00", "2026-04-21 00:00:01"},
         triple({"2026-04-21 00:00:01"}), 86400000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting.toString().toStdString() + " at " + r.now.toStdString());
        if (r.setting.isValid())
            ZTAppSettingItemBase::settings()->setValue(QStringLiteral("gen/logkeepingtime"), r.setting);
        else
            ZTAppSettingItemBase::settings()->remove(QStringLiteral("gen/logkeepingtime"));
        fill(r.rows);
        at(r.now);
        ZTLog::delLogsAndSetLogTimer();
        EXPECT_EQ(survivors(), r.kept);
        EXPECT_TRUE(timer()->isActive());
        EXPECT_FALSE(timer()->isSingleShot());
        EXPECT_EQ(timer()->interval(), r.intervalMs);
    }
    EXPECT_EQ(ZTLog::getDaysFromIndex(0), 7);
    EXPECT_EQ(ZTLog::getDaysFromIndex(1), 15);
    EXPECT_EQ(ZTLog::getDaysFromIndex(2), 30);
    // An index outside the choices falls back to 7 days.
    EXPECT_EQ(ZTLog::getDaysFromIndex(5), 7);
}

TEST_F(LogKeepingTest, TheTicksOwnRunRearmsItForTheFollowingMidnight)
{
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("gen/logkeepingtime"), 0);
    at("2026-05-20 10:00:00.000");
    ZTLog::delLogsAndSetLogTimer();
    ASSERT_EQ(timer()->interval(), 50400000);

    // Midnight has come: the tick deletes the day that fell out and re-arms.
    fill({"2026-05-14 12:00:00", "2026-05-15 00:00:01"});
    // The clock has to be moved before the timer starts, since the tick reads it.
    at("2026-05-21 00:00:00.000");
    timer()->start(1); // stands for the long wait; the tick itself runs
    // start(1) also set the interval to 1, so any other value shows that the tick has re-armed the
    // timer.
    ASSERT_TRUE(clienttest::waitFor([&] { return timer()->interval() != 1; }, 5000));
    EXPECT_EQ(timer()->interval(), 86400000);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(survivors(), "2026-05-15 00:00:01,2026-05-15 00:00:01,2026-05-15 00:00:01");
}
