/*
 * Works out statistics periods and chart scales. Kind 0 is a day by hours, 1 a week by days, 2 a
 * month by days, 3 a quarter by months and 4 a year by months. getTime gives a period's bounds and
 * labels, statisticsSlotOf the slot of a time, and statisticsSlotBounds the span of a slot counted
 * from the period's begin.
 */
#include "ztstatisticsperiod.h"

#include "cxmllanguage.h"

#include <cmath>

namespace {

// Copying like first keeps its time spec for the new date and time.
QDateTime at(const QDate& day, const QTime& time, const QDateTime& like)
{
    QDateTime out = like;
    out.setDate(day);
    out.setTime(time);
    return out;
}

const QTime kDayStart(0, 0, 0);
const QTime kDayEnd(23, 59, 59);

} // namespace

// Labels are appended, so the list should come in empty. Bounds are inclusive to the second.
void getTime(int kind, const QDateTime& chosen, QDateTime& begin, QDateTime& end, QStringList& labels)
{
    const QDate day = chosen.date();
    QDate first = day, last = day;
    switch (kind) {
    case 1: {
        // Weeks run Monday to Sunday: a Wednesday (3) goes back 2 days and forward 4.
        first = day.addDays(1 - day.dayOfWeek());
        last = day.addDays(7 - day.dayOfWeek());
        for (QDate d = first; d <= last; d = d.addDays(1))
            labels << QStringLiteral("%1.%2").arg(d.month()).arg(d.day());
        break;
    }
    case 2:
        first = QDate(day.year(), day.month(), 1);
        last = first.addMonths(1).addDays(-1);
        for (int i = 1; i <= last.day(); ++i)
            labels << QString::number(i);
        break;
    case 3: {
        // August gives q = 2, so the quarter starts in July with labels 7, 8 and 9.
        const int q = (day.month() - 1) / 3;
        first = QDate(day.year(), 3 * q + 1, 1);
        last = first.addMonths(3).addDays(-1);
        for (int m = 3 * q + 1; m <= 3 * q + 3; ++m)
            labels << QString::number(m);
        break;
    }
    case 4:
        first = QDate(day.year(), 1, 1);
        last = QDate(day.year(), 12, 31);
        for (int m = 1; m <= 12; ++m)
            labels << QString::number(m);
        break;
    default: {
        const QList<QDateTime> hours = statisticsDayHours(day, chosen.timeSpec());
        labels << statisticsHourLabels(hours, QStringLiteral("H"));
        begin = hours.first();
        // Counted in elapsed hours: a 23-hour day ends 82799 seconds after its begin.
        end = begin.addSecs(3600LL * hours.size() - 1);
        return;
    }
    }
    begin = at(first, kDayStart, chosen);
    end = at(last, kDayEnd, chosen);
}

QList<QDateTime> statisticsDayHours(const QDate& day, Qt::TimeSpec spec)
{
    const QDateTime first = day.startOfDay(spec);
    const QDateTime next = day.addDays(1).startOfDay(spec);
    // Whole hours between the two: zones that shift by half an hour round.
    const int count = qBound(1, int((first.secsTo(next) + 1800) / 3600), 26);
    QList<QDateTime> out;
    for (int i = 0; i < count; ++i)
        out << first.addSecs(3600LL * i);
    return out;
}

QStringList statisticsHourLabels(const QList<QDateTime>& hours, const QString& format)
{
    QStringList out;
    for (const QDateTime& h : hours)
        out << h.toString(format);
    for (int i = 0; i < out.size(); ++i) {
        if (out.count(out.at(i)) < 2)
            continue;
        // A copy, because the loop rewrites entry i itself. An hour 2 that occurs twice becomes
        // "2" plus each one's zone, which keeps the labels apart.
        const QString same = out.at(i);
        for (int k = i; k < out.size(); ++k) {
            if (out.at(k) != same)
                continue;
            QString zone = hours.at(k).timeZoneAbbreviation();
            if (zone.isEmpty())
                zone = QStringLiteral("UTC%1%2").arg(hours.at(k).offsetFromUtc() < 0 ? '-' : '+')
                           .arg(QTime(0, 0).addSecs(qAbs(hours.at(k).offsetFromUtc())).toString(QStringLiteral("hh:mm")));
            out[k] = same + QLatin1Char(' ') + zone;
        }
    }
    return out;
}

int statisticsSlotOf(int kind, qint64 seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    switch (kind) {
    case 0: {
        // The day's slots are its elapsed hours: the wall hour's first slot
        // (an hour the clocks skipped falls into the next one).
        const QList<QDateTime> hours = statisticsDayHours(t.date());
        // On a day without hour 2 the slots start 0, 1, 3, so hours 2 and 3 both give slot 2.
        for (int i = 0; i < hours.size(); ++i)
            if (hours.at(i).time().hour() >= t.time().hour())
                return i;
        return int(hours.size());
    }
    case 1: return t.date().dayOfWeek() - 1;
    case 2: return t.date().day() - 1;
    case 3: return (t.date().month() - 1) % 3;
    case 4: return t.date().month() - 1;
    default: return 24;
    }
}

QPair<QDateTime, QDateTime> statisticsSlotBounds(int kind, const QDateTime& begin, int i)
{
    switch (kind) {
    case 0: {
        // Elapsed seconds rather than wall time, matching the hours of statisticsDayHours.
        const QDateTime first = begin.addSecs(qint64(i) * 3600);
        return {first, first.addSecs(3599)};
    }
    case 1:
    case 2:
        return {begin.addDays(i), begin.addDays(i + 1).addSecs(-1)};
    default:
        // For a quarter from 1 July, slot 1 runs from 1 August 00:00:00 to 31 August 23:59:59.
        return {begin.addMonths(i), begin.addMonths(i + 1).addSecs(-1)};
    }
}

QString getWeekString(int day)
{
    if (day <= 0)
        return QString();
    // Folds higher numbers into 1 to 7: 9 becomes 2 and reads text 1327.
    while (day > 7)
        day -= 7;
    // Sunday's text sits before Monday's.
    return LoadStringFromID(day == 7 ? 1325 : 1325 + day);
}

// For max 250, one digit is dropped: m = 25, step 5, 7 steps, so axisMax is 350 and ticks 8,
// counting the zero mark. With max 0 the caller's axisMax and ticks are used as passed in.
void computeOrdinate(qint64 max, qint64& axisMax, int& ticks)
{
    int e = 0;
    qint64 m = max;
    if (max >= 101) {
        qint64 p;
        do {
            p = m;
            m = p / 10;
            ++e;
        } while (p > 1009);
    }
    if (m > 0) {
        const int s = m <= 20 ? 2 : m <= 50 ? 5 : 10;
        // Two steps above the rounded-down quotient keep the axis above max despite the dropped
        // digits.
        ticks = int(m / s + 2);
        qint64 scale = 1;
        for (int i = 0; i < e; ++i)
            scale *= 10;
        axisMax = qint64(s) * ticks * scale;
    }
    ++ticks;
    if (axisMax <= ticks)
        axisMax = ticks;
}
