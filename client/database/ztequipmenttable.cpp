#include "ztequipmenttable.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "deviceiteminfo.h"
#include "ztchannelrighttable.h"
#include "ztcipher.h"
#include "ztdatabase.h"
#include "ztdevevents.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"
#include "ztchanneldata.h"
#include "ztsqlstatement.h"
#include "ztuser.h" // LoadStringFromID

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <QtDebug>

namespace {

QVariant text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// An empty credential is stored empty; anything else must have a stored form.
bool credentialsFit(const DeviceIteminfo& d)
{
    const bool userOk = d.m_User.isEmpty() || ZTCipher::fits(d.m_User);
    const bool passwordOk = d.m_Password.isEmpty() || ZTCipher::fits(d.m_Password);
    if (!userOk || !passwordOk) {
        qWarning() << "device not stored: its" << (userOk ? "password" : "user name")
                   << "is longer than 32 bytes; dev:" << d.m_Name;
        return false;
    }
    return true;
}

QVariantList insertValues(const DeviceIteminfo& d, bool withP2P)
{
    QVariantList v{text(d.m_Name),
                   text(d.m_Address),
                   uint(d.m_IDType),
                   uint(d.m_Port),
                   text(ZTEquipmentTable::MEncrypt(d.m_User)),
                   text(ZTEquipmentTable::MEncrypt(d.m_Password)),
                   d.m_ChannelNum,
                   int(d.m_IsVirtualDevice),
                   int(d.m_FactoryType),
                   int(d.m_encode),
                   text(d.m_AgreementType),
                   text(d.m_EquipmentType),
                   d.m_LoginType};
    if (withP2P)
        v << text(d.m_P2PID);
    v << qulonglong(d.m_GroupID) << int(d.m_SupportFaceOP) << d.m_AnalogNum << uint(d.m_WebPort) << uint(d.m_MediaPort)
      << int(d.m_EnableHttpCheck);
    return v;
}

// The update of a device's row, taken from the object on the caller's thread
// (a queued job must not read a device object that may change or go).
bool deviceUpdateStatement(DeviceIteminfo& d, QString& sql, QVariantList& v)
{
    if (!credentialsFit(d))
        return false;
    if (!d.m_P2PID.isEmpty()) {
        // ONVIF devices are reached by address only.
        if (d.m_FactoryType == VendorType_ONVIF)
            d.m_P2PID.clear();
        sql = QStringLiteral(
            "UPDATE TDevice SET Name = :Name, Address = :Address, DeviceID = :DeviceID, IDType = :IDType, Port = :Port, "
            "User = :User, Password = :Password, ChannelNum = :ChannelNum, IsVirtualDevice = :IsVirtualDevice, "
            "FactoryType = :FactoryType, encode = :encode, AgreementType = :AgreementType, "
            "EquipmentType = :EquipmentType, LoginType = :LoginType, P2PID = :P2PID, SupportFaceOP = :SupportFaceOP, "
            "AnalogNum = :AnalogNum, WebPort = :WebPort, MediaPort = :MediaPort, EnableHttpCheck = :EnableHttpCheck "
            "WHERE ID = :ID");
        v << text(d.m_Name) << text(d.m_Address) << text(d.m_DeviceID) << uint(d.m_IDType) << uint(d.m_Port)
          << text(ZTEquipmentTable::MEncrypt(d.m_User)) << text(ZTEquipmentTable::MEncrypt(d.m_Password))
          << d.m_ChannelNum << int(d.m_IsVirtualDevice) << int(d.m_FactoryType) << int(d.m_encode)
          << text(d.m_AgreementType) << text(d.m_EquipmentType) << d.m_LoginType << text(d.m_P2PID)
          << int(d.m_SupportFaceOP) << d.m_AnalogNum << uint(d.m_WebPort) << uint(d.m_MediaPort)
          << int(d.m_EnableHttpCheck) << qlonglong(d.m_ID);
    } else {
        sql = QStringLiteral(
            "UPDATE TDevice SET Name = :Name, Address = :Address, IDType = :IDType, Port = :Port, User = :User, "
            "Password = :Password, ChannelNum = :ChannelNum, IsVirtualDevice = :IsVirtualDevice, "
            "FactoryType = :FactoryType, encode = :encode, AgreementType = :AgreementType, "
            "EquipmentType = :EquipmentType, LoginType = :LoginType, GroupID = :GroupID, "
            "SupportFaceOP = :SupportFaceOP, AnalogNum = :AnalogNum, WebPort = :WebPort, MediaPort = :MediaPort, "
            "EnableHttpCheck = :EnableHttpCheck WHERE ID = :ID");
        v << text(d.m_Name) << text(d.m_Address) << uint(d.m_IDType) << uint(d.m_Port)
          << text(ZTEquipmentTable::MEncrypt(d.m_User)) << text(ZTEquipmentTable::MEncrypt(d.m_Password))
          << d.m_ChannelNum << int(d.m_IsVirtualDevice) << int(d.m_FactoryType) << int(d.m_encode)
          << text(d.m_AgreementType) << text(d.m_EquipmentType) << d.m_LoginType << qulonglong(d.m_GroupID)
          << int(d.m_SupportFaceOP) << d.m_AnalogNum << uint(d.m_WebPort) << uint(d.m_MediaPort)
          << int(d.m_EnableHttpCheck) << qlonglong(d.m_ID);
    }
    return true;
}

bool runDeviceUpdate(bool fits, const QString& sql, const QVariantList& v, ztDataBase* db)
{
    if (!fits) {
        db->markFailed();
        return false;
    }
    return ztSqlStatement::run(db, sql, v);
}

bool updateDevice(DeviceIteminfo& d, ztDataBase* db)
{
    QString sql;
    QVariantList v;
    const bool fits = deviceUpdateStatement(d, sql, v);
    return runDeviceUpdate(fits, sql, v, db);
}

// The delete of one or several devices with their groups and channel rows,
// in one transaction: a failed step undoes all of them.
bool deleteRows(ztDataBase* db, const QList<quint64>& groupIds, const QList<quint64>& deviceIds,
                const QList<quint64>& channelIds)
{
    // Without a transaction the steps could not be undone together.
    if (!ztDataBase::beginTransaction(db))
        return false;
    bool ok = true;
    // Before the channel rows go: the deleted-channel trees read these at the
    // next start, so that what the channels recorded can still be found.
    for (quint64 id : deviceIds) {
        if (!ztSqlStatement::run(db, QStringLiteral(
                "INSERT INTO TDelGroupChannel(GroupChID,Name,GroupID,DeviceID,NO,StreamType,Reserve2,GroupName,"
                "DeviceName) SELECT c.ID,c.Name,c.GroupID,c.DeviceID,c.NO,c.StreamType,c.Reserve2,"
                "COALESCE(g.Name,''),COALESCE(d.Name,'') FROM TGroupChannel c LEFT JOIN TGroup g ON g.ID = c.GroupID "
                "LEFT JOIN TDevice d ON d.ID = c.DeviceID WHERE c.DeviceID = ? ORDER BY c.ID"), {qulonglong(id)}))
            ok = false;
    }
    if (!channelIds.isEmpty() && !ztgroupChTable::delChannels(channelIds, db))
        ok = false;
    if (!groupIds.isEmpty() && !ztgroupTable::delGroups(groupIds, db))
        ok = false;
    for (quint64 id : deviceIds) {
        if (!ztSqlStatement::run(db, QStringLiteral("DELETE FROM TDevice WHERE ID = :ID"), {qulonglong(id)})) {
            qWarning() << "dev:" << id;
            ok = false;
        }
    }
    if (!ztDataBase::commitTransaction(db))
        ok = false;
    return ok;
}

void resetEntry(ztDeviceInfos& e)
{
    if (e.group)
        e.group->m_id = 0;
    if (e.device) {
        e.device->m_ID = 0;
        e.device->m_GroupID = 0;
    }
    for (ztChannelData* ch : e.channels) {
        if (ch)
            ch->m_id = 0;
    }
}

} // namespace

