// The attendance calculation: one checkable row per person and day of a
// date range, computed from the device's snapped faces, the persons'
// corrections and the attendance rules of the registry's store.
//
// All clock times are wall-clock readings: a snap's seconds are read as UTC,
// a correction's text without a zone, and both are compared and subtracted
// on the clock face, so no result depends on the computer's time zone. A
// day's clock times are taken in time order whatever order they came in.
// Every comparison is made on the shift's own axis, counted from the start
// of the clock-in window, so a night shift or a clock-out window across
// midnight compares like any other. A work day whose clock-out window has
// not ended by the client's clock is judged on its clock-in alone.
#pragma once

#include "ztcheckabletable.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTime>

class ZTPersonData;
class ztAttendanceConfigTable;

// Day status of a row.
enum ZTAttendanceStatus {
    AttendanceAbsent = 0,
    AttendanceNormal = 1,
    AttendanceLate = 2,
    AttendanceLeaveEarly = 3,
    AttendanceLateAndLeaveEarly = 4,
    AttendanceOvertime = 5,
    AttendanceRest = 6,
    AttendanceNotYet = 7, // a work day still running, nobody clocked in yet
};

class ZTAttendanceCalculationObj : public QObject
{
    Q_OBJECT
public:
    explicit ZTAttendanceCalculationObj(QObject* parent = nullptr) : QObject(parent) {}

    bool arranged = true; // a work day
    int status = AttendanceAbsent;
    QTime firstTime = QTime(8, 30);
    QTime lastTime = QTime(17, 30);
    QString leaveText; // leave type of the last correction on the day
    bool leave = false;
    int overtimeLevel = 0; // 1 to 3, 0 none
    QString name;
    QDate date;
    qint64 personId = 0; // library face id
    int checkState = 0;
};

class ZTAttendanceCalculationModel : public ZtCheckableTableModel<ZTAttendanceCalculationObj>
{
    Q_OBJECT
public:
    static constexpr int kColumns = 12;

    explicit ZTAttendanceCalculationModel(QObject* parent = nullptr);
    ~ZTAttendanceCalculationModel() override;


    // Clears the rows and gives every person (0 skipped) an empty day slot
    // for each date from `from` to `to`, both included.
    void SetFaceRecord(const QList<qint64>& personIds, const QDate& from, const QDate& to);
    void ClearAllRecord();
    // Puts each matched snap into its person's day slot (a time before the
    // clock-in window counts for the day before) and appends the rows.
    void SetCalculatData(const QList<QJsonObject>& records, const QMap<qint64, QString>& names,
                         const QMap<qint64, ZTPersonData*>& persons);
    void GetCalculatResult();

    // The rules the rows are computed with: the registry's store unless one
    // is given (null: the registry's again).
    void setRules(ztAttendanceConfigTable* rules) { m_rules = rules; }

    const QList<ZTAttendanceCalculationObj*>& rows() const { return m_rows; }
    const QList<ZTAttendanceCalculationObj*>& checkedRows() const { return m_checked; }

    // The display text of a status, an arrangement, a leave flag, a level.
    static QString statusText(int status);

public slots:
    void ShowDetailinfo(int row);

protected:
    QVariant cell(const ZTAttendanceCalculationObj& row, int column) const override;

private:
    void clearRows();
    ztAttendanceConfigTable* rules() const;

    // person id -> date -> the day's clock times (wall clock, held as UTC)
    QMap<qint64, QMap<QDate, QList<QDateTime>>> m_slots;
    QMap<qint64, QString> m_names;
    QMap<qint64, ZTPersonData*> m_persons;
    ztAttendanceConfigTable* m_rules = nullptr;
};
