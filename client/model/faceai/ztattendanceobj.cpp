#include "ztattendanceobj.h"
#include "ztdebuglog.h"

#include "ztclock.h"
#include "ztjsonnumber.h"

#include <QJsonValue>
#include <QtDebug>

namespace {

// Milliseconds after midnight; an invalid time is earlier than every valid one.
int ms(const QTime& t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() : -1;
}

} // namespace

QDateTime ZTAttendanceObj::deviceTime(const QJsonValue& seconds)
{
    const quint32 s = quint32(seconds.toVariant().toULongLong());
    return QDateTime::fromSecsSinceEpoch(qint64(s), Qt::UTC);
}

bool ZTAttendanceObj::recordOf(const QJsonObject& face, const QString& idKey, qint64& person, HumanType& record)
{
    // A fraction or a number past an id's range is no person, not a
    // neighbour's record.
    person = 0;
    if (!jsonId(face.value(QStringLiteral("MatchedFaceId")), &person) || person == 0)
        return false;
    record = HumanType();
    record.startDateTime = deviceTime(face.value(QStringLiteral("StartTime")));
    record.endDateTime = deviceTime(face.value(QStringLiteral("EndTime")));
    record.startTime = record.startDateTime.time();
    record.endTime = record.endDateTime.time();
    record.channel = face.value(QStringLiteral("Chn")).toVariant().toInt();
    const QJsonValue id = face.value(idKey);
    if (!id.isUndefined())
        record.snapId = id.toVariant();
    return true;
}

QString ZTAttendanceObj::snapshotKey(const QVariant& id)
{
    // A number and its text are one id, as QVariant's comparison takes them.
    return id.toString();
}

bool ZTAttendanceObj::holdsSnapshot(const QVariant& id) const
{
    if (!id.isValid() || id.isNull())
        return false;
    return m_snapIds.contains(snapshotKey(id));
}

bool ZTAttendanceObj::addRecord(const HumanType& record)
{
    // The board hands over all of the day's snapshots at every cycle: a
    // snapshot the person holds already is not held twice.
    if (holdsSnapshot(record.snapId))
        return false;
    if (record.snapId.isValid() && !record.snapId.isNull())
        m_snapIds.insert(snapshotKey(record.snapId));
    dayRecords.insert(record.startDateTime.date(), record);
    return true;
}

void ZTAttendanceObj::Analysis_data(QTime& onDuty, QTime& offDuty, QList<QDate> dates, QList<int> restDays)
{
    Analysis_data(onDuty, offDuty, dates, restDays, ZtClock::now());
}

void ZTAttendanceObj::Analysis_data(QTime& onDuty, QTime& offDuty, const QList<QDate>& dates,
                                    const QList<int>& restDays, const QDateTime& now)
{
    const QDate today = now.date();
    lateCount = leaveEarlyCount = absenceCount = 0;
    onDutyTime = onDuty;
    offDutyTime = offDuty;
    if (dayRecords.isEmpty()) {
        qCDebug(ztDebugLog) << "QMap is Empty" << __FILE__ << __LINE__;
        return;
    }
    for (const QDate& date : dates) {
        if (restDays.contains(date.dayOfWeek())) {
            dayCodes.insert(date, RestDayCode);
            continue;
        }
        const QList<HumanType> records = dayRecords.values(date);
        // Nobody can have left early or stayed away from a day still running.
        const bool running = today.isValid() && (date > today || (date == today && ms(now.time()) < ms(offDuty)));
        if (records.isEmpty()) {
            if (running) {
                dayCodes.remove(date);
                continue;
            }
            dayCodes.insert(date, 8);
            ++absenceCount;
            continue;
        }
        if (running) {
            QTime arrival;
            for (const HumanType& r : records)
                if (r.startTime.isValid() && (!arrival.isValid() || r.startTime < arrival))
                    arrival = r.startTime;
            if (ms(arrival) > ms(onDuty)) {
                ++lateCount;
                dayCodes.insert(date, 2);
            } else {
                dayCodes.insert(date, 1);
            }
            continue;
        }
        if (records.size() == 1) {
            dayCodes.insert(date, judge(records.first().startTime, records.first().endTime));
            continue;
        }
        // The day runs from its earliest start to its latest end, whatever
        // order the device answered in.
        QDateTime s = records.first().startDateTime, e = records.first().endDateTime;
        for (const HumanType& r : records) {
            if (r.startDateTime.isValid() && (!s.isValid() || r.startDateTime < s))
                s = r.startDateTime;
            if (r.endDateTime.isValid() && (!e.isValid() || r.endDateTime > e))
                e = r.endDateTime;
        }
        int code = 0;
        // A day's records all start on it: only an end after midnight
        // crosses it.
        if (s.date() == e.date())
            code = judge(s.time(), e.time());
        else
            code = crossMidnight(s.time(), e.time());
        if (code != 0)
            dayCodes.insert(date, code);
    }
}

int ZTAttendanceObj::crossMidnight(const QTime& s, const QTime& e)
{
    const int on = ms(onDutyTime), off = ms(offDutyTime);
    // Arriving exactly at on-duty is on time.
    if (ms(s) > on) {
        if (ms(e) > on) {
            ++absenceCount;
            return 8;
        }
        ++lateCount;
        return 2;
    }
    if (ms(e) < off) {
        ++leaveEarlyCount;
        return 4;
    }
    return 1;
}

// Late (2), left early (4) or both (6), counted; 0 for none of them.
int ZTAttendanceObj::lateOrEarly(qint64 s, qint64 e, qint64 on, qint64 off)
{
    if (s > on && e >= off) {
        ++lateCount;
        return 2;
    }
    if (s <= on && e >= on && e < off) {
        ++leaveEarlyCount;
        return 4;
    }
    if (s > on && e > on && e < off) {
        ++lateCount;
        ++leaveEarlyCount;
        return 6;
    }
    return 0;
}

int ZTAttendanceObj::judge(QTime start, QTime end)
{
    const int on = ms(onDutyTime), off = ms(offDutyTime);
    const int s = ms(start), e = ms(end);
    if (s == 0 && e == 0)
        return 1;
    // Exactly at on-duty and exactly at off-duty are on time.
    if (const int code = lateOrEarly(s, e, on, off))
        return code;
    if (s < on && e < on) {
        ++absenceCount;
        return 8;
    }
    if (s > off && e > off) {
        ++absenceCount;
        return 8;
    }
    return 1;
}
