/*
 * Follows each channel's current record file from the insertion of its index row to the writing of
 * its times. addRecordFile notes the row's table and ID in m_openFiles; closing the file takes
 * that note out through takeCompleted, and the times are either written at once by
 * updateVideoTimes or queued by addStopFiles until saveStopFile writes the queue. Deleting and
 * searching are passed to a ZTLocalRecordFileInfoTable made for the call. A channel has at most
 * one open entry.
 */
#include "ztlocalrecordfileinfosmng.h"

#include "deviceiteminfo.h"
#include "filesearch.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztlocalrecordfileinfotable.h"

ZTLocalRecordFileInfosMng::ZTLocalRecordFileInfosMng(QObject* parent) : QObject(parent) {}

// The returned pointer does not show whether the row was stored: after a failed insert its ID is
// still 0. Without a device, GroupDevId and Factory stay 0.
ZTLocalRecordFileInfo* ZTLocalRecordFileInfosMng::addRecordFile(ztChannelData* channel, const QString& path)
{
    if (!channel)
        return nullptr;
    auto* row = new ZTLocalRecordFileInfo;
    row->ChannelId = channel->m_id;
    if (DeviceIteminfo* device = channel->getDevice()) {
        row->GroupDevId = quint64(device->m_ID);
        row->Factory = int(device->m_FactoryType);
    }
    row->filePath = path;
    row->SaveStartTime = ZtClock::now();
    addRecordFile(row);
    return row;
}

// Success is read from the ID the insert fills in, so the row must come with ID 0. An entry the
// channel already has is replaced, and the earlier file can then no longer be completed through
// this class.
bool ZTLocalRecordFileInfosMng::addRecordFile(ZTLocalRecordFileInfo* row)
{
    if (!row)
        return false;
    ZTLocalRecordFileInfoTable table;
    table.addRecordFile(*row);
    if (row->ID == 0)
        return false;
    RecFileInfo entry;
    entry.tableName = table.addedTable();
    entry.ID = row->ID;
    m_openFiles.insert(row->ChannelId, entry);
    return true;
}

// Removing the entry makes a file complete only once: a second close finds nothing and returns
// false with `info` untouched. `channel` must not be null; the callers check it.
bool ZTLocalRecordFileInfosMng::takeCompleted(ztChannelData* channel, const QDateTime& start, const QDateTime& end,
                                              RecFileInfo& info)
{
    auto it = m_openFiles.find(channel->m_id);
    if (it == m_openFiles.end())
        return false;
    info = it.value();
    info.StartTime = start;
    info.EndTime = end;
    info.SaveTime = ZtClock::now();
    m_openFiles.erase(it);
    return true;
}

bool ZTLocalRecordFileInfosMng::discardOpenFile(ztChannelData* channel)
{
    auto it = channel ? m_openFiles.find(channel->m_id) : m_openFiles.end();
    if (it == m_openFiles.end())
        return false;
    // Copied before the erase, which makes the iterator invalid. The entry goes even if the delete
    // below fails.
    const RecFileInfo info = it.value();
    m_openFiles.erase(it);
    QList<quint64> ids{info.ID};
    return ZTLocalRecordFileInfoTable().delRecordFileByID(info.tableName, ids);
}

void ZTLocalRecordFileInfosMng::updateVideoTimes(ztChannelData* channel, quint64 startUs, quint64 endUs)
{
    if (channel)
        updateVideoTimes(channel, FileSearch::changeQuint64ToTime(startUs), FileSearch::changeQuint64ToTime(endUs));
}

void ZTLocalRecordFileInfosMng::updateVideoTimes(ztChannelData* channel, QDateTime start, QDateTime end)
{
    RecFileInfo info;
    if (!channel || !takeCompleted(channel, start, end, info))
        return;
    ZTLocalRecordFileInfoTable().updateRecordFile(info);
}

void ZTLocalRecordFileInfosMng::addStopFiles(ztChannelData* channel, quint64 startUs, quint64 endUs)
{
    if (channel)
        addStopFiles(channel, FileSearch::changeQuint64ToTime(startUs), FileSearch::changeQuint64ToTime(endUs));
}

void ZTLocalRecordFileInfosMng::addStopFiles(ztChannelData* channel, QDateTime start, QDateTime end)
{
    RecFileInfo info;
    if (channel && takeCompleted(channel, start, end, info))
        m_stopFiles.append(info);
}

void ZTLocalRecordFileInfosMng::saveStopFile()
{
    if (m_stopFiles.isEmpty())
        return;
    ZTLocalRecordFileInfoTable().updateRecordFile(m_stopFiles);
    // The queue is emptied whatever became of the single rows, since the list update reports no
    // result.
    m_stopFiles.clear();
}

QString ZTLocalRecordFileInfosMng::getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days)
{
    return ZTLocalRecordFileInfoTable().getOldestRecordFile(rows, days);
}

QString ZTLocalRecordFileInfosMng::getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days,
                                                       QStringList firstChars)
{
    return ZTLocalRecordFileInfoTable().getOldestRecordFile(rows, days, firstChars);
}

QString ZTLocalRecordFileInfosMng::getOldestClosedRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, int days,
                                                             const QStringList& folders)
{
    return ZTLocalRecordFileInfoTable().getOldestClosedRecordFiles(rows, days, folders);
}

bool ZTLocalRecordFileInfosMng::delTableByName(QString table)
{
    return ZTLocalRecordFileInfoTable().delTableByName(table);
}

bool ZTLocalRecordFileInfosMng::delRecordFileByID(QString table, QList<quint64>& ids)
{
    return ZTLocalRecordFileInfoTable().delRecordFileByID(table, ids);
}

// Drops a day's table only when no row is left in it. The rows are loaded just to see whether
// there are any, and are freed here because the caller of getAllRecordFilesEx owns them.
bool ZTLocalRecordFileInfosMng::delTableByPath(QString path)
{
    ZTLocalRecordFileInfoTable table;
    const QString name = table.getTableName(path);
    if (name.isEmpty())
        return false;
    QList<ZTLocalRecordFileInfo*> rows;
    table.getAllRecordFilesEx(rows, name);
    const bool empty = rows.isEmpty();
    qDeleteAll(rows);
    return empty ? table.delTableByName(name) : false;
}

bool ZTLocalRecordFileInfosMng::delRecordFile(ZTLocalRecordFileInfo* row)
{
    if (!row || !ZTLocalRecordFileInfoTable().delRecordFile(*row))
        return false;
    m_openFiles.remove(row->ChannelId);
    return true;
}
