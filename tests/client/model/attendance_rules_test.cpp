// The attendance rules store on a real "base" through its worker: round
// trips of every record kind read back by a new store, the in-memory copies
// around queued and failing writes, the leave save in one transaction, the
// working-day and holiday rules, and the start-up repair of an older file.
#include "attendance_test_env.h"

#include "databasework.h"
#include "model_servicelocator.h"
#include "ztattendanceconfigtable.h"
#include "ztattendanceschema.h"
#include "ztsqlstatement.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

using attendancetest::rows;

namespace {

// The values are chosen so that mixed-up fields show: Late and Leave_early differ, and so do the
// two flags and all four window ends that belong to one column pair.
basic dayShift()
{
    basic b;
    // Bits 5 and 6 give 32 + 64 = 96, the first column the row check in the round trip expects.
    b.Weekend_settings = (1 << 5) | (1 << 6);
    b.Late = 30;
    b.Leave_early = 15;
    b.No_sign_in = 1;
    b.Not_signed_out = 0;
    b.On_duty_time = QTime(8, 30);
    b.Off_duty_time = QTime(17, 30);
    // The store writes each window as one "start-end" text, with the Out window in the column
    // before the In window, so these four times come back as "17:30-18:00|08:00-08:30".
    b.In_effective_start = QTime(8, 0);
    b.In_effective_end = QTime(8, 30);
    b.Out_effective_start = QTime(17, 30);
    b.Out_effective_end = QTime(18, 0);
    return b;
}

// Compares field by field with EXPECT, so one run reports every field that differs. A field added
// to basic needs a line here, or its loss goes unnoticed.
void expectSameBasic(const basic& a, const basic& b)
{
    EXPECT_EQ(a.Weekend_settings, b.Weekend_settings);
    EXPECT_EQ(a.Late, b.Late);
    EXPECT_EQ(a.Leave_early, b.Leave_early);
    EXPECT_EQ(a.No_sign_in, b.No_sign_in);
    EXPECT_EQ(a.Not_signed_out, b.Not_signed_out);
    EXPECT_EQ(a.On_duty_time, b.On_duty_time);
    EXPECT_EQ(a.Off_duty_time, b.Off_duty_time);
    EXPECT_EQ(a.In_effective_start, b.In_effective_start);
    EXPECT_EQ(a.In_effective_end, b.In_effective_end);
    EXPECT_EQ(a.Out_effective_start, b.Out_effective_start);
    EXPECT_EQ(a.Out_effective_end, b.Out_effective_end);
}

// The default type 1 matters: a lookup that finds no holiday gives Holiday_type 0, so the tests
// can tell a hit from a miss by the type alone.
Holiday_data_ holiday(const QString& name, const QDate& first, int days, bool yearly, int grade = 0, int type = 1)
{
    Holiday_data_ h;
    h.Holiday = name;
    h.Date = first;
    h.Days = days;
    h.Annual_cycle = yearly;
    h.Grade = grade;
    h.Holiday_type = type;
    return h;
}

// Returns a heap record that the caller hands to insertWorkOvertimeData. When that call returns
// false, the record still belongs to the caller, who has to delete it. weekendLevel is the number
// of the level chosen for weekends, with 0 for none, and is the same on each record of one save.
schedule* level(const QString& weekday, const QString& sat, int weekendLevel, bool on = true)
{
    auto* s = new schedule;
    s->Level_state = on;
    s->Mon = s->Tue = s->Wed = s->Thu = s->Fri = weekday;
    s->Sat = s->Sun = sat;
    s->Hour_ratio = 1.5;
    s->Weekend_overtime = weekendLevel;
    return s;
}

// Holds the worker until released, so a queued job waits behind it.
struct WorkerGate {
    // Both semaphores start at 0: entered tells the test that the worker is inside the job, and
    // release keeps the worker there.
    QSemaphore entered, release;
    WorkerGate()
    {
        // The job reaches the semaphores through this, so the gate has to stay alive while the job
        // runs, and open() has to be called or the worker stays blocked and the jobs behind it
        // never run.
        ztBaseDB()->postSqlexec([this](ztDataBase*) {
            entered.release();
            release.acquire();
        });
        // Returns only once the worker is held, so a write posted after construction cannot have
        // run before open().
        entered.acquire();
    }
    void open() { release.release(); }
};

// The count is the total since the spy was made, not the number of new signals. A test that
// already waited for 2 therefore waits for 3 after one more write.
bool waitSaved(QSignalSpy& spy, int count = 1)
{
    return clienttest::waitFor([&] { return spy.count() >= count; });
}

} // namespace

