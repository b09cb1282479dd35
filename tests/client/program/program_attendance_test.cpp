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
