// The report periods of the statistics tabs: the period around a chosen date
// with its slot labels, the slot of a device time stamp, the bounds of a
// slot, weekday names and the value-axis scale of the bar charts.
// Report kinds: 0 daily, 1 weekly, 2 monthly, 3 quarterly, 4 annual.
#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>

// Sets begin and end of the period of kind around chosen and appends its
// slot labels; any other kind is daily.
void getTime(int kind, const QDateTime& chosen, QDateTime& begin, QDateTime& end, QStringList& labels);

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
// both are in-out, the tabs pass 0.
void computeOrdinate(int max, int& axisMax, int& ticks);