// The first store lives in an inner block, so the later checks rest on the table and on a second
// store, not on the first one's memory.
TEST(AttendanceRules, EveryRecordKindRoundTripsThroughTheTable)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    {
        ztAttendanceConfigTable store;
        // The spy is set up before the first write, so no signal of a queued write can be missed.
        QSignalSpy saved(&store, &ztAttendanceConfigTable::rulesSaved);
        store.insertBasicRulesData(dayShift());
        store.insertHolidayData({holiday("Spring", QDate(2025, 4, 18), 3, false, 2),
                                 holiday("New Year", QDate(2024, 12, 31), 2, true, 3)});
        // All three records name weekend level 2. The save turns this into a flag: 1 on the record
        // whose key is 2, and 0 on the others.
        QMap<int, schedule*> levels{{1, level("0-2", "0-1", 2)}, {2, level("2-4", "1-8", 2)}, {3, level("4-8", "", 2)}};
        ASSERT_TRUE(store.insertWorkOvertimeData(levels));
        ASSERT_TRUE(store.saveLeaveData({"Paid", "Unpaid"}, {{"Paid", {"Annual", "Sick"}}, {"Unpaid", {"Personal"}}}));
        // Two signals are enough here: the basic rules and the holidays are saved in the queue and
        // report by signal, while the overtime and leave saves give their result as a return
        // value.
        ASSERT_TRUE(waitSaved(saved, 2));
        for (const QList<QVariant>& s : saved)
            EXPECT_TRUE(s.at(1).toBool());
        // The weekend level became a flag on its own row.
        EXPECT_EQ(store.getSchedule().value(1)->Weekend_overtime, 0);
        EXPECT_EQ(store.getSchedule().value(2)->Weekend_overtime, 1);
        EXPECT_EQ(store.getSchedule().value(3)->Weekend_overtime, 0);
    }
    EXPECT_EQ(rows(*dbs, "SELECT * FROM TAttendanceBasicRules;"),
              QStringList{"96|30|15|1|0|08:30|17:30|17:30-18:00|08:00-08:30"});
    EXPECT_EQ(rows(*dbs, "SELECT Overtime_level, Weekend_overtime, Mon, Sat FROM TAttendanceOvertimeSetting ORDER BY 1;"),
              (QStringList{"1|0|0-2|0-1", "2|1|2-4|1-8", "3|0|4-8|"}));
    EXPECT_EQ(rows(*dbs, "SELECT Holiday, Days, Holiday_type, Date, Grade, Annual_cycle FROM TAttendanceHolidaySetting;"),
              (QStringList{"Spring|3|1|2025-04-18|2|0", "New Year|2|1|2024-12-31|3|1"}));
    EXPECT_EQ(rows(*dbs, "SELECT L_Type, Type FROM TAttendanceType;"),
              (QStringList{"Paid|Annual", "Paid|Sick", "Unpaid|Personal"}));

    // A new store (the next start) reads what the first one wrote.
    ztAttendanceConfigTable again;
    expectSameBasic(again.getbasic(), dayShift());
    const QList<Holiday_data_> held = again.getholiday();
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held.at(1).Holiday, QStringLiteral("New Year"));
    EXPECT_EQ(held.at(1).Date, QDate(2024, 12, 31));
    EXPECT_TRUE(held.at(1).Annual_cycle);
    EXPECT_EQ(held.at(0).Grade, 2);
    ASSERT_EQ(again.getSchedule().size(), 3);
    EXPECT_EQ(again.getSchedule().value(2)->Weekend_overtime, 1);
    // A default QString equals an empty one, so this holds whether the empty band is read back as
    // null or as empty text.
    EXPECT_EQ(again.getSchedule().value(3)->Sat, QString());
    EXPECT_DOUBLE_EQ(again.getSchedule().value(1)->Hour_ratio, 1.5);
    // The list starts with an entry of its own to show that getGroupList appends and does not
    // clear.
    QStringList groups{"kept"};
    again.getGroupList(groups);
    EXPECT_EQ(groups, (QStringList{"kept", "Paid", "Unpaid"}));
    QMap<QString, QStringList> types;
    again.getChirdMap(types);
    EXPECT_EQ(types.value("Paid"), (QStringList{"Annual", "Sick"}));
    EXPECT_EQ(types.value("Unpaid"), QStringList{"Personal"});
    // The reads append.
    QList<Holiday_data_> list{Holiday_data_()};
    // One default record already in the list plus the two held ones make 3.
    again.getHolidayData(list);
    EXPECT_EQ(list.size(), 3);
}

