// The record file index of scheduled local recording: stores a row when the
// recorder opens a file, remembers per channel where that row is, and writes
// the file's times when it is closed (at once, or collected and written in
// one transaction). Callers hold the record channel table's mutex; the index
// has no lock of its own.
#pragma once

#include "ztlocalrecordfileinfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

class ztChannelData;

class ZTLocalRecordFileInfosMng : public QObject
{
    Q_OBJECT
public:
    explicit ZTLocalRecordFileInfosMng(QObject* parent = nullptr);

    // The row belongs to the caller whatever the outcome; null for a null
    // channel.
    ZTLocalRecordFileInfo* addRecordFile(ztChannelData* channel, const QString& path);
    bool addRecordFile(ZTLocalRecordFileInfo* row);
    // The channel's open row goes: its file, stopped in order, holds nothing to play.
    bool discardOpenFile(ztChannelData* channel);
    void updateVideoTimes(ztChannelData* channel, quint64 startUs, quint64 endUs);
    void updateVideoTimes(ztChannelData* channel, QDateTime start, QDateTime end);
    void addStopFiles(ztChannelData* channel, quint64 startUs, quint64 endUs);
    void addStopFiles(ztChannelData* channel, QDateTime start, QDateTime end);
    void saveStopFile();

    QString getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days);
    QString getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days, QStringList firstChars);
    QString getOldestClosedRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, int days, const QStringList& folders);
    bool delTableByName(QString table);
    bool delRecordFileByID(QString table, QList<quint64>& ids);
    bool delTableByPath(QString path);
    bool delRecordFile(ZTLocalRecordFileInfo* row);

    // The open file of a channel (tests and the recorder's checks).
    bool hasOpenFile(quint64 channelId) const { return m_openFiles.contains(channelId); }
    RecFileInfo openFile(quint64 channelId) const { return m_openFiles.value(channelId); }
    int stopListSize() const { return m_stopFiles.size(); }

private:
    // Takes the channel's entry completed with the times; false without one.
    bool takeCompleted(ztChannelData* channel, const QDateTime& start, const QDateTime& end, RecFileInfo& info);

    QMap<quint64, RecFileInfo> m_openFiles;
    QList<RecFileInfo> m_stopFiles;
};
