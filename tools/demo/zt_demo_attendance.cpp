// The demo's attendance rules: a day shift from 08:30 to 17:30 with its
// clock-in and clock-out windows, Saturday and Sunday off, three overtime
// grades, a holiday this month, a yearly holiday across New Year and two
// leave groups, written to the open "base" through the rules store.
#include "zt_demo_attendance.h"

#include "databasework.h"
#include "ztattendanceconfigtable.h"
#include "ztsqlstatement.h"

#include <QDate>

#include <cstdio>

namespace {

schedule* grade(const QString& weekdayBand, const QString& weekendBand, double ratio, int weekendLevel)
{
    auto* s = new schedule;
    s->Level_state = true;
    s->Mon = s->Tue = s->Wed = s->Thu = s->Fri = weekdayBand;
    s->Sat = s->Sun = weekendBand;
    s->Hour_ratio = ratio;
    s->Weekend_overtime = weekendLevel;
    return s;
}

} // namespace

int demoAttendance(const QDate& today)
{
    basic rules;
    rules.Weekend_settings = (1 << 5) | (1 << 6);
    // Wide enough for the board's designed day to read the same in the
    // report: Ada's 07:58 is her day's clock-in, Cleo's 37 and Eve's 51
    // minutes are late within the limit, Dan's and Eve's leaving 86 and 103
    // minutes early are early within it.
    rules.Late = 60;
    rules.Leave_early = 120;
    rules.On_duty_time = QTime(8, 30);
    rules.Off_duty_time = QTime(17, 30);
    rules.In_effective_start = QTime(7, 30);
    rules.In_effective_end = QTime(8, 30);
    rules.Out_effective_start = QTime(17, 30);
    rules.Out_effective_end = QTime(18, 0);

    Holiday_data_ company;
    company.Holiday = QStringLiteral("Company day");
    company.Date = QDate(today.year(), today.month(), 1).addDays(9);
    company.Days = 1;
    company.Holiday_type = 1;
    company.Grade = 2;
    Holiday_data_ newYear;
    newYear.Holiday = QStringLiteral("New Year");
    newYear.Date = QDate(today.year() - 1, 12, 31);
    newYear.Days = 3;
    newYear.Holiday_type = 1;
    newYear.Grade = 3;
    newYear.Annual_cycle = true;

    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        ok = ztAttendanceRulesSql::writeBasic(db, rules) &&
             ztAttendanceRulesSql::writeHolidays(db, {company, newYear});
    });
    ztAttendanceConfigTable store;
    // Weekend overtime counts at grade 2.
    ok = store.insertWorkOvertimeData({{1, grade("0-2", "0-4", 1.5, 2)},
                                       {2, grade("2-4", "4-8", 2, 2)},
                                       {3, grade("4-8", "8-12", 3, 2)}}) &&
         ok;
    ok = store.saveLeaveData({QStringLiteral("Paid leave"), QStringLiteral("Unpaid leave")},
                             {{QStringLiteral("Paid leave"), {QStringLiteral("Annual"), QStringLiteral("Sick")}},
                              {QStringLiteral("Unpaid leave"), {QStringLiteral("Personal")}}}) &&
         ok;
    std::printf("zt_demo_devices: attendance rules (day shift 08:30-17:30, weekend, three overtime grades, "
                "holidays \"%s\" and \"New Year\", two leave groups)%s\n",
                qPrintable(company.Date.toString(Qt::ISODate)), ok ? "" : " could not be written");
    return ok ? 0 : 1;
}