// Rows are written past the store with plain SQL, so the reading side meets texts that the store's
// own writing might not produce.
TEST(AttendanceRules, StoredRowsAsTheyComeBack)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    {
        // No row: the times stay unset.
        ztAttendanceConfigTable empty;
        EXPECT_FALSE(empty.getbasic().On_duty_time.isValid());
        EXPECT_EQ(empty.getbasic().Late, 0);
        EXPECT_TRUE(empty.getholiday().isEmpty());
        EXPECT_TRUE(empty.getSchedule().isEmpty());
    }
    int code = -1;
    // The last two columns are the Out window and then the In window. The second row has "-" for
    // Out and "0830", without a dash, for In. The type rows put B between the two A rows, so
    // grouping cannot rely on neighbouring rows.
    dbs->sqlcipher("INSERT INTO TAttendanceBasicRules VALUES (1, 5, 5, 0, 0, '08:00', '17:00', '17:00-17:30', '07:30-08:00');"
                   "INSERT INTO TAttendanceBasicRules VALUES (2, 9, 9, 1, 1, '09:00', '18:00', '-', '0830');"
                   "INSERT INTO TAttendanceType VALUES ('A', 'a1'), ('B', 'b1'), ('A', 'a2');",
                   &code);
    ASSERT_EQ(code, 0);
    ztAttendanceConfigTable store;
    // The row returned last wins; an unset window is "-"; a window without
    // "-" has a start and no end.
    EXPECT_EQ(store.getbasic().Weekend_settings, 2);
    EXPECT_EQ(store.getbasic().On_duty_time, QTime(9, 0));
    EXPECT_FALSE(store.getbasic().Out_effective_start.isValid());
    EXPECT_FALSE(store.getbasic().Out_effective_end.isValid());
    EXPECT_FALSE(store.getbasic().In_effective_end.isValid());
    QMap<QString, QStringList> types;
    store.getChirdMap(types);
    EXPECT_EQ(types.value("A"), (QStringList{"a1", "a2"}));
    EXPECT_EQ(types.value("B"), QStringList{"b1"});
}

