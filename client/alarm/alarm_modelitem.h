// One alarm of the alarm table: what the row shows, the pairing state and
// what the linkage made for it (snapshot, recording).
#pragma once

#include "databasework.h"
#include "devmsgdistributor.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class DeviceIteminfo;
class QStandardItem;
class ztChannelData;

// The alarm table's columns, in order; device-login mode shows the first
// four (up to AlarmColPicture).
enum AlarmColumn : int {
    AlarmColTime,
    AlarmColSource,
    AlarmColType,
    AlarmColContent,
    AlarmColPicture, // the snapshot: a click opens it
    AlarmColRecord,  // the recording: a click plays it
    AlarmColumns
};
struct AlarmColumnInfo {
    int header; // text number
    int width;  // pixels
};
inline constexpr AlarmColumnInfo kAlarmColumns[AlarmColumns] = {
    {11, 130}, {10, 260}, {12, 130}, {7500, 130}, {2, 130}, {6, 130}};

class alarm_modelitem : public QObject
{
    Q_OBJECT
public:
    // The role of the time column that carries the item's address.
    static constexpr int ItemRole = Qt::UserRole + 1;

    // known: the report's channel node when the caller looked it up already.
    alarm_modelitem(DeviceIteminfo* device, const AlarmCache& report, QObject* parent = nullptr,
                    ztChannelData* known = nullptr);

    // The filter type: the smart-analytics family folds into 4.
    int alarmType() const;
    // The row's cells, one a column of the login mode's table.
    QList<QStandardItem*> toRowItems() const;
    // The first channel node of the device with that channel number (the
    // device's own list in device-login mode, the channel tree otherwise).
    static ztChannelData* getChannel(DeviceIteminfo* device, quint64 channelNo);
    // The type's name in the type column.
    static QString typeName(int type);
    // Whether a report of this type on this kind of device is always begun.
    static bool alwaysBegun(int type, bool camera);

    QString devName;
    QString chName;
    QPointer<ztChannelData> channel;
    QDateTime dateTime;
    int type = 0;
    QString content;
    bool valid = true;
    int begun = 0;
    QString capturePath;
    QString recordPath;
    ztBatchedSql logEntry;
    bool hasCapture = false;
    bool recordDone = false;
    bool hasRecord = false;
    quint64 channelNo = 0;
    qint64 deviceId = 0;

signals:
    void SendUpdataTab(const QString& path);

public slots:
    void RecUpdataTab(const QString& path);
    void SetUpdataReordStatus(const QString& path, bool ok);
};

using AlarmItemPtr = QSharedPointer<alarm_modelitem>;

// A shared item whose last holder may be the snapshot worker: it is then
// deleted on its own thread.
AlarmItemPtr makeAlarmItem(DeviceIteminfo* device, const AlarmCache& report, ztChannelData* known = nullptr);
