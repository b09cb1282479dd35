/*
 * Works out a status, first and last times and an overtime level for each person and day from face
 * records and corrections. SetFaceRecord() comes first and prepares an empty slot per person and
 * day; SetCalculatData() sorts the records into those slots and runs GetCalculatResult(), which
 * merges the corrections and builds the rows. A day here starts when the clock-in window opens,
 * not at midnight, so a night shift stays in one slot. Times are wall-clock readings labelled UTC
 * throughout, so that no zone or daylight-saving shift enters the arithmetic.
 */
#include "ztattendancecalculationmodel.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztattendanceconfigtable.h"
#include "ztattendancedetailhost.h"
#include "ztcheckabletable.h"
#include "ztclock.h"
#include "ztpersondata.h"

#include <QtDebug>

#include <algorithm>

namespace {

constexpr int kDay = 86400;

// The UI texts of the model.
enum Text {
    TextNo = 9500,
    TextName = 9501,
    TextDate = 9502,
    TextArrangement = 9503,
    TextStatus = 9504,
    TextFirst = 9505,
    TextLast = 9506,
    TextLeaveType = 9507,
    TextLeave = 9508,
    TextOvertime = 9509,
    TextDetails = 9510,
    TextWorkDay = 9511,
    TextRestDay = 9512,
    TextAbsent = 9513,
    TextNormal = 9514,
    TextLate = 9515,
    TextLeftEarly = 9516,
    TextLateAndLeftEarly = 9517,
    TextOvertimeWork = 9518,
    TextRest = 9519,
    TextOnLeave = 9520,
    TextNoLeave = 9521,
    // Levels 1 to 3 use this id and the two after it, 9522 to 9524, which cell() reaches by adding
    // the level.
    TextLevel1 = 9522,
    TextNoOvertime = 9525,
    TextNotYet = 10352,
};

// A device's seconds since 1970 as the wall-clock reading they stand for.
QDateTime wallClock(quint64 seconds)
{
    // Read as UTC so that no local offset is added: 90000 is 01:00 on 2 January 1970 for every
    // client.
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

// The number of n digits at pos, or -1.
int digits(const QString& text, int pos, int n)
{
    // The caller has to make sure that pos + n lies inside the text; wallClock() does so by
    // checking the length of 19 first.
    int v = 0;
    for (int i = pos; i < pos + n; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// A correction's "yyyy-MM-dd hh:mm:ss", read without a zone (so no local
// daylight-saving gap can move or drop it); invalid when it is not one.
QDateTime wallClock(const QString& text)
{
    if (text.size() != 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return QDateTime();
    const QDate d(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const QTime t(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
    // Refuses readings that have the right shape but do not exist, such as month 13 or hour 24.
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t, Qt::UTC);
}

int secsOfDay(const QTime& t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
}

int wrap(int secs)
{
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // one: -3600 becomes 82800, which is 23:00.
    return ((secs % kDay) + kDay) % kDay;
}

// The bounds of the work-day scan, all on one axis: seconds from the start
// of the clock-in window on the shift's day.
struct ScanBounds {
    QTime inStart;
    // In ascending order these split the day into on time, late, too late, left too soon, left
    // early and regular clock-out.
    int inS = 0, inE = 0, lateEnd = 0, mid = 0, earlyStart = 0, outS = 0, outE = 0;

    // Counts on past midnight instead of wrapping: with inStart at 08:00, 01:00 on the next date
    // is 61200.
    int position(const QDate& day, const QDateTime& t) const
    {
        return int(QDateTime(day, inStart, Qt::UTC).secsTo(t));
    }
};

// Example: clock-in 07:00 to 09:00, duty 09:00 to 18:00, clock-out 18:00 to 23:00, Late and
// Leave_early both 30 minutes. That gives inE 7200, lateEnd 9000, mid 23400 (13:30), earlyStart
// 37800, outS 39600 and outE 57600.
ScanBounds scanBounds(const basic& r)
{
    ScanBounds b;
    b.inStart = r.In_effective_start;
    // The middle of the shift, on today's date of the client's clock; the
    // arithmetic is on the clock face, so it is the same on every date.
    const QDate today = ZtClock::now().date();
    const QDateTime start(today, r.On_duty_time, Qt::UTC);
    // An end before the start means the shift runs into the next date: 22:00 to 06:00 lasts eight
    // hours, so its middle is 02:00.
    const QDateTime end(r.Off_duty_time < r.On_duty_time ? today.addDays(1) : today, r.Off_duty_time, Qt::UTC);
    const QTime mid = r.On_duty_time.addSecs(int(start.secsTo(end) / 2));
    const int late = r.Late * 60;
    const int early = r.Leave_early * 60;
    const int origin = secsOfDay(r.In_effective_start);
    auto offset = [origin](const QTime& t) { return wrap(secsOfDay(t) - origin); };
    b.inS = 0;
    b.inE = offset(r.In_effective_end);
    // With Late at 0 this equals inE and the late range is empty; that is why scanWorkDay() treats
    // the next range as late in that case.
    b.lateEnd = b.inE + late;
    b.mid = offset(mid);
    b.outS = offset(r.Out_effective_start);
    b.outE = offset(r.Out_effective_end);
    // A clock-out window across midnight ends on the next date.
    if (b.outE < b.outS)
        b.outE += kDay;
    b.earlyStart = b.outS - early;
    return b;
}

// Starts as absent with invalid times, which cell() shows as blanks. hours is overtime on a work
// day and the span between first and last reading on a rest day.
struct DayResult {
    int status = AttendanceAbsent;
    QTime first;
    QTime last;
    float hours = 0;
};

// `now` is the client's clock on the axis of the day: a day whose clock-out
// window is still open is judged on its clock-in alone.
DayResult scanWorkDay(const basic& r, const ScanBounds& b, const QDate& day, const QList<QDateTime>& times,
                      qint64 now)
{
    // Both states rank what was seen, 0 being nothing. For in, 1 is after the late limit, 2 late
    // and 3 on time; for out, 1 is before the early limit, 2 early and 3 inside the window.
    int in = 0;
    int out = 0;
    DayResult res;
    bool overtimeStartSet = false, overtimeEndSet = false;
    int overtimeStart = 0, overtimeEnd = 0;
    // The readings have to be in ascending order: the earliest one fixes the first time, and the
    // overtime start is found before its end.
    for (const QDateTime& t : times) {
        const int q = b.position(day, t);
        const QTime tod = t.time();
        if (b.inS <= q && q <= b.inE) {
            if (in <= 2) {
                in = 3;
                if (!res.first.isValid())
                    res.first = tod;
            }
        } else if (b.inE < q && q <= b.lateEnd) {
            if (in <= 1) {
                in = 2;
                if (!res.first.isValid())
                    res.first = tod;
            }
        } else if (b.lateEnd < q && q <= b.mid) {
            if (in == 0) {
                in = 1;
                if (!res.first.isValid())
                    res.first = tod;
            }
        } else if (b.mid <= q && q < b.earlyStart) {
            // Unlike a clock-in, a later reading of the same rank replaces the last time, so the
            // final departure counts. A reading exactly at mid goes to the clock-in branch above
            // when the late limit ends before mid.
            if (out <= 1) {
                out = 1;
                if (!res.first.isValid())
                    res.first = tod;
                res.last = tod;
            }
        } else if (b.earlyStart <= q && q < b.outS) {
            if (out <= 2) {
                out = 2;
                if (!res.first.isValid())
                    res.first = tod;
                res.last = tod;
            }
        } else if (b.outS <= q && q <= b.outE) {
            // The first reading in the window settles the clock-out; later ones no longer move it.
            if (out <= 2) {
                out = 3;
                res.last = tod;
            } else if (!overtimeStartSet) {
                // A further reading inside the window means the person stayed on, and overtime
                // then counts from the window's end. With outE 57600 and a next reading at 60000,
                // that is 2400 seconds.
                overtimeStart = b.outE;
                overtimeStartSet = true;
            }
        } else if (q > b.outE) {
            // Without such a start, the first reading after the window opens the overtime and the
            // second closes it; more readings change nothing.
            if (!overtimeStartSet) {
                overtimeStart = q;
                overtimeStartSet = true;
            } else if (!overtimeEndSet) {
                overtimeEnd = q;
                overtimeEndSet = true;
            }
        }
    }

    // For a past day now lies far beyond outE and the branch is skipped. For a day still to come
    // it is negative, so without readings the day ends as not yet due instead of absent.
    if (now <= b.outE) {
        if (in == 3)
            res.status = AttendanceNormal;
        else if (in == 2 || (in == 1 && r.Late == 0))
            res.status = AttendanceLate;
        else if (in == 1)
            res.status = AttendanceAbsent;
        // Nobody seen: not missed while a clock-in can still come.
        else if (now <= b.mid)
            res.status = AttendanceNotYet;
        else
            res.status = r.No_sign_in != 0 ? int(AttendanceLate) : int(AttendanceAbsent);
        return res;
    }

    // The status table: how the clock-in state and the clock-out state combine.
    auto byOut = [&r](int o, int normal, int early) {
        // State 1 means leaving before the allowance began, which counts as absence. With no
        // allowance the early range is empty and every early departure lands in state 1, so it
        // then counts as leaving early. Not_signed_out decides whether a missing clock-out is an
        // early departure or an absence.
        switch (o) {
        case 3: return normal;
        case 2: return early;
        case 1: return r.Leave_early > 0 ? int(AttendanceAbsent) : early;
        default: return r.Not_signed_out != 0 ? early : int(AttendanceAbsent);
        }
    };
    // What falls through to the last branch is absent whatever the clock-out was: a clock-in past
    // a late limit that is set, or none at all while No_sign_in is 0.
    if (in == 3)
        res.status = byOut(out, AttendanceNormal, AttendanceLeaveEarly);
    else if (in == 2 || (in == 1 && r.Late == 0) || (in == 0 && r.No_sign_in != 0))
        res.status = byOut(out, AttendanceLate, AttendanceLateAndLeaveEarly);
    else
        res.status = AttendanceAbsent;

    // Both ends are needed; a single late reading gives no hours.
    if (overtimeStartSet && overtimeEndSet) {
        const int secs = overtimeEnd - overtimeStart;
        if (secs > 0)
            res.hours = float(secs / 3600.0);
    }
    return res;
}

} // namespace

ZTAttendanceCalculationModel::ZTAttendanceCalculationModel(QObject* parent) : ZtCheckableTableModel(parent)
{
    m_keepsCheckOrder = true;
    // The blank header at column 0 shifts the texts by one, so the name is column 2, as cell()
    // expects.
    m_headers << QStringLiteral(" ");
    for (int n : {TextNo, TextName, TextDate, TextArrangement, TextStatus, TextFirst, TextLast, TextLeaveType,
                  TextLeave, TextOvertime, TextDetails})
        m_headers << LoadStringFromID(n);
}

ZTAttendanceCalculationModel::~ZTAttendanceCalculationModel()
{
    qDeleteAll(m_rows);
}

QString ZTAttendanceCalculationModel::statusText(int status)
{
    switch (status) {
    case AttendanceNormal: return LoadStringFromID(TextNormal);
    case AttendanceLate: return LoadStringFromID(TextLate);
    case AttendanceLeaveEarly: return LoadStringFromID(TextLeftEarly);
    case AttendanceLateAndLeaveEarly: return LoadStringFromID(TextLateAndLeftEarly);
    case AttendanceOvertime: return LoadStringFromID(TextOvertimeWork);
    case AttendanceRest: return LoadStringFromID(TextRest);
    case AttendanceNotYet: return LoadStringFromID(TextNotYet);
    default: return LoadStringFromID(TextAbsent);
    }
}

QVariant ZTAttendanceCalculationModel::cell(const ZTAttendanceCalculationObj& row, int column) const
{
    const ZTAttendanceCalculationObj* o = &row;
    switch (column) {
    case 2: return o->name;
    case 3: return o->date.toString(QStringLiteral("yyyy-MM-dd"));
    case 4: return LoadStringFromID(o->arranged ? TextWorkDay : TextRestDay);
    case 5: return statusText(o->status);
    case 6: return o->firstTime.isValid() ? o->firstTime.toString(QStringLiteral("hh:mm:ss")) : QString();
    case 7: return o->lastTime.isValid() ? o->lastTime.toString(QStringLiteral("hh:mm:ss")) : QString();
    case 8: return o->leaveText;
    case 9: return LoadStringFromID(o->leave ? TextOnLeave : TextNoLeave);
    case 10:
        return o->overtimeLevel >= 1 && o->overtimeLevel <= 3 ? LoadStringFromID(TextLevel1 + o->overtimeLevel - 1)
                                                              : LoadStringFromID(TextNoOvertime);
    default: return QVariant();
    }
}

// Ticks go together with the rows they belong to. No model signal is sent here, so both callers
// surround it with a reset.
void ZTAttendanceCalculationModel::clearRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    m_checked.clear();
}

// Empties the table only; the slots prepared by SetFaceRecord() stay.
void ZTAttendanceCalculationModel::ClearAllRecord()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

// Both dates are included, so the 3rd to the 5th gives three slots. A range that is invalid or
// runs backwards gives each person none, and no rows follow. Records for people or days without a
// slot are dropped later, so this defines what the calculation covers.
void ZTAttendanceCalculationModel::SetFaceRecord(const QList<qint64>& personIds, const QDate& from, const QDate& to)
{
    beginResetModel();
    clearRows();
    endResetModel();
    m_slots.clear();
    QMap<QDate, QList<QDateTime>> days;
    if (from.isValid() && to.isValid())
        for (QDate d = from; d <= to; d = d.addDays(1))
            days.insert(d, {});
    for (qint64 id : personIds)
        if (id != 0)
            m_slots.insert(id, days);
}

// A table set in m_rules takes precedence over the shared one. The result can be null, and the
// callers then work with a default basic.
ztAttendanceConfigTable* ZTAttendanceCalculationModel::rules() const
{
    return m_rules ? m_rules : Model_ServiceLocator::getAttentanceConfigData();
}

void ZTAttendanceCalculationModel::SetCalculatData(const QList<QJsonObject>& records,
                                                   const QMap<qint64, QString>& names,
                                                   const QMap<qint64, ZTPersonData*>& persons)
{
    beginResetModel();
    ztAttendanceConfigTable* store = rules();
    const basic r = store ? store->getbasic() : basic();
    const QTime inStart = r.In_effective_start;
    m_names = names;
    // The pointers are kept for ShowDetailinfo() as well, so the persons have to stay alive as
    // long as the rows are shown.
    m_persons = persons;
    for (const QJsonObject& record : records) {
        // Going through QVariant accepts the id as a number or as digits in a string; a missing
        // value becomes 0 and is skipped.
        const qint64 id = record.value(QLatin1String("MatchedFaceId")).toVariant().toLongLong();
        if (id == 0)
            continue;
        auto person = m_slots.find(id);
        if (person == m_slots.end())
            continue;
        const QDateTime t = wallClock(record.value(QLatin1String("StartTime")).toVariant().toULongLong());
        // A reading before the clock-in window opens belongs to the previous day's shift: with
        // inStart 06:00, 02:00 on the 5th goes to the 4th.
        const QDate day = t.time() < inStart ? t.date().addDays(-1) : t.date();
        auto slot = person->find(day);
        if (slot != person->end())
            slot->append(t);
    }
    // Has to run inside the reset, as it appends rows without insert signals. Slots and rows only
    // grow here, so each calculation needs a SetFaceRecord() before it.
    GetCalculatResult();
    qCDebug(ztDebugLog) << "attendance rows:" << m_rows.size();
    endResetModel();
}

void ZTAttendanceCalculationModel::GetCalculatResult()
{
    ztAttendanceConfigTable* store = rules();
    const basic r = store ? store->getbasic() : basic();
    const ScanBounds bounds = scanBounds(r);
    const QDateTime clock = ZtClock::now();
    // The client's clock face is relabelled as UTC, not converted, to put it on the same axis as
    // the readings.
    const QDateTime now(clock.date(), clock.time(), Qt::UTC);
    for (auto person = m_slots.cbegin(); person != m_slots.cend(); ++person) {
        ZTPersonData* data = m_persons.value(person.key(), nullptr);
        // The person's corrections by the day they count for, each time read
        // once: start then end, in list order.
        QMap<QDate, QList<QPair<QDateTime, QString>>> corrections;
        if (data)
            for (const FillCheckInfo* c : qAsConst(data->corrections)) {
                if (!c)
                    continue;
                for (const QString& text : {c->StartTime, c->EndTime}) {
                    const QDateTime t = wallClock(text);
                    // An empty or malformed text is passed over alone, so a correction can
                    // contribute just one of its two times.
                    if (!t.isValid())
                        continue;
                    // The same day boundary as for the records; otherwise a correction after
                    // midnight would miss the shift it belongs to.
                    const QDate day = t.time() < r.In_effective_start ? t.date().addDays(-1) : t.date();
                    corrections[day].append(qMakePair(t, c->SubType));
                }
            }
        for (auto slot = person->cbegin(); slot != person->cend(); ++slot) {
            const QDate date = slot.key();
            // Bit 0 is Monday, as dayOfWeek() counts from 1: a value of 96 sets bits 5 and 6 and
            // makes Saturday and Sunday rest days.
            const bool weekendBit = (r.Weekend_settings >> (date.dayOfWeek() - 1)) & 1;
            const bool rest = weekendBit || (store && store->isHoliday(date).Holiday_type != 0);
            // A person without data gets no rows, even though slots exist.
            if (!data)
                continue;
            QList<QDateTime> times = slot.value();
            auto* o = new ZTAttendanceCalculationObj;
            o->name = data->name;
            const auto onDay = corrections.constFind(date);
            if (onDay != corrections.cend())
                for (const auto& entry : *onDay) {
                    times.append(entry.first);
                    // Each correction overwrites the text, so the last one in list order names the
                    // leave type.
                    o->leaveText = entry.second;
                    o->leave = true;
                }
            // Records come in the order given and corrections are added at the end, while
            // scanWorkDay() and the rest-day span both rely on ascending times.
            std::stable_sort(times.begin(), times.end());
            DayResult res;
            if (rest) {
                res.status = AttendanceRest;
                // On a rest day presence is the span from the first to the last reading: 09:00 and
                // 12:30 make 3.5 hours of overtime. One reading, or two at the same second, leaves
                // the day a rest day.
                if (times.size() >= 2) {
                    const qint64 secs = times.first().secsTo(times.last());
                    if (secs > 0)
                        res.hours = float(secs / 3600.0);
                    res.first = times.first().time();
                    res.last = times.last().time();
                    res.status = res.hours > 0 ? AttendanceOvertime : AttendanceRest;
                }
            } else {
                res = scanWorkDay(r, bounds, date, times, bounds.position(date, now));
            }
            o->arranged = !rest;
            o->status = res.status;
            o->firstTime = res.first;
            o->lastTime = res.last;
            // A rest day has a level only where someone was there for a while.
            const bool worked = !rest || res.status == AttendanceOvertime;
            // Level 0 shows as no overtime in cell(); it is also the result when there is no rules
            // table.
            o->overtimeLevel = store && worked ? store->getTodaytype(date, res.hours).Grade : 0;
            o->date = date;
            o->personId = person.key();
            o->checkState = 0;
            m_rows.append(o);
        }
    }
}

// Finds the person by the id stored in the row, because one person has a row for every day. An
// unknown row, person or host makes the call do nothing.
void ZTAttendanceCalculationModel::ShowDetailinfo(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    ZTPersonData* person = m_persons.value(m_rows.at(row)->personId, nullptr);
    if (!person)
        return;
    if (ZTAttendanceDetailHost* host = ZTAttendanceDetailHost::instance())
        host->showPersonDetail(person);
}