// Checks that the in-memory copy changes when a write is posted, not when the worker gets to it.
TEST(AttendanceRules, QueuedWritesShowAtOnceAndAnEmptyHolidayListEmptiesBoth)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    ztAttendanceConfigTable store;
    QSignalSpy saved(&store, &ztAttendanceConfigTable::rulesSaved);
    {
        WorkerGate gate;
        store.insertBasicRulesData(dayShift());
        store.insertHolidayData({holiday("Day", QDate(2025, 5, 1), 1, true)});
        // The job waits behind the gate, the lookups already use the new rules.
        expectSameBasic(store.getbasic(), dayShift());
        // The holiday is held for 2025-05-01 and recurs yearly, so the same day in 2026 finds it
        // while its row is still waiting to be written.
        EXPECT_EQ(store.isHoliday(QDate(2026, 5, 1)).Holiday, QStringLiteral("Day"));
        // The gate has to open before the wait below, as neither write can finish while the worker
        // is held.
        gate.open();
    }
    ASSERT_TRUE(waitSaved(saved, 2));
    EXPECT_EQ(rows(*dbs, "SELECT count(*) FROM TAttendanceHolidaySetting;"), QStringList{"1"});

    // An empty list is a real save: it deletes the stored rows and clears the copy, and it reports
    // success like any other.
    store.insertHolidayData({});
    ASSERT_TRUE(waitSaved(saved, 3));
    EXPECT_TRUE(saved.at(2).at(1).toBool());
    EXPECT_TRUE(store.getholiday().isEmpty());
    EXPECT_EQ(store.isHoliday(QDate(2026, 5, 1)).Holiday_type, 0);
    EXPECT_EQ(rows(*dbs, "SELECT count(*) FROM TAttendanceHolidaySetting;"), QStringList{"0"});
}

// Stores one good set of rules, adds triggers that refuse marked values, then checks for each kind
// of save that both the table and the memory return to the good set.
TEST(AttendanceRules, AFailingWriteKeepsTheStoredRulesAndSaysSo)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    ztAttendanceConfigTable store;
    QSignalSpy saved(&store, &ztAttendanceConfigTable::rulesSaved);
    store.insertBasicRulesData(dayShift());
    store.insertHolidayData({holiday("Old", QDate(2025, 1, 6), 1, false)});
    QMap<int, schedule*> oldLevels{{1, level("0-2", "0-8", 0)}};
    ASSERT_TRUE(store.insertWorkOvertimeData(oldLevels));
    ASSERT_TRUE(store.saveLeaveData({"Paid"}, {{"Paid", {"Annual"}}}));
    ASSERT_TRUE(waitSaved(saved, 2));

    int code = -1;
    // Each trigger refuses one marked value only, so other rows of the same save are accepted
    // first and the failure comes midway. ABORT undoes just the refused statement, so the old rows
    // come back only when the whole save is rolled back.
    dbs->sqlcipher("CREATE TRIGGER refuse_holiday BEFORE INSERT ON TAttendanceHolidaySetting WHEN NEW.Holiday = 'Bad' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                   "CREATE TRIGGER refuse_level BEFORE INSERT ON TAttendanceOvertimeSetting WHEN NEW.Overtime_level = 2 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                   "CREATE TRIGGER refuse_rules BEFORE INSERT ON TAttendanceBasicRules WHEN NEW.Late = 99 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                   "CREATE TRIGGER refuse_type BEFORE INSERT ON TAttendanceType WHEN NEW.Type = 'Bad' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                   &code);
    ASSERT_EQ(code, 0);

    // Holidays: the first row would go in, the second is refused.
    store.insertHolidayData({holiday("New", QDate(2025, 2, 3), 1, false), holiday("Bad", QDate(2025, 3, 3), 1, false)});
    // Late 99 sets off the trigger. Weekend_settings is changed too, so a copy restored only in
    // part would fail the comparison with dayShift().
    basic refused = dayShift();
    refused.Late = 99;
    refused.Weekend_settings = 0;
    store.insertBasicRulesData(refused);
    // A refused write signals as well, with false as its second argument, so the count goes from 2
    // to 4. The holidays were posted first and are therefore at index 2, the basic rules at index
    // 3.
    ASSERT_TRUE(waitSaved(saved, 4));
    EXPECT_FALSE(saved.at(2).at(1).toBool());
    EXPECT_EQ(saved.at(2).at(0).toInt(), int(ztAttendanceConfigTable::Holidays));
    EXPECT_FALSE(saved.at(3).at(1).toBool());
    EXPECT_EQ(rows(*dbs, "SELECT Holiday FROM TAttendanceHolidaySetting;"), QStringList{"Old"});
    EXPECT_EQ(rows(*dbs, "SELECT Late FROM TAttendanceBasicRules;"), QStringList{"30"});
    // The lookups are back on the stored rules.
    ASSERT_EQ(store.getholiday().size(), 1);
    EXPECT_EQ(store.isHoliday(QDate(2025, 1, 6)).Holiday, QStringLiteral("Old"));
    EXPECT_EQ(store.isHoliday(QDate(2025, 2, 3)).Holiday_type, 0);
    expectSameBasic(store.getbasic(), dayShift());

    // Overtime: blocking, false, the old level stays.
    schedule* mine1 = level("0-1", "", 0);
    schedule* mine2 = level("1-3", "", 0);
    // Level 1 is accepted and level 2 refused, so the old "0-2" band survives only if the deletion
    // and the first insert are both undone.
    EXPECT_FALSE(store.insertWorkOvertimeData({{1, mine1}, {2, mine2}}));
    delete mine1; // not taken by the store
    delete mine2;
    ASSERT_EQ(store.getSchedule().size(), 1);
    EXPECT_EQ(store.getSchedule().value(1)->Mon, QStringLiteral("0-2"));
    EXPECT_EQ(rows(*dbs, "SELECT Overtime_level, Mon FROM TAttendanceOvertimeSetting;"), QStringList{"1|0-2"});
    // The held record edited in place and handed back: it stays held, with
    // the stored band again.
    schedule* held = store.getSchedule().value(1);
    held->Mon = QStringLiteral("0-9");
    schedule* extra = level("1-3", "", 0);
    EXPECT_FALSE(store.insertWorkOvertimeData({{1, held}, {2, extra}}));
    delete extra;
    // The same pointer is still held after the failure, so a caller that keeps it does not point
    // at a deleted record; only its contents are set back.
    EXPECT_EQ(store.getSchedule().value(1), held);
    EXPECT_EQ(held->Mon, QStringLiteral("0-2"));

    // The leave save: both deletions and both inserts stand or fall together.
    EXPECT_FALSE(store.saveLeaveData({"Other"}, {{"Other", {"Fine", "Bad"}}}));
    EXPECT_EQ(rows(*dbs, "SELECT Leave_Type FROM TAttendanceLeaveSetting;"), QStringList{"Paid"});
    EXPECT_EQ(rows(*dbs, "SELECT L_Type, Type FROM TAttendanceType;"), QStringList{"Paid|Annual"});
}

