// One row of a local record index, and the completion of a stored row.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

class ZTLocalRecordFileInfo : public QObject
{
    Q_OBJECT
public:
    ZTLocalRecordFileInfo() : QObject(nullptr) {}
    // A copy carries the stored fields, never complete or AlarmType, and has
    // no parent.
    ZTLocalRecordFileInfo(const ZTLocalRecordFileInfo& other);
    ZTLocalRecordFileInfo& operator=(const ZTLocalRecordFileInfo& other);

    quint64 ID = 0;
    quint64 GroupDevId = 0;
    quint64 ChannelId = 0;
    QString filePath;
    QDateTime SaveTime;
    QDateTime SaveStartTime;
    QDateTime StartTime;
    QDateTime EndTime;
    bool complete = false;
    int Factory = 0;
    int AlarmType = -1;

    // The tables' text form of a time, "yyyyMMdd hh:mm:ss" in UTC: one
    // moment per text whatever zone the computer had when it was written or
    // has now. A null time is a null text (NULL in the column) and reads back
    // as a null time; a text reads back as local time.
    static QVariant timeValue(const QDateTime& t);
    static QString timeText(const QDateTime& t);
    static QDateTime timeFromText(const QVariant& v);
    // Local wall-clock times (rows of earlier builds): an end in the hour a
    // change back from summer time repeats reads as its first occurrence;
    // before the row's start, the second (standard time) is meant.
    static QDateTime endAfter(const QDateTime& start, const QDateTime& end);
    static const QString& timeFormat();
};

struct RecFileInfo {
    QString tableName;
    quint64 ID = 0;
    QDateTime StartTime;
    QDateTime EndTime;
    QDateTime SaveTime;
};
