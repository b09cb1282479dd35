// The real program on a "base" made from the previous template (no
// attendance tables, schema version 1) that already holds a device: the
// start's repair adds the eight attendance tables, steps the version up and
// leaves the device row as it was; the registry's attendance stores read the
// new tables after the login.
#include "program_support.h"

using namespace programtest;

TEST(ProgramAttendance, AnOlderBaseGetsTheAttendanceTablesBesideItsDevices)
{
    AppFolder f(QStringLiteral("attendance"));
    ASSERT_TRUE(f.ok());
    const QStringList tables{"TAttendanceBasicRules", "TAttendanceFillCheck", "TAttendanceHolidaySetting",
                             "TAttendanceLeaveSetting", "TAttendanceOvertimeSetting", "TAttendanceScene",
                             "TAttendanceType", "TPersonnelManagement"};
    // The folder's template becomes the previous one, with a device in it.
    const QString templ = f.appDir() + QStringLiteral("/base.db");
    QString sql;
    for (const QString& t : tables)
        sql += QStringLiteral("DROP TABLE %1;").arg(t);
    sql += QStringLiteral("PRAGMA user_version = 1;"
                          "INSERT INTO TDevice (Name, Address, Port, User, GroupID) VALUES ('Kept recorder', "
                          "'127.0.0.1', 1, 'admin', 1);");
    int code = -1;
    const QString made = runTool(QStringLiteral("sqlite3"), {templ, sql}, &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("sqlite3"), {templ, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                                        "name LIKE 'TAttendance%';")})
                  .trimmed(),
              QStringLiteral("0"));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    run.kill();
    run.waitFinished(kWaitMs);

    const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
    const QString key = QStringLiteral("PRAGMA key='%1';").arg(sqlKey());
    const QString listed = runTool(QStringLiteral("sqlcipher"),
                                   {base, key + QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                               "AND (name LIKE 'TAttendance%' OR name LIKE "
                                                               "'TPersonnel%') ORDER BY name;")},
                                   &code);
    ASSERT_EQ(code, 0) << listed.toStdString();
    QStringList names = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.removeAll(QStringLiteral("ok"));
    EXPECT_EQ(names, tables) << run.output().toStdString();
    EXPECT_EQ(runTool(QStringLiteral("sqlcipher"), {base, key + QStringLiteral("PRAGMA user_version;")})
                  .remove(QStringLiteral("ok"))
                  .trimmed(),
              QStringLiteral("2"));
    EXPECT_EQ(runTool(QStringLiteral("sqlcipher"),
                      {base, key + QStringLiteral("SELECT Name, Address, Port, User FROM TDevice;")})
                  .remove(QStringLiteral("ok"))
                  .trimmed(),
              QStringLiteral("Kept recorder|127.0.0.1|1|admin"));
}

// The attendance rules tab in the real window: the home tile opens the face
// configuration page, its fourth tab shows the basic rules, whose save button
// writes the shown times to "base"; the holidays button shows the calendar.
TEST(ProgramAttendance, TheRulesTabSavesTheBasicRulesAndShowsTheHolidayCalendar)
{
    AppFolder f(QStringLiteral("attendance-rules"));
    ASSERT_TRUE(f.ok());
    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    const QPoint homeTab(217, 28), faceTile(homeTileX(18), 490);
    const QPoint attendanceTab(703, 77);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        x.click(homeTab);
        QThread::msleep(500);
        x.click(faceTile);
        QThread::msleep(1500);
        x.click(attendanceTab);
        QThread::msleep(1000);
        // The rest-day boxes of the basic rules, unchecked in a new base.
        return pixelsNear(x.grab(), QRect(760, 286, 12, 12), QColor(255, 255, 255)) > 60;
    }, kWaitMs)) << describe(x, QStringLiteral("attendance-no-tab"));
    x.grab().save(outputDir() + QStringLiteral("/attendance-rules-basic.png"));

    // Saturday and Sunday as rest days, then Save.
    x.click(QPoint(766, 292));
    x.click(QPoint(852, 292));
    QThread::msleep(300);
    x.click(QPoint(585, 722));
    const QString base = f.appDir() + QStringLiteral("/sqldatabase/base.db");
    const QString key = QStringLiteral("PRAGMA key='%1';").arg(sqlKey());
    QString stored;
    EXPECT_TRUE(waitPaced([&] {
        stored = runTool(QStringLiteral("sqlcipher"),
                         {base, key + QStringLiteral("SELECT Weekend_settings, On_duty_time, Off_duty_time, "
                                                     "In_effective_time, Out_effective_time FROM TAttendanceBasicRules;")})
                     .remove(QStringLiteral("ok"))
                     .trimmed();
        return stored == QLatin1String("96|08:30|17:30|08:00-08:30|17:30-18:00");
    }, kWaitMs)) << stored.toStdString();

    // The holidays: the calendar with today selected in the theme colour.
    x.click(QPoint(125, 170));
    ASSERT_TRUE(waitPaced([&] { return pixelsNear(x.grab(), QRect(700, 100, 560, 480), QColor(51, 110, 211)) > 2000; },
                          kWaitMs))
        << describe(x, QStringLiteral("attendance-no-calendar"));
    x.grab().save(outputDir() + QStringLiteral("/attendance-rules-holidays.png"));
}
