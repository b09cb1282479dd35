/*
 * Stores the attendance rules in the "base" database and answers which holiday or overtime level a
 * day falls under. Reads and writes are handed as jobs to the database worker; a write empties its
 * table and inserts the new rows inside one transaction, while plain row-adding jobs skip the
 * emptying. Queued writes change the in-memory copy first, then post their outcome back to the
 * object's thread, where a generation number decides whether a failure may still restore the
 * stored rules. The overtime save blocks instead, because it has to settle who owns the record
 * pointers before returning. The lookups at the end use memory only, so they never wait for the
 * database.
 */
#include "ztattendanceconfigtable.h"

#include "databasework.h"
#include "ztsqlstatement.h"

#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <algorithm>

// Uses the numbering of QDate::dayOfWeek(). A day outside 1 to 7, such as the 0 of an invalid
// date, gives a null string, which bandHolds() rejects, so such a day matches no level.
QString schedule::band(int dayOfWeek) const
{
    switch (dayOfWeek) {
    case 1: return Mon;
    case 2: return Tue;
    case 3: return Wed;
    case 4: return Thu;
    case 5: return Fri;
    case 6: return Sat;
    case 7: return Sun;
    default: return QString();
    }
}

namespace {

// Reading and writing share this format, so a stored time parses back to the same value. Seconds
// are dropped on writing: 08:30:45 is stored as "08:30".
const QString kTimeFormat = QStringLiteral("hh:mm");

// An unset time becomes empty text, so a window with neither end set is stored as "-";
// splitWindow() turns that back into two unset times.
QString windowText(const QTime& start, const QTime& end)
{
    return start.toString(kTimeFormat) + QLatin1Char('-') + end.toString(kTimeFormat);
}

// Inverse of windowText(): "08:00-09:30" gives 08:00 and 09:30. Text that does not match the
// format gives an invalid QTime rather than an error.
void splitWindow(const QString& text, QTime& start, QTime& end)
{
    // split() returns at least one part, even for empty text; value(0) would also tolerate an
    // empty list.
    const QStringList parts = text.split(QLatin1Char('-'));
    start = QTime::fromString(parts.value(0), kTimeFormat);
    // A text without "-" has no end: the end stays unset.
    end = parts.size() > 1 ? QTime::fromString(parts.at(1), kTimeFormat) : QTime();
}

// The blocking worker calls of the store; without a running worker nothing
// runs (the store then keeps its empty copies).
bool runBlocking(const sqlCallback& job)
{
    if (!DataBaseWrap::isWorkerRunning(QStringLiteral("base")))
        return false;
    // Waits for the job, so callers may capture locals by reference. They take their outcome from
    // a captured variable, not from this return value.
    return ztBaseDB()->sendSqlexec(job);
}

// Returns before the job has run, so a job must capture its data by value; a reference to a
// caller's local would dangle.
void runQueued(const sqlCallback& job)
{
    ztBaseDB()->postSqlexec(job);
}

// One job's statements in one transaction; false when any failed (then
// nothing of them stays).
template <class F>
bool inTransaction(ztDataBase* db, F&& statements)
{
    // A missing or closed connection counts as a failed write, so the queued writers go on to
    // their restore path instead of reporting success.
    if (!db || !db->isOpen())
        return false;
    if (!ztDataBase::beginTransaction(db))
        return false;
    // The callable returns nothing: its early returns only stop further statements. Success or
    // failure is what the commit reports.
    statements();
    return ztDataBase::commitTransaction(db);
}

} // namespace

