/*
 * Copies index rows and converts their times between QDateTime and the text the tables hold.
 * timeValue and timeFromText form a pair: a time written by one is read by the other as the same
 * moment, cut to whole seconds. endAfter serves times that are still local wall clock.
 */
#include "ztlocalrecordfileinfo.h"

#include <QTimeZone>

// QObject itself cannot be copied, so the base starts new and operator= brings over the fields.
ZTLocalRecordFileInfo::ZTLocalRecordFileInfo(const ZTLocalRecordFileInfo& other) : QObject(nullptr)
{
    *this = other;
}

ZTLocalRecordFileInfo& ZTLocalRecordFileInfo::operator=(const ZTLocalRecordFileInfo& other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    GroupDevId = other.GroupDevId;
    ChannelId = other.ChannelId;
    filePath = other.filePath;
    SaveTime = other.SaveTime;
    SaveStartTime = other.SaveStartTime;
    StartTime = other.StartTime;
    EndTime = other.EndTime;
    Factory = other.Factory;
    return *this;
}

const QString& ZTLocalRecordFileInfo::timeFormat()
{
    static const QString f = QStringLiteral("yyyyMMdd hh:mm:ss");
    return f;
}

QString ZTLocalRecordFileInfo::timeText(const QDateTime& t)
{
    return t.isNull() ? QString() : t.toUTC().toString(timeFormat());
}

QVariant ZTLocalRecordFileInfo::timeValue(const QDateTime& t)
{
    if (t.isNull())
        return QVariant(QVariant::String);
    return timeText(t);
}

QDateTime ZTLocalRecordFileInfo::timeFromText(const QVariant& v)
{
    const QString text = v.toString();
    if (v.isNull() || text.isEmpty())
        return QDateTime();
    QDateTime t = QDateTime::fromString(text, timeFormat());
    if (!t.isValid())
        return QDateTime();
    // setTimeSpec keeps the digits and only relabels them as UTC; toLocalTime then shifts them, so
    // 10:00:00 reads as 11:00:00 one hour east.
    t.setTimeSpec(Qt::UTC);
    return t.toLocalTime();
}

QDateTime ZTLocalRecordFileInfo::endAfter(const QDateTime& start, const QDateTime& end)
{
    if (!start.isValid() || !end.isValid() || end >= start)
        return end;
    // A start at 02:50 in summer time and an end at 02:10 give -40 minutes; with the standard
    // offset the end lies an hour later, 20 minutes after the start. If that is still too early,
    // the end stays as given.
    const QDateTime standard(end.date(), end.time(), Qt::OffsetFromUTC,
                             QTimeZone::systemTimeZone().standardTimeOffset(end));
    return standard >= start ? standard.toLocalTime() : end;
}
