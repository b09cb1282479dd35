// The report periods of the statistics tabs: the period around a chosen date
// with its slot labels, the slot of a device time stamp, the bounds of a
// slot, weekday names and the value-axis scale of the bar charts.
// Report kinds: 0 daily, 1 weekly, 2 monthly, 3 quarterly, 4 annual.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Sets begin and end of the period of kind around chosen and appends its
// slot labels; any other kind is daily. A day has one slot per elapsed hour:
// 23 or 25 where the clocks change.
void getTime(int kind, const QDateTime& chosen, QDateTime& begin, QDateTime& end, QStringList& labels);

// The start of every elapsed hour of a local day, from its first moment up
// to (not including) the next day's first: 23, 24 or 25 of them.
// spec: the basis of the day (a device's wall-time day read in UTC has 24).
QList<QDateTime> statisticsDayHours(const QDate& day, Qt::TimeSpec spec = Qt::LocalTime);

// One label per hour of statisticsDayHours, made by format (a QDateTime
// format); an hour whose label repeats another's, as the hour the clocks go
// back, gets its zone's abbreviation, so that no two labels are alike.
QStringList statisticsHourLabels(const QList<QDateTime>& hours, const QString& format);

// The slot of a device stamp (seconds since 1970, read in UTC: devices send
// their own wall time). 24 for an unknown kind; the caller drops a slot not
// below its label count.
int statisticsSlotOf(int kind, qint64 seconds);

// First and last second of slot i of the period that starts at begin.
QPair<QDateTime, QDateTime> statisticsSlotBounds(int kind, const QDateTime& begin, int i);

// Day of week 1 (Monday) to 7 (Sunday), days above 7 wrapped; empty for 0
// or below.
QString getWeekString(int day);

// Axis maximum and tick count of a bar chart whose greatest bar is max;
// both are in-out, the tabs pass 0. 64-bit: counts run past 2^31.
void computeOrdinate(qint64 max, qint64& axisMax, int& ticks);