// Uses the separate leave calls instead of saveLeaveData. The two deletions return their result,
// while the three inserts are queued and signal once each, hence the wait for 3.
TEST(AttendanceRules, LeaveOperationsOneByOne)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    ztAttendanceConfigTable store;
    QSignalSpy saved(&store, &ztAttendanceConfigTable::rulesSaved);
    // Deleting from an empty table counts as success.
    ASSERT_TRUE(store.deleteTypeData());
    ASSERT_TRUE(store.deleteLeaveTypeData());
    store.insertLeaveTypeData({"G1", "G2"});
    // The type rows come from the map alone: neither "ignored" nor "G9" from the second argument
    // turns up in a table. G2 is given first but stored last, because a QMap is walked in key
    // order.
    store.insertTypeData({{"G2", {"t3"}}, {"G1", {"t1", "t2"}}}, {"ignored"});
    store.insertTypeData({}, {"G9"});
    ASSERT_TRUE(waitSaved(saved, 3));
    EXPECT_EQ(rows(*dbs, "SELECT Leave_Type FROM TAttendanceLeaveSetting;"), (QStringList{"G1", "G2"}));
    // Groups in ascending order, each group's types in list order.
    EXPECT_EQ(rows(*dbs, "SELECT L_Type, Type FROM TAttendanceType;"), (QStringList{"G1|t1", "G1|t2", "G2|t3"}));
    int code = -1;
    // Without its table the deletion has to fail, which shows that the return value reflects the
    // statement's real outcome.
    dbs->sqlcipher("DROP TABLE TAttendanceType;", &code);
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(store.deleteTypeData());
}