namespace ztAttendanceRulesSql {

// Fills the caller's struct from the table. With no rows the struct keeps the values it came with
// and the result is still true; false means the query could not run.
bool readBasic(ztDataBase* db, basic& rules)
{
    if (!db || !db->isOpen())
        return false;
    if (!db->execSql(QStringLiteral("SELECT Weekend_settings,Late,Leave_early,No_sign_in,Not_signed_out,On_duty_time,"
                                    "Off_duty_time,Out_effective_time,In_effective_time  FROM TAttendanceBasicRules;")))
        return false;
    QSqlQuery* q = db->getQuery();
    // Values are taken by position, so the indexes must follow the column order of the SELECT. If
    // there were several rows, the last one would win.
    while (q->next()) {
        rules.Weekend_settings = q->value(0).toInt();
        rules.Late = q->value(1).toInt();
        rules.Leave_early = q->value(2).toInt();
        rules.No_sign_in = q->value(3).toInt();
        rules.Not_signed_out = q->value(4).toInt();
        rules.On_duty_time = QTime::fromString(q->value(5).toString(), kTimeFormat);
        rules.Off_duty_time = QTime::fromString(q->value(6).toString(), kTimeFormat);
        splitWindow(q->value(7).toString(), rules.Out_effective_start, rules.Out_effective_end);
        splitWindow(q->value(8).toString(), rules.In_effective_start, rules.In_effective_end);
    }
    // Ends the SELECT on the connection's query object, so that it does not hold its read lock
    // into the next statement.
    q->finish();
    return true;
}

// Appends to the list without clearing it, so a caller that wants only the stored holidays must
// pass an empty one.
bool readHolidays(ztDataBase* db, QList<Holiday_data_>& holidays)
{
    if (!db || !db->isOpen())
        return false;
    if (!db->execSql(QStringLiteral("SELECT Holiday,Days,Holiday_type,Date,Grade,Annual_cycle FROM TAttendanceHolidaySetting;")))
        return false;
    QSqlQuery* q = db->getQuery();
    while (q->next()) {
        Holiday_data_ h;
        h.Holiday = q->value(0).toString();
        h.Days = q->value(1).toInt();
        h.Holiday_type = q->value(2).toInt();
        // Only the first ten characters are parsed, so "2024-05-01 00:00:00" still gives 1 May
        // 2024. Unreadable text gives an invalid date, and covers() never matches such a holiday.
        h.Date = QDate::fromString(q->value(3).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        h.Grade = q->value(4).toInt();
        h.Annual_cycle = q->value(5).toInt() != 0;
        holidays.append(h);
    }
    q->finish();
    return true;
}

// Allocates one record per row and leaves ownership with the map's holder. The Weekend_overtime
// read here is the per-row flag, not the number of the chosen level.
bool readLevels(ztDataBase* db, QMap<int, schedule*>& levels)
{
    if (!db || !db->isOpen())
        return false;
    if (!db->execSql(QStringLiteral("SELECT Overtime_level,Level_state,Mon,Tue,Wed,Thu,Fri,Sat,Sun,Hour_ratio,"
                                    "Weekend_overtime FROM TAttendanceOvertimeSetting;")))
        return false;
    QSqlQuery* q = db->getQuery();
    while (q->next()) {
        auto* s = new schedule;
        s->Level_state = q->value(1).toInt() != 0;
        s->Mon = q->value(2).toString();
        s->Tue = q->value(3).toString();
        s->Wed = q->value(4).toString();
        s->Thu = q->value(5).toString();
        s->Fri = q->value(6).toString();
        s->Sat = q->value(7).toString();
        s->Sun = q->value(8).toString();
        s->Hour_ratio = q->value(9).toDouble();
        s->Weekend_overtime = q->value(10).toInt();
        const int level = q->value(0).toInt();
        // If the map already has a record for this level, from an earlier row or from the caller,
        // it is freed before insert() overwrites its pointer; otherwise it would leak. Deleting
        // the null default does nothing.
        delete levels.value(level, nullptr);
        levels.insert(level, s);
    }
    q->finish();
    return true;
}

// Replaces the whole table content: emptying it first keeps it at one row, and the shared
// transaction keeps the old row if the insert fails.
bool writeBasic(ztDataBase* db, const basic& r)
{
    return inTransaction(db, [&] {
        if (!db->execSql(QStringLiteral("DELETE FROM TAttendanceBasicRules")))
            return;
        ztSqlStatement insert(db, QStringLiteral(
            "INSERT INTO TAttendanceBasicRules(Weekend_settings,Late,Leave_early,No_sign_in,Not_signed_out,On_duty_time,"
            "Off_duty_time,Out_effective_time,In_effective_time) VALUES(:Weekend_settings,:Late,:Leave_early,:No_sign_in,"
            ":Not_signed_out,:On_duty_time,:Off_duty_time,:Out_effective_time,:In_effective_time)"));
        // Values are bound by position, so this chain must keep the order of the placeholders
        // above.
        insert.bind(r.Weekend_settings).bind(r.Late).bind(r.Leave_early).bind(r.No_sign_in).bind(r.Not_signed_out)
            .bind(r.On_duty_time.toString(kTimeFormat)).bind(r.Off_duty_time.toString(kTimeFormat))
            .bind(windowText(r.Out_effective_start, r.Out_effective_end))
            .bind(windowText(r.In_effective_start, r.In_effective_end));
        insert.exec();
    });
}

// Rewrites the full list rather than comparing rows, so an empty list simply leaves the table
// empty.
bool writeHolidays(ztDataBase* db, const QList<Holiday_data_>& holidays)
{
    return inTransaction(db, [&] {
        if (!db->execSql(QStringLiteral("DELETE FROM TAttendanceHolidaySetting")))
            return;
        for (const Holiday_data_& h : holidays) {
            ztSqlStatement insert(db, QStringLiteral(
                "INSERT INTO TAttendanceHolidaySetting(Holiday,Days,Holiday_type,Date,Grade,Annual_cycle) "
                "VALUES(:Holiday,:Days,:Holiday_type,:Date,:Grade,:Annual_cycle)"));
            insert.bind(h.Holiday).bind(h.Days).bind(h.Holiday_type).bind(h.Date.toString(QStringLiteral("yyyy-MM-dd")))
                .bind(h.Grade).bind(h.Annual_cycle ? 1 : 0);
            // Stops at the first failed row, since the transaction as a whole is then lost anyway.
            if (!insert.exec())
                return;
        }
    });
}

// Expects Weekend_overtime to hold the chosen level in every record. With level 2 chosen, the rows
// for levels 1, 2 and 3 get 0, 1 and 0. Records taken from getSchedule() hold the flag instead, so
// the chosen level must be set in them again before they are saved.
bool writeLevels(ztDataBase* db, const QMap<int, schedule*>& levels)
{
    return inTransaction(db, [&] {
        if (!db->execSql(QStringLiteral("DELETE FROM TAttendanceOvertimeSetting")))
            return;
        for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
            const schedule* s = it.value();
            // A null entry has nothing to store and gets no row.
            if (!s)
                continue;
            ztSqlStatement insert(db, QStringLiteral(
                "INSERT INTO TAttendanceOvertimeSetting(Overtime_level,Level_state,Mon,Tue,Wed,Thu,Fri,Sat,Sun,Hour_ratio,"
                "Weekend_overtime) VALUES(:Overtime_level,:Level_state,:Mon,:Tue,:Wed,:Thu,:Fri,:Sat,:Sun,:Hour_ratio,"
                ":Weekend_overtime)"));
            insert.bind(it.key()).bind(s->Level_state ? 1 : 0).bind(s->Mon).bind(s->Tue).bind(s->Wed).bind(s->Thu)
                .bind(s->Fri).bind(s->Sat).bind(s->Sun).bind(s->Hour_ratio)
                .bind(s->Weekend_overtime == it.key() ? 1 : 0);
            if (!insert.exec())
                return;
        }
    });
}

} // namespace ztAttendanceRulesSql