ZTEquipmentTable::ZTEquipmentTable(QObject* parent)
    : QObject(parent)
{
}

ZTEquipmentTable::~ZTEquipmentTable() = default;

QString ZTEquipmentTable::MEncrypt(const QString& text)
{
    return ZTCipher::MEncrypt(text);
}

QString ZTEquipmentTable::MDecrypt(const QString& text)
{
    return ZTCipher::MDecrypt(text);
}

QString ZTEquipmentTable::protocolLabel(VendorType vendor)
{
    switch (vendor) {
    case VendorType_HIK:
        return LoadStringFromID(585);
    case VendorType_DH:
        return LoadStringFromID(586);
    case VendorType_ONVIF:
        return LoadStringFromID(587);
    default:
        return LoadStringFromID(584);
    }
}

bool ZTEquipmentTable::addDevice(DeviceIteminfo* device, ztDataBase* db)
{
    if (!db)
        return true;
    if (!device || !credentialsFit(*device)) {
        db->markFailed();
        return false;
    }
    const bool withP2P = !device->m_P2PID.isEmpty();
    const QString sql = withP2P
        ? QStringLiteral("INSERT INTO TDevice(Name,Address,IDType,Port,User,Password,ChannelNum,IsVirtualDevice,"
                         "FactoryType,encode,AgreementType,EquipmentType,LoginType,P2PID,GroupID,SupportFaceOP,"
                         "AnalogNum,WebPort,MediaPort,EnableHttpCheck) VALUES(:Name,:Address,:IDType,:Port,:User,"
                         ":Password,:ChannelNum,:IsVirtualDevice,:FactoryType,:encode,:AgreementType,:EquipmentType,"
                         ":LoginType,:P2PID,:GroupID,:SupportFaceOP,:AnalogNum,:WebPort,:MediaPort,:EnableHttpCheck)")
        : QStringLiteral("INSERT INTO TDevice(Name,Address,IDType,Port,User,Password,ChannelNum,IsVirtualDevice,"
                         "FactoryType,encode,AgreementType,EquipmentType,LoginType,GroupID,SupportFaceOP,"
                         "AnalogNum,WebPort,MediaPort,EnableHttpCheck) VALUES(:Name,:Address,:IDType,:Port,:User,"
                         ":Password,:ChannelNum,:IsVirtualDevice,:FactoryType,:encode,:AgreementType,:EquipmentType,"
                         ":LoginType,:GroupID,:SupportFaceOP,:AnalogNum,:WebPort,:MediaPort,:EnableHttpCheck)");
    ztSqlStatement insert(db, sql);
    for (const QVariant& v : insertValues(*device, withP2P))
        insert.bind(v);
    if (!insert.exec())
        return false;
    device->m_ID = insert.lastInsertId();
    return true;
}

