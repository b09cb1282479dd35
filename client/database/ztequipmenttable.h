// Data access of TDevice in "base": configured devices to rows and back.
// Queued jobs answer the requester with QDataBaseEvent 1030 (kind 0 one device
// added, 1 modified, 2 deleted, 3 loaded, 4 several added); the caller keeps
// the objects it hands over alive and leaves them alone until the answer
// arrives. User names and passwords are stored in the cipher's 44-character
// form; one too long for that form (over 32 UTF-8 bytes) is refused, never
// stored empty.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "qt_vendor_type.h"

class DeviceIteminfo;
class QSqlQuery;
class ztChannelData;
class ztDataBase;
class ztGroupData;

// One entry of a several-devices add: the device's own group is stored
// first, then the device, then its channels.
struct ztDeviceInfos {
    DeviceIteminfo* device = nullptr;
    ztGroupData* group = nullptr;
    QList<ztChannelData*> channels;
};

class ZTEquipmentTable : public QObject
{
public:
    explicit ZTEquipmentTable(QObject* parent = nullptr);
    ~ZTEquipmentTable() override;

    // Inside a job: inserts the device and sets its id. True without connection.
    static bool addDevice(DeviceIteminfo* device, ztDataBase* db);
    // Queued, one transaction: the group, then the device; kind 0 with the
    // result. Nothing stays when either fails.
    void addDevice(DeviceIteminfo* device, ztGroupData* group, QObject* requester);
    // Queued: each entry is stored whole or not at all; entries that succeed
    // stay, and the answer (kind 4) is false when any entry failed.
    void addDevices(QMap<quint32, ztDeviceInfos>& devices, QObject* requester);
    // Blocking; also sets the protocol label from the vendor.
    bool modifyDevice(DeviceIteminfo* device);
    // Queued; kind 1 with the result.
    void modifyDevice(DeviceIteminfo* device, QObject* requester);
    // Queued, all or nothing: the device's group-channel rows, its groups and
    // the device row; kind 2. The channels of each deleted device are kept
    // in TDelGroupChannel in the same transaction.
    void deleteDevice(quint64 id, const QList<quint64>& groupIds, const QList<quint64>& channelIds, QObject* requester);
    void deleteDevices(const QList<quint64>& groupIds, const QList<quint64>& deviceIds, const QList<quint64>& channelIds,
                       QObject* requester);
    // Queued: appends one new device object per row; they belong to the
    // requester's thread and to the requester. Kind 3.
    void getDevices(QList<DeviceIteminfo*>& devices, QObject* requester);

    // Adds the columns older files lack, with their defaults; runs inside the
    // start-up repair job.
    static void repairDeviceColumns(QSqlQuery* query);
    // Makes TDelGroupChannel in files older than it.
    static void repairDelChannelTable(QSqlQuery* query);

    static QString MEncrypt(const QString& text);
    static QString MDecrypt(const QString& text);
    // The protocol label shown for a vendor (UI texts 584 to 587).
    static QString protocolLabel(VendorType vendor);
};