using namespace ztAttendanceRulesSql;

// Loads the three in-memory copies with blocking reads, so the lookups can be used as soon as the
// object exists.
ztAttendanceConfigTable::ztAttendanceConfigTable(QObject* parent)
    : QObject(parent)
    , m_basic(new basic)
{
    // Registers the enum by the name used in the signal, so that rulesSaved can also pass through
    // queued connections.
    qRegisterMetaType<ztAttendanceConfigTable::SavedRules>("ztAttendanceConfigTable::SavedRules");
    getBasicRulesData(*m_basic);
    getHolidayData(m_holidays);
    getWorkOvertimeData(m_levels);
}

ztAttendanceConfigTable::~ztAttendanceConfigTable()
{
    // The queued writes report back to this object: let them run first (the
    // reports still on their way go with the object).
    runBlocking([](ztDataBase*) {});
    // The store owns the records in its map, so pointers obtained from getSchedule() end here.
    qDeleteAll(m_levels);
    delete m_basic;
}

void ztAttendanceConfigTable::getBasicRulesData(basic& rules)
{
    runBlocking([&rules](ztDataBase* db) { readBasic(db, rules); });
}

void ztAttendanceConfigTable::getHolidayData(QList<Holiday_data_>& holidays)
{
    runBlocking([&holidays](ztDataBase* db) { readHolidays(db, holidays); });
}