void ZTEquipmentTable::addDevice(DeviceIteminfo* device, ztGroupData* group, QObject* requester)
{
    ztBaseDB()->postSqlexec([device, group, requester](ztDataBase* db) {
        bool ok = false;
        if (db && device && group && ztDataBase::beginTransaction(db)) {
            ok = ztgroupTable::addGroup(*group, db);
            if (ok) {
                device->m_GroupID = group->m_id;
                ok = addDevice(device, db);
            }
            if (!ztDataBase::commitTransaction(db))
                ok = false;
            if (!ok) {
                group->m_id = 0;
                device->m_GroupID = 0;
                device->m_ID = 0;
            }
        }
        ztgroupTable::notifyUI(DevEvent_DeviceTable, 0, ok, requester);
    });
}

void ZTEquipmentTable::addDevices(QMap<quint32, ztDeviceInfos>& devices, QObject* requester)
{
    QMap<quint32, ztDeviceInfos>* map = &devices;
    ztBaseDB()->postSqlexec([map, requester](ztDataBase* db) {
        qCDebug(ztDebugLog) << "start ----" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
        if (!db)
            return;
        const bool begun = ztDataBase::beginTransaction(db);
        bool ok = true;
        for (auto it = map->begin(); it != map->end(); ++it) {
            ztDeviceInfos& e = it.value();
            if (!e.device || !e.group) {
                ok = false;
                continue;
            }
            // Each entry whole or not at all, so a failed device leaves no group.
            ztDataBase::beginSavepoint(db, QStringLiteral("device_entry"));
            bool entryOk = ztgroupTable::addGroup(*e.group, db);
            if (entryOk) {
                e.device->m_GroupID = e.group->m_id;
                entryOk = addDevice(e.device, db);
            }
            if (entryOk && !e.channels.isEmpty()) {
                entryOk = ztgroupChTable::addChannels(quint64(e.device->m_ID), e.group->m_id, db, e.channels);
                if (entryOk)
                    ZTChannelRightTable().InsertForAddChannels(e.channels, db);
            }
            if (!ztDataBase::endSavepoint(db, QStringLiteral("device_entry")) || !entryOk) {
                resetEntry(e);
                ok = false;
            }
        }
        if (begun && !ztDataBase::commitTransaction(db)) {
            for (auto it = map->begin(); it != map->end(); ++it)
                resetEntry(it.value());
            ok = false;
        }
        // Answered after the commit, so the answer says what the file holds.
        ztgroupTable::notifyUI(DevEvent_DeviceTable, 4, ok, requester);
        qCDebug(ztDebugLog) << "end ----" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    });
}