TEST(AttendanceRules, WorkingDayAndHolidayRules)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    ztAttendanceConfigTable store;
    // The order of this list is part of the test. "October", "Graded" and "Yearly October" all
    // cover 2024-10-02, and the one held first is returned.
    store.insertHolidayData({
        holiday("October", QDate(2024, 10, 1), 3, false, 0),
        holiday("Leap", QDate(2024, 2, 29), 1, true, 0),
        holiday("Year end", QDate(2023, 12, 30), 5, true, 0),
        holiday("Graded", QDate(2024, 10, 2), 2, false, 2),
        holiday("Yearly October", QDate(2024, 10, 1), 3, true, 0),
    });
    // Weekend level 0 sets no flag, so Saturdays and Sundays are graded by their hour bands in the
    // first round.
    QMap<int, schedule*> levels{{1, level("0-2", "0-1", 0)}, {2, level("2-4", "1-8", 0)}, {3, level("", "", 0)}};
    // Level 3 gets a band on Monday only. It overlaps level 2's "2-4", so 3 hours fit both and the
    // lower level, 2, is the grade.
    levels.value(3)->Mon = QStringLiteral("2.5-4");
    levels.value(3)->Level_state = false;
    ASSERT_TRUE(store.insertWorkOvertimeData(levels));

    struct Cover {
        QDate date;
        const char* holiday; // "" none
    } covers[] = {
        {QDate(2024, 9, 30), ""},
        {QDate(2024, 10, 1), "October"},
        {QDate(2024, 10, 2), "October"}, // two cover it: the first held wins
        {QDate(2024, 10, 3), "October"},
        {QDate(2024, 10, 4), ""},
        {QDate(2025, 10, 3), "Yearly October"},
        {QDate(2023, 10, 2), ""},
        {QDate(2028, 2, 29), "Leap"},
        {QDate(2025, 2, 28), ""},
        {QDate(2025, 3, 1), ""},
        {QDate(2023, 12, 29), ""},
        {QDate(2023, 12, 30), "Year end"},
        {QDate(2024, 1, 3), "Year end"}, // the span begun the year before
        {QDate(2024, 1, 4), ""},
        {QDate(2026, 12, 31), "Year end"},
        {QDate(2027, 1, 1), "Year end"},
        {QDate(2027, 1, 3), "Year end"},
        {QDate(2023, 1, 2), ""}, // before its first year
    };
    // "Year end" starts on 30 December and runs 5 days, so it covers 30 and 31 December and 1 to 3
    // January; 4 January is out. "Leap" does not move to a neighbouring day in a year without 29
    // February. A yearly holiday does not reach back before its first date, so 2 January 2023
    // finds nothing.
    for (const Cover& c : covers) {
        const Holiday_data_ h = store.isHoliday(c.date);
        EXPECT_EQ(h.Holiday, QString::fromLatin1(c.holiday)) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(h.Holiday_type, *c.holiday ? 1 : 0) << c.date.toString(Qt::ISODate).toStdString();
    }

    // 2025-03-03 Monday, 2025-03-08 Saturday, 2025-03-09 Sunday.
    struct Grade {
        QDate date;
        float hours;
        int grade;
    } grades[] = {
        {QDate(2025, 3, 3), 1.5f, 1}, {QDate(2025, 3, 3), 2.f, 1},  {QDate(2025, 3, 3), 3.f, 2},
        {QDate(2025, 3, 3), 4.f, 2},  {QDate(2025, 3, 3), 0.f, 0},  {QDate(2025, 3, 3), 4.5f, 0},
        {QDate(2025, 3, 3), 0.25f, 1}, {QDate(2025, 3, 8), 5.f, 2}, {QDate(2025, 3, 9), 0.5f, 1},
        {QDate(2025, 3, 9), 9.f, 0},
        // The holiday's own grade first, for any hours.
        {QDate(2024, 10, 2), 0.f, 0}, // "October" (grade 0) is held first
    };
    for (const Grade& g : grades)
        EXPECT_EQ(store.getTodaytype(g.date, g.hours).Grade, g.grade)
            << g.date.toString(Qt::ISODate).toStdString() << " " << g.hours;

    // Level 3 (switched off) still counts: 2.5-4 on a Monday, behind level 2.
    EXPECT_TRUE(ztAttendanceConfigTable::bandHolds(QStringLiteral("2.5-4"), 3));
    // An empty band holds no hours, not even 0, so a level without a text for a day never matches
    // on it.
    EXPECT_FALSE(ztAttendanceConfigTable::bandHolds(QString(), 0));

    // A graded holiday held first, and a weekend level.
    store.insertHolidayData({holiday("Graded", QDate(2024, 10, 2), 2, false, 2)});
    EXPECT_EQ(store.getTodaytype(QDate(2024, 10, 2), 0).Grade, 2);
    // The two-day span also covers 3 October. 7 hours fit no band of that Thursday, so the grade 2
    // can only come from the holiday.
    EXPECT_EQ(store.getTodaytype(QDate(2024, 10, 3), 7).Grade, 2);
    // Level 3 becomes the weekend level. It then wins for any hours: half an hour on Sunday would
    // fit level 1's "0-1" but gives 3. The Monday below is still graded by its band.
    QMap<int, schedule*> weekend{{1, level("0-2", "0-1", 3)}, {3, level("", "", 3)}};
    ASSERT_TRUE(store.insertWorkOvertimeData(weekend));
    EXPECT_EQ(store.getTodaytype(QDate(2025, 3, 8), 0).Grade, 3);
    EXPECT_EQ(store.getTodaytype(QDate(2025, 3, 9), 0.5).Grade, 3);
    EXPECT_EQ(store.getTodaytype(QDate(2025, 3, 3), 1).Grade, 1);
}

