// The attendance rules of "base": the basic rules, the overtime levels, the
// holidays, the leave groups and their leave types. One store lives in the
// process (the registry makes it); it keeps an in-memory copy of the basic
// rules, the holidays and the overtime levels for the lookups of every day
// the attendance calculation evaluates.
//
// Every write is one job in one transaction: a failed statement leaves the
// table as it was. The blocking writes return their result; the queued ones
// (basic rules, holidays, leave groups and types) report it with
// rulesSaved. The in-memory copies take the new content at once; after a
// failed write they are read back from the table (or, when the read fails
// too, are what they were before), so lookups only ever use rules that are
// stored.
#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class ztDataBase;

// The basic rules (the table holds one row).
struct basic {
    int Weekend_settings = 0; // bit 0 Monday ... bit 6 Sunday: rest days
    int Late = 0;             // minutes after the clock-in window; 0 no limit
    int Leave_early = 0;      // minutes before the clock-out window; 0 no limit
    int No_sign_in = 0;       // 0: a day without clock-in is absence, else late
    int Not_signed_out = 0;   // 0: a day without clock-out is absence, else early leave
    QTime On_duty_time;
    QTime Off_duty_time;
    QTime Out_effective_start;
    QTime Out_effective_end;
    QTime In_effective_start;
    QTime In_effective_end;
};

// One overtime level; the store's map key is the level (1 to 3).
struct schedule {
    bool Level_state = false;
    // Bands of overtime hours per weekday: "lower-upper", decimal hours.
    QString Mon, Tue, Wed, Thu, Fri, Sat, Sun;
    double Hour_ratio = 0;
    // Handed in: the weekend level (the same in every record); held and read
    // back: 1 in that level's record, 0 in the others.
    int Weekend_overtime = 0;

    // The band of a weekday 1 (Monday) to 7 (Sunday).
    QString band(int dayOfWeek) const;
};

// One holiday; a new record stands for "no holiday".
struct Holiday_data_ {
    QString Holiday;
    int Days = 0;
    int Holiday_type = 0; // 1 fixed date, 2 n-th weekday of a month, 0 none
    int Grade = 0;        // overtime level of work on the holiday, 0 none
    QDate Date;           // first day
    bool Annual_cycle = false;
};

class ztAttendanceConfigTable : public QObject
{
    Q_OBJECT
public:
    enum SavedRules { BasicRules, Holidays, LeaveGroups, LeaveTypes };
    Q_ENUM(SavedRules)

    explicit ztAttendanceConfigTable(QObject* parent = nullptr);
    ~ztAttendanceConfigTable() override;

    // --- blocking reads into the caller's containers (appended, not emptied)
    void getBasicRulesData(basic& rules);
    void getHolidayData(QList<Holiday_data_>& holidays);
    // New records, owned by the caller.
    void getWorkOvertimeData(QMap<int, schedule*>& levels);
    void getGroupList(QStringList& groups);
    void getChirdMap(QMap<QString, QStringList>& types);

    // --- writes
    // Queued; getbasic returns the new rules at once; rulesSaved(BasicRules).
    void insertBasicRulesData(basic rules);
    // Blocking. The store keeps the given records (it owns the records of its
    // map and deletes those a save replaced); false when the write failed,
    // and then the map holds the levels read back from the table: a held
    // record that was handed in stays (with the stored values), the other
    // given records stay the caller's.
    bool insertWorkOvertimeData(QMap<int, schedule*> levels);
    // Queued; an empty list empties the table and the in-memory list;
    // rulesSaved(Holidays).
    void insertHolidayData(QList<Holiday_data_> holidays);
    // Blocking; false when the statement failed (true without a connection).
    bool deleteTypeData();
    bool deleteLeaveTypeData();
    // Queued, adding rows only; rulesSaved(LeaveTypes / LeaveGroups). The
    // group list of insertTypeData is not used.
    void insertTypeData(QMap<QString, QStringList> types, QStringList groups);
    void insertLeaveTypeData(QStringList groups);
    // Blocking: the rules tab's leave save (both deletions, then the groups,
    // then the types) in one transaction; false when any statement failed,
    // and then both tables are as they were.
    bool saveLeaveData(const QStringList& groups, const QMap<QString, QStringList>& types);
    // Queued, for a rules tab that is closing: the holidays, then the leave
    // groups with their types, each half in its own transaction. done runs
    // on this object's thread once both ran. The in-memory holidays take
    // the new list at once and the stored one again when its write failed;
    // the entries of a failed half are kept in unsavedEdits for the next
    // tab to start from.
    void saveOnClosing(const QList<Holiday_data_>& holidays, const QStringList& groups,
                       const QMap<QString, QStringList>& types,
                       std::function<void(bool holidaysOk, bool leaveOk)> done);

    // What the operator entered that a closing save could not store.
    struct UnsavedEdits {
        bool hasHolidays = false;
        QList<Holiday_data_> holidays;
        bool hasLeave = false;
        QStringList groups;
        QMap<QString, QStringList> types;
    };
    const UnsavedEdits& unsavedEdits() const { return m_unsaved; }

    // --- the in-memory copies
    basic getbasic() const { return *m_basic; }
    QList<Holiday_data_> getholiday() const { return m_holidays; }
    // The store's record pointers, valid until the next overtime save.
    QMap<int, schedule*> getSchedule() const { return m_levels; }

    // --- working-day and holiday rules (in-memory only)
    // The first held holiday that covers the date, or a new record.
    Holiday_data_ isHoliday(const QDate& date) const;
    // isHoliday with Grade set to the day's overtime level for that many
    // hours of overtime (0 none).
    Holiday_data_ getTodaytype(const QDate& date, float hours) const;
    // Whether the holiday covers the date: the one rule of the store, the
    // holiday page and the calendar.
    static bool covers(const Holiday_data_& holiday, const QDate& date);
    // Whether a band "lower-upper" holds the hours: lower < hours <= upper.
    static bool bandHolds(const QString& band, double hours);

signals:
    // A queued write has run: ok false when it failed (the table unchanged).
    void rulesSaved(ztAttendanceConfigTable::SavedRules what, bool ok);

private:
    void applyBasicReadBack(quint64 generation, bool ok, const basic& stored);
    void applyHolidaysReadBack(quint64 generation, bool ok, const QList<Holiday_data_>& stored);
    // Deletes the held records the new map does not hold, except the callers'.
    void replaceLevels(const QMap<int, schedule*>& levels, const QList<schedule*>& callers = {});

    QList<Holiday_data_> m_holidays;
    basic* m_basic;
    QMap<int, schedule*> m_levels;
    // Bumped by each queued write: a read-back after a failure applies only
    // when no later write of the same rules was handed over since.
    quint64 m_basicGeneration = 0;
    quint64 m_holidayGeneration = 0;
    UnsavedEdits m_unsaved;
};

// The statements of the rules, for jobs that already hold a connection.
namespace ztAttendanceRulesSql {
bool readBasic(ztDataBase* db, basic& rules);
bool readHolidays(ztDataBase* db, QList<Holiday_data_>& holidays);
bool readLevels(ztDataBase* db, QMap<int, schedule*>& levels);
// Each in one transaction of its own.
bool writeBasic(ztDataBase* db, const basic& rules);
bool writeHolidays(ztDataBase* db, const QList<Holiday_data_>& holidays);
bool writeLevels(ztDataBase* db, const QMap<int, schedule*>& levels);
} // namespace ztAttendanceRulesSql