bool ZTEquipmentTable::modifyDevice(DeviceIteminfo* device)
{
    if (!device)
        return false;
    device->m_AgreementType = protocolLabel(device->m_FactoryType);
    bool ok = true;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = updateDevice(*device, db);
    });
    return ok;
}

void ZTEquipmentTable::modifyDevice(DeviceIteminfo* device, QObject* requester)
{
    if (!device)
        return;
    device->m_AgreementType = protocolLabel(device->m_FactoryType);
    QString sql;
    QVariantList v;
    const bool fits = deviceUpdateStatement(*device, sql, v);
    ztBaseDB()->postSqlexec([fits, sql, v, requester](ztDataBase* db) {
        const bool ok = db ? runDeviceUpdate(fits, sql, v, db) : true;
        ztgroupTable::notifyUI(DevEvent_DeviceTable, 1, ok, requester);
    });
}

void ZTEquipmentTable::deleteDevice(quint64 id, const QList<quint64>& groupIds, const QList<quint64>& channelIds,
                                    QObject* requester)
{
    ztBaseDB()->postSqlexec([id, groupIds, channelIds, requester](ztDataBase* db) {
        const bool ok = db ? deleteRows(db, groupIds, {id}, channelIds) : true;
        ztgroupTable::notifyUI(DevEvent_DeviceTable, 2, ok, requester);
    });
}

void ZTEquipmentTable::deleteDevices(const QList<quint64>& groupIds, const QList<quint64>& deviceIds,
                                     const QList<quint64>& channelIds, QObject* requester)
{
    ztBaseDB()->postSqlexec([groupIds, deviceIds, channelIds, requester](ztDataBase* db) {
        const bool ok = db ? deleteRows(db, groupIds, deviceIds, channelIds) : true;
        ztgroupTable::notifyUI(DevEvent_DeviceTable, 2, ok, requester);
    });
}