// Takes the fresh base as the model, strips it down to an older state, and expects the repair to
// bring back exactly the same schema.
TEST(AttendanceRules, RepairAddsTheTablesAnOlderBaseLacks)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    const QString schema = QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name LIKE 'TAttendance%' OR "
                                          "name LIKE 'TPersonnel%' ORDER BY name;");
    // The query includes the sql text, so a repaired table has to match in its full definition and
    // not just in its name.
    const QStringList made = rows(*dbs, schema);
    EXPECT_EQ(made.size(), ztAttendanceSchema::createStatements().size());
    EXPECT_EQ(rows(*dbs, "PRAGMA user_version;"), QStringList{"2"});

    // A file of the previous template: none of the attendance tables, version 1.
    QString drop;
    for (const char* t : {"TAttendanceBasicRules", "TAttendanceOvertimeSetting", "TAttendanceHolidaySetting",
                          "TAttendanceLeaveSetting", "TAttendanceType", "TPersonnelManagement",
                          "TAttendanceFillCheck", "TAttendanceScene"})
        drop += QStringLiteral("DROP TABLE %1;").arg(QLatin1String(t));
    int code = -1;
    // The TGroup row stands for a user's data outside the dropped tables; it shows that the repair
    // adds to the file and does not rebuild it.
    dbs->sqlcipher(drop + "PRAGMA user_version = 1; INSERT INTO TGroup (Name, parentID) VALUES ('kept', 1);", &code);
    ASSERT_EQ(code, 0);
    // Makes sure that nothing the schema query finds is left, as a table missed by the drop list
    // would pass the comparison below without any repair.
    ASSERT_TRUE(rows(*dbs, schema).isEmpty());

    Model_ServiceLocator::repairDB();
    EXPECT_EQ(rows(*dbs, schema), made);
    EXPECT_EQ(rows(*dbs, "PRAGMA user_version;"), QStringList{"2"});
    EXPECT_EQ(rows(*dbs, "SELECT count(*) FROM TGroup WHERE Name = 'kept';"), QStringList{"1"});
    // Twice changes nothing.
    Model_ServiceLocator::repairDB();
    EXPECT_EQ(rows(*dbs, schema), made);
}
