// One library person's snapped records over a range of days and the
// attendance code of each day: 1 normal, 2 late, 4 leave early, 6 both,
// 8 absent, 16 a rest weekday; 0 or no entry: no code. Record times are the
// UTC calendar fields of the device's seconds, in every zone, and so is the
// client's clock read against them.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>

class ZTAttendanceObj
{
public:
    // One snapped record (a presence segment), or a placeholder of a day
    // without records (invalid times, kind the day's code).
    struct HumanType {
        QTime startTime;
        QTime endTime;
        QDateTime startDateTime;
        QDateTime endDateTime;
        int kind = 0;
        QVariant snapId;
        int channel = 0;
    };

    ZTAttendanceObj() = default;

    qint64 personId = -1;
    QString name;
    QString groupName;
    // Keyed by the date of the start; within a date the record added last
    // comes first.
    QMultiMap<QDate, HumanType> dayRecords;
    int lateCount = 0;
    int leaveEarlyCount = 0;
    int absenceCount = 0;
    QTime onDutyTime;
    QTime offDutyTime;
    QMap<QDate, int> dayCodes;

    enum { RestDayCode = 16 };

    // Judges every date with the duty times and rest weekdays (1 Monday to 7
    // Sunday) as of `now` (the client's clock unless given): a later day has
    // no code; today before off-duty is judged on the arrival alone (on
    // time, late, or no code while nobody was seen).
    void Analysis_data(QTime& onDuty, QTime& offDuty, QList<QDate> dates, QList<int> restDays);
    void Analysis_data(QTime& onDuty, QTime& offDuty, const QList<QDate>& dates, const QList<int>& restDays,
                       const QDateTime& now);
    // The code of one working day from its start and end, raising the totals.
    int judge(QTime start, QTime end);

    // The record of one snapped face ("MatchedFaceId", "StartTime",
    // "EndTime", "Chn" and the snapshot id under `idKey`); false for a face
    // that matched no library person or whose person id is no whole number.
    static bool recordOf(const QJsonObject& face, const QString& idKey, qint64& person, HumanType& record);
    // Adds a record in front of the date's others; false (nothing added) when
    // the person holds that snapshot id already.
    bool addRecord(const HumanType& record);
    bool holdsSnapshot(const QVariant& id) const;
    // The UTC date-time of a device's seconds.
    static QDateTime deviceTime(const QJsonValue& seconds);

private:
    int crossMidnight(const QTime& s, const QTime& e);
    int lateOrEarly(qint64 s, qint64 e, qint64 on, qint64 off);
    static QString snapshotKey(const QVariant& id);

    // The snapshot ids of the records addRecord took: a lookup that does not
    // grow with the day's records.
    QSet<QString> m_snapIds;
};