void ZTEquipmentTable::getDevices(QList<DeviceIteminfo*>& devices, QObject* requester)
{
    QThread* owner = requester ? requester->thread() : QThread::currentThread();
    QList<DeviceIteminfo*>* list = &devices;
    ztBaseDB()->postSqlexec([list, requester, owner](ztDataBase* db) {
        if (!db)
            return;
        const bool ok = db->execSql(QStringLiteral(
            "SELECT ID, Address, DeviceID, IDType, Port, User, Password, ChannelNum, Name, IsVirtualDevice, "
            "FactoryType, encode, AgreementType, EquipmentType, LoginType, P2PID, GroupID, SupportFaceOP, AnalogNum, "
            "WebPort, MediaPort, EnableHttpCheck FROM TDevice"));
        QSqlQuery* q = db->getQuery();
        while (ok && q->next()) {
            auto* d = new DeviceIteminfo(true, nullptr);
            d->m_ID = q->value(0).toLongLong();
            d->m_Address = q->value(1).toString();
            d->m_IDType = q->value(3).toUInt();
            d->m_Port = quint16(q->value(4).toUInt());
            d->m_User = MDecrypt(q->value(5).toString());
            d->m_Password = MDecrypt(q->value(6).toString());
            d->m_ChannelNum = q->value(7).toInt();
            d->m_Name = q->value(8).toString();
            d->m_IsVirtualDevice = q->value(9).toInt() != 0;
            d->m_FactoryType = VendorType(q->value(10).toInt());
            d->m_encode = q->value(11).toInt() != 0;
            d->m_EquipmentType = q->value(13).toString();
            d->m_LoginType = q->value(14).toInt();
            d->m_P2PID = q->value(15).toString();
            d->m_GroupID = q->value(16).toULongLong();
            d->m_SupportFaceOP = q->value(17).toInt() != 0;
            d->m_AnalogNum = q->value(18).toInt();
            d->m_WebPort = quint16(q->value(19).toUInt());
            d->m_MediaPort = quint16(q->value(20).toUInt());
            d->m_EnableHttpCheck = q->value(21).toInt() != 0;
            d->m_HasP2PID = !d->m_P2PID.isEmpty();
            d->m_AgreementType = protocolLabel(d->m_FactoryType);
            // Its timers and the device events posted to it run on the
            // requester's thread.
            d->moveToThread(owner);
            list->append(d);
        }
        ztgroupTable::notifyUI(DevEvent_DeviceTable, 3, ok, requester);
    });
}

void ZTEquipmentTable::repairDeviceColumns(QSqlQuery* query)
{
    if (!query)
        return;
    struct Column {
        const char* probe;
        const char* add;
        const char* fill;
    };
    static const Column columns[] = {
        {"SELECT AnalogNum FROM TDevice", "ALTER TABLE TDevice ADD AnalogNum INTEGER", "UPDATE TDevice SET AnalogNum = 0"},
        {"SELECT WebPort FROM TDevice", "ALTER TABLE TDevice ADD WebPort INTEGER", "UPDATE TDevice SET WebPort = 80"},
        {"SELECT MediaPort FROM TDevice", "ALTER TABLE TDevice ADD MediaPort INTEGER",
         "UPDATE TDevice SET MediaPort = 9000"},
        // SQLite 3.15 has no TRUE.
        {"SELECT EnableHttpCheck FROM TDevice", "ALTER TABLE TDevice ADD EnableHttpCheck INTEGER",
         "UPDATE TDevice SET EnableHttpCheck = 1"},
    };
    for (const Column& c : columns) {
        if (query->exec(QString::fromLatin1(c.probe)))
            continue;
        if (query->exec(QString::fromLatin1(c.add)))
            query->exec(QString::fromLatin1(c.fill));
    }
    query->finish();
}

void ZTEquipmentTable::repairDelChannelTable(QSqlQuery* query)
{
    if (!query || query->exec(QStringLiteral("SELECT GroupChID FROM TDelGroupChannel LIMIT 1")))
        return;
    if (!query->exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS TDelGroupChannel (GroupChID INTEGER NOT NULL DEFAULT 0, "
            "Name TEXT NOT NULL DEFAULT '', GroupID INTEGER NOT NULL DEFAULT 0, DeviceID INTEGER NOT NULL DEFAULT 0, "
            "NO INTEGER NOT NULL DEFAULT 0, StreamType INTEGER NOT NULL DEFAULT 0, Reserve2 INTEGER NOT NULL DEFAULT 0, "
            "GroupName TEXT NOT NULL DEFAULT '', DeviceName TEXT NOT NULL DEFAULT '')")))
        qCDebug(ztDebugLog) << "sql errno:" << query->lastError().text();
    query->finish();
}
