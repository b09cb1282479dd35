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

class alarm_modelitem : public QObject
{
    Q_OBJECT
public:
    // The role of column 0 that carries the item's address.
    static constexpr int ItemRole = Qt::UserRole + 1;

    // known: the report's channel node when the caller looked it up already.
    alarm_modelitem(DeviceIteminfo* device, const AlarmCache& report, QObject* parent = nullptr,
                    ztChannelData* known = nullptr);

    // The filter type: the smart-analytics family folds into 4.
    int alarmType() const;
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