void ztAttendanceConfigTable::getWorkOvertimeData(QMap<int, schedule*>& levels)
{
    runBlocking([&levels](ztDataBase* db) { readLevels(db, levels); });
}

// Reads straight from the table on every call; leave groups have no in-memory copy among the
// rules.
void ztAttendanceConfigTable::getGroupList(QStringList& groups)
{
    runBlocking([&groups](ztDataBase* db) {
        if (!db || !db->isOpen() || !db->execSql(QStringLiteral("SELECT Leave_Type FROM TAttendanceLeaveSetting;")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next())
            groups.append(q->value(0).toString());
        q->finish();
    });
}

// Collects the rows by L_Type: the rows (A, x), (A, y) and (B, z) give A with x and y, and B with
// z. Keys already in the caller's map have their lists extended.
void ztAttendanceConfigTable::getChirdMap(QMap<QString, QStringList>& types)
{
    runBlocking([&types](ztDataBase* db) {
        if (!db || !db->isOpen() || !db->execSql(QStringLiteral("SELECT L_Type,Type FROM TAttendanceType;")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next())
            types[q->value(0).toString()].append(q->value(1).toString());
        q->finish();
    });
}

// Shows the new rules to getbasic() at once and leaves the table write to the worker. All calls
// are expected on the object's own thread, as m_basic and the generation have no lock.
void ztAttendanceConfigTable::insertBasicRulesData(basic rules)
{
    const basic held = *m_basic;
    *m_basic = rules;
    // Numbers this write so that its report can tell whether a newer one has replaced the rules in
    // memory.
    const quint64 generation = ++m_basicGeneration;
    runQueued([this, rules, held, generation](ztDataBase* db) {
        const bool ok = writeBasic(db, rules);
        basic stored;
        // A read-back that failed as well (the same lock) tells nothing: the
        // rules held before the write are what the table still has.
        if (!ok && !readBasic(db, stored))
            stored = held;
        // The job must not touch m_basic itself, because lookups read it on the object's thread.
        // The result is therefore posted there, with copies of everything it needs.
        QMetaObject::invokeMethod(this, [this, generation, ok, stored] { applyBasicReadBack(generation, ok, stored); },
                                  Qt::QueuedConnection);
    });
}

// If write 1 fails after write 2 was handed over, the numbers 1 and 2 differ and the newer rules
// stay in memory. The signal is sent in either case, so each write gets its own report.
void ztAttendanceConfigTable::applyBasicReadBack(quint64 generation, bool ok, const basic& stored)
{
    if (!ok && generation == m_basicGeneration)
        *m_basic = stored;
    emit rulesSaved(BasicRules, ok);
}

// The caller gives up the records on success, but keeps on failure those the store did not already
// hold. Afterwards m_levels mirrors either the saved map or the rows read back.
bool ztAttendanceConfigTable::insertWorkOvertimeData(QMap<int, schedule*> levels)
{
    bool ok = false;
    QMap<int, schedule*> stored;
    runBlocking([&](ztDataBase* db) {
        // Must run before the records are changed below, because writeLevels() still needs the
        // chosen level in Weekend_overtime.
        ok = writeLevels(db, levels);
        if (!ok)
            readLevels(db, stored);
    });
    if (!ok) {
        // A level whose held record was handed in keeps that record (the
        // caller may still point at it), with the stored values.
        const QList<schedule*> given = levels.values();
        // Matches by pointer, not by content: only a record that is both held for this level and
        // among those handed in is reused.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            schedule* held = m_levels.value(it.key(), nullptr);
            if (held && given.contains(held)) {
                *held = *it.value();
                // The values have been copied, so the temporary record is freed and the map entry
                // is pointed at the surviving one.
                delete it.value();
                it.value() = held;
            }
        }
        // Passing the given records keeps the clean-up from deleting pointers the caller still
        // owns or uses.
        replaceLevels(stored, given);
        return false;
    }
    // The weekend level becomes a flag on its own row, as a read gives it.
    for (auto it = levels.begin(); it != levels.end(); ++it)
        if (it.value())
            it.value()->Weekend_overtime = it.value()->Weekend_overtime == it.key() ? 1 : 0;
    // Leaves out null entries, so the held map has just the levels that were written.
    QMap<int, schedule*> kept;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        if (it.value())
            kept.insert(it.key(), it.value());
    replaceLevels(kept);
    return true;
}

// Compares pointers, so a record present in both the old and the new map survives and is not freed
// while in use. Deletion comes before the assignment because m_levels is the only list of the old
// records.
void ztAttendanceConfigTable::replaceLevels(const QMap<int, schedule*>& levels, const QList<schedule*>& callers)
{
    const QList<schedule*> fresh = levels.values();
    for (schedule* old : qAsConst(m_levels))
        if (!fresh.contains(old) && !callers.contains(old))
            delete old;
    m_levels = levels;
}

// Follows the same path as insertBasicRulesData(), with a counter of its own, so a later save of
// the basic rules does not cancel a holiday restore.
void ztAttendanceConfigTable::insertHolidayData(QList<Holiday_data_> holidays)
{
    const QList<Holiday_data_> held = m_holidays;
    m_holidays = holidays;
    const quint64 generation = ++m_holidayGeneration;
    runQueued([this, holidays, held, generation](ztDataBase* db) {
        const bool ok = writeHolidays(db, holidays);
        QList<Holiday_data_> stored;
        if (!ok && !readHolidays(db, stored))
            stored = held;
        QMetaObject::invokeMethod(
            this, [this, generation, ok, stored] { applyHolidaysReadBack(generation, ok, stored); },
            Qt::QueuedConnection);
    });
}

void ztAttendanceConfigTable::applyHolidaysReadBack(quint64 generation, bool ok, const QList<Holiday_data_>& stored)
{
    // On success the posted list is empty and must be ignored; memory already has the saved
    // holidays.
    if (!ok && generation == m_holidayGeneration)
        m_holidays = stored;
    emit rulesSaved(Holidays, ok);
}

bool ztAttendanceConfigTable::deleteTypeData()
{
    // Starts as true and changes only when the statement really runs, so having no open connection
    // is not reported as a failure.
    bool ok = true;
    runBlocking([&ok](ztDataBase* db) {
        if (db && db->isOpen())
            ok = db->execSql(QStringLiteral("DELETE FROM TAttendanceType"));
    });
    return ok;
}

bool ztAttendanceConfigTable::deleteLeaveTypeData()
{
    bool ok = true;
    runBlocking([&ok](ztDataBase* db) {
        if (db && db->isOpen())
            ok = db->execSql(QStringLiteral("DELETE FROM TAttendanceLeaveSetting"));
    });
    return ok;
}

namespace {

// Has no result of its own: it stops at the first failed insert and leaves the verdict to the
// transaction around it, so it must be called inside one.
void insertGroups(ztDataBase* db, const QStringList& groups)
{
    for (const QString& g : groups) {
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TAttendanceLeaveSetting(Leave_Type) VALUES(:Leave_Type)"));
        insert.bind(g);
        if (!insert.exec())
            return;
    }
}

// Writes one row per type, so a group with two types gives two rows and a group with an empty list
// gives none.
void insertTypes(ztDataBase* db, const QMap<QString, QStringList>& types)
{
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        for (const QString& t : it.value()) {
            ztSqlStatement insert(db, QStringLiteral("INSERT INTO TAttendanceType(L_Type,Type)VALUES(:L_Type, :Type)"));
            insert.bind(it.key()).bind(t);
            if (!insert.exec())
                return;
        }
}

} // namespace

// Adds to what the table has; replacing the content takes deleteTypeData() first, or
// saveLeaveData(), which does both in one transaction.
void ztAttendanceConfigTable::insertTypeData(QMap<QString, QStringList> types, QStringList groups)
{
    Q_UNUSED(groups)
    runQueued([this, types](ztDataBase* db) {
        const bool ok = inTransaction(db, [&] { insertTypes(db, types); });
        QMetaObject::invokeMethod(this, [this, ok] { emit rulesSaved(LeaveTypes, ok); }, Qt::QueuedConnection);
    });
}

void ztAttendanceConfigTable::insertLeaveTypeData(QStringList groups)
{
    runQueued([this, groups](ztDataBase* db) {
        const bool ok = inTransaction(db, [&] { insertGroups(db, groups); });
        QMetaObject::invokeMethod(this, [this, ok] { emit rulesSaved(LeaveGroups, ok); }, Qt::QueuedConnection);
    });
}

namespace {

// Both tables share one transaction, so groups and types cannot end up from different saves. If
// the first deletion fails, the second is not tried.
bool writeLeave(ztDataBase* db, const QStringList& groups, const QMap<QString, QStringList>& types)
{
    return inTransaction(db, [&] {
        if (!db->execSql(QStringLiteral("DELETE FROM TAttendanceType")) ||
            !db->execSql(QStringLiteral("DELETE FROM TAttendanceLeaveSetting")))
            return;
        insertGroups(db, groups);
        insertTypes(db, types);
    });
}

} // namespace

bool ztAttendanceConfigTable::saveLeaveData(const QStringList& groups, const QMap<QString, QStringList>& types)
{
    // Starts as false, unlike in the delete methods, so a save that never ran is reported as
    // failed and the entries are not taken for stored.
    bool ok = false;
    runBlocking([&](ztDataBase* db) { ok = writeLeave(db, groups, types); });
    return ok;
}

// Combines a holiday save and a leave save in one job, so a single done call can report both. It
// counts as a holiday write and raises that generation.
void ztAttendanceConfigTable::saveOnClosing(const QList<Holiday_data_>& holidays, const QStringList& groups,
                                            const QMap<QString, QStringList>& types,
                                            std::function<void(bool holidaysOk, bool leaveOk)> done)
{
    const QList<Holiday_data_> held = m_holidays;
    m_holidays = holidays;
    const quint64 generation = ++m_holidayGeneration;
    // What waited is in this save now: a tab opened meanwhile starts from it.
    m_unsaved = UnsavedEdits();
    runQueued([this, holidays, held, generation, groups, types, done](ztDataBase* db) {
        const bool holidaysOk = writeHolidays(db, holidays);
        QList<Holiday_data_> stored;
        if (!holidaysOk && !readHolidays(db, stored))
            stored = held;
        // Runs whether or not the holidays were stored, since the halves are independent: one can
        // be kept while the other fails.
        const bool leaveOk = writeLeave(db, groups, types);
        QMetaObject::invokeMethod(
            this,
            [=] {
                // Comes first, so slots called directly by rulesSaved run before unsavedEdits is
                // updated, while done sees the updated entries. The leave result has no signal
                // here and reaches only done.
                applyHolidaysReadBack(generation, holidaysOk, stored);
                // The entries of a half that failed wait for the next tab;
                // one that worked leaves nothing waiting.
                m_unsaved.holidays = holidaysOk ? QList<Holiday_data_>() : holidays;
                m_unsaved.hasHolidays = !holidaysOk;
                m_unsaved.groups = leaveOk ? QStringList() : groups;
                m_unsaved.types = leaveOk ? QMap<QString, QStringList>() : types;
                m_unsaved.hasLeave = !leaveOk;
                if (done)
                    done(holidaysOk, leaveOk);
            },
            Qt::QueuedConnection);
    });
}

// --- working-day and holiday rules -------------------------------------------

namespace {

// The span of a yearly holiday begun in that year, or false when one of its
// days has no date there (29 February in a common year).
bool yearlySpan(const Holiday_data_& h, int year, QDate& start, QDate& end)
{
    // Each day is moved by the same number of years, which keeps a span across New Year intact.
    // Four days from 30 December 2023, asked for 2024, shift by 1 and give 30 December 2024 to 2
    // January 2025. Three days from 28 February 2024 give no span in 2025, as 29 February is
    // missing there.
    const int shift = year - h.Date.year();
    for (int j = 0; j < h.Days; ++j) {
        const QDate d = h.Date.addDays(j);
        if (!QDate(d.year() + shift, d.month(), d.day()).isValid())
            return false;
    }
    start = QDate(year, h.Date.month(), h.Date.day());
    end = start.addDays(h.Days - 1);
    return true;
}

} // namespace

// Both ends of the span count: three days from 1 May cover 1, 2 and 3 May, hence the Days - 1.
bool ztAttendanceConfigTable::covers(const Holiday_data_& h, const QDate& date)
{
    // Without this check a length of zero or an invalid date would enter the date arithmetic
    // below.
    if (h.Days <= 0 || !h.Date.isValid() || !date.isValid())
        return false;
    if (!h.Annual_cycle || date.year() < h.Date.year())
        return h.Date <= date && date <= h.Date.addDays(h.Days - 1);
    // The span begun in the date's year, and the one begun the year before
    // (a holiday across New Year), from the holiday's first year on.
    for (int year : {date.year(), date.year() - 1}) {
        // A yearly holiday does not reach back before its first date: one starting 30 December
        // 2023 does not cover 1 January 2023, as the 2022 span is skipped.
        if (year < h.Date.year())
            continue;
        QDate start, end;
        if (yearlySpan(h, year, start, end) && start <= date && date <= end)
            return true;
    }
    return false;
}

// The open lower end lets neighbouring bands meet without overlap: with "0-2" and "2-4", exactly 2
// hours belongs to the first only. Zero hours never falls in a band starting at 0. Text that is
// not a number counts as 0.
bool ztAttendanceConfigTable::bandHolds(const QString& band, double hours)
{
    const QStringList parts = band.split(QLatin1Char('-'));
    // An empty band (no "-") holds nothing.
    if (parts.size() < 2)
        return false;
    const double lower = parts.at(0).toDouble();
    const double upper = parts.at(1).toDouble();
    return lower < hours && hours <= upper;
}

// List order decides when holidays overlap. The returned copy has Grade 0 when nothing matches,
// which getTodaytype() relies on.
Holiday_data_ ztAttendanceConfigTable::isHoliday(const QDate& date) const
{
    for (const Holiday_data_& h : m_holidays)
        if (covers(h, date))
            return h;
    return Holiday_data_();
}

// Tries the holiday's own level first, then the levels in ascending order, and returns the first
// match. A holiday without a level keeps its name and other fields in the result; only Grade is
// filled in from the day's rules.
Holiday_data_ ztAttendanceConfigTable::getTodaytype(const QDate& date, float hours) const
{
    Holiday_data_ r = isHoliday(date);
    if (r.Grade != 0)
        return r;
    const int day = date.dayOfWeek();
    const bool weekend = day == 6 || day == 7;
    for (auto it = m_levels.cbegin(); it != m_levels.cend(); ++it) {
        const schedule* s = it.value();
        if (!s)
            continue;
        // The flagged level takes the whole weekend day regardless of hours: with the flag on
        // level 2, one hour on Saturday gives 2.
        if (weekend && s->Weekend_overtime == 1) {
            r.Grade = it.key();
            return r;
        }
        if (!weekend && bandHolds(s->band(day), hours)) {
            r.Grade = it.key();
            return r;
        }
    }
    // Weekend bands count only when no level has the flag. This needs a second pass, since in the
    // first one a matching band of level 1 would win over a flag on level 2.
    if (weekend)
        for (auto it = m_levels.cbegin(); it != m_levels.cend(); ++it)
            if (it.value() && bandHolds(it.value()->band(day), hours)) {
                r.Grade = it.key();
                return r;
            }
    // No rule matched, for example because the hours lie outside every band.
    r.Grade = 0;
    return r;
}
