#include "ztattendanceschema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace ztAttendanceSchema {
// The same text as res/sqldatabase/base/60-attendance.sql, so a repaired file
// and a new one hold the same schema.
QStringList createStatements()
{
    return {
        QStringLiteral("CREATE TABLE TAttendanceBasicRules (Weekend_settings INTEGER NOT NULL DEFAULT 0, Late INTEGER NOT NULL DEFAULT 0, Leave_early INTEGER NOT NULL DEFAULT 0, No_sign_in INTEGER NOT NULL DEFAULT 0, Not_signed_out INTEGER NOT NULL DEFAULT 0, On_duty_time TEXT DEFAULT '', Off_duty_time TEXT DEFAULT '', Out_effective_time TEXT DEFAULT '-', In_effective_time TEXT DEFAULT '-')"),
        QStringLiteral("CREATE TABLE TAttendanceOvertimeSetting (Overtime_level INTEGER NOT NULL DEFAULT 0, Level_state INTEGER NOT NULL DEFAULT 0, Mon TEXT DEFAULT '', Tue TEXT DEFAULT '', Wed TEXT DEFAULT '', Thu TEXT DEFAULT '', Fri TEXT DEFAULT '', Sat TEXT DEFAULT '', Sun TEXT DEFAULT '', Hour_ratio REAL NOT NULL DEFAULT 0, Weekend_overtime INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE TAttendanceHolidaySetting (Holiday TEXT DEFAULT '', Days INTEGER NOT NULL DEFAULT 0, Holiday_type INTEGER NOT NULL DEFAULT 0, Date TEXT DEFAULT '', Grade INTEGER NOT NULL DEFAULT 0, Annual_cycle INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE TAttendanceLeaveSetting (Leave_Type TEXT DEFAULT '')"),
        QStringLiteral("CREATE TABLE TAttendanceType (L_Type TEXT DEFAULT '', Type TEXT DEFAULT '')"),
        QStringLiteral("CREATE TABLE TPersonnelManagement (ID INTEGER PRIMARY KEY AUTOINCREMENT, FACENAME TEXT DEFAULT '', GRPID INTEGER NOT NULL DEFAULT 0, SEX INTEGER NOT NULL DEFAULT 0, AGE INTEGER NOT NULL DEFAULT 0, IDCODE TEXT DEFAULT '', PHONE TEXT DEFAULT '', FEATURE TEXT DEFAULT '', FTVERION INTEGER NOT NULL DEFAULT 0, DeviceID INTEGER NOT NULL DEFAULT 0, FACEID INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX TPersonnelManagementDeviceID ON TPersonnelManagement (DeviceID)"),
        QStringLiteral("CREATE TABLE TAttendanceFillCheck (ID INTEGER PRIMARY KEY AUTOINCREMENT, personID INTEGER NOT NULL DEFAULT 0, StartTime TEXT DEFAULT '', EndTime TEXT DEFAULT '', MainType TEXT DEFAULT '', SubType TEXT DEFAULT '', Remark TEXT DEFAULT '')"),
        QStringLiteral("CREATE INDEX TAttendanceFillCheckPersonID ON TAttendanceFillCheck (personID)"),
        QStringLiteral("CREATE TABLE TAttendanceScene (ID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID INTEGER NOT NULL DEFAULT 0, ThemeName TEXT DEFAULT '', GroupIDList TEXT DEFAULT '', ChannelIDList TEXT DEFAULT '')"),
    };
}

namespace {

// The table or index a CREATE statement makes.
QString objectName(const QString& statement)
{
    const QStringList words = statement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.size() > 2 ? words.at(2) : QString();
}

} // namespace

void createMissingTables(QSqlQuery* query)
{
    if (!query)
        return;
    for (const QString& statement : createStatements()) {
        query->prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"));
        query->addBindValue(objectName(statement));
        if (!query->exec() || !query->next()) {
            qWarning() << "sql errno:" << query->lastError().text();
            continue;
        }
        if (query->value(0).toInt() > 0)
            continue;
        if (!query->exec(statement))
            qWarning() << "sql errno:" << query->lastError().text();
    }
    if (query->exec(QStringLiteral("PRAGMA user_version")) && query->next() && query->value(0).toInt() < kVersion)
        if (!query->exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion)))
            qWarning() << "sql errno:" << query->lastError().text();
    query->finish();
}

} // namespace ztAttendanceSchema
