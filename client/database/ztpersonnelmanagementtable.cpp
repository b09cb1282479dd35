#include "ztpersonnelmanagementtable.h"
#include "ztdebuglog.h"

#include <QCoreApplication>
#include <QPointer>

#include "databasework.h"
#include "ztdevevents.h"
#include "ztgrouptable.h"
#include "ztpersondata.h"
#include "ztsqlstatement.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <utility>
#include <vector>

namespace {

const char* const kColumns = "SELECT ID, FACENAME, GRPID, SEX, AGE, IDCODE, PHONE, FEATURE, FTVERION, DeviceID, FACEID "
                             "FROM TPersonnelManagement";

bool usable(ztDataBase* db)
{
    return db && db->isOpen();
}

ZTPersonData* personFromRow(const QSqlQuery& q)
{
    auto* p = new ZTPersonData(nullptr);
    p->rowId = q.value(0).toInt();
    p->name = q.value(1).toString();
    p->groupId = q.value(2).toLongLong();
    p->sex = q.value(3).toInt();
    p->age = q.value(4).toInt();
    p->idCode = q.value(5).toString();
    p->phone = q.value(6).toString();
    p->feature = q.value(7).toString();
    p->featureVersion = q.value(8).toInt();
    p->deviceId = q.value(9).toULongLong();
    p->faceId = q.value(10).toLongLong();
    return p;
}

// The stored columns of a person, copied on the interface's thread: the
// database worker never reads the interface's records.
using PersonFields = ZTPersonFields;

PersonFields fieldsOf(const ZTPersonData* p)
{
    return *p;
}

ztSqlStatement& bindFields(ztSqlStatement& s, const PersonFields& p)
{
    return s.bind(p.name).bind(p.groupId).bind(p.sex).bind(p.age).bind(p.idCode).bind(p.phone).bind(p.feature)
        .bind(p.featureVersion).bind(qint64(p.deviceId)).bind(p.faceId);
}

// Inserts one person; the new row id, or 0 when the insert failed.
qint64 insertPerson(ztDataBase* db, const PersonFields& p)
{
    ztSqlStatement insert(db, QStringLiteral("INSERT INTO TPersonnelManagement(FACENAME,GRPID,SEX,AGE,IDCODE,PHONE,"
                                             "FEATURE,FTVERION,DeviceID,FACEID)VALUES(:FACENAME,:GRPID,:SEX,:AGE,"
                                             ":IDCODE,:PHONE,:FEATURE,:FTVERION,:DeviceID,:FACEID)"));
    bindFields(insert, p);
    return insert.exec() ? insert.lastInsertId() : 0;
}

bool updatePerson(ztDataBase* db, const PersonFields& p, bool sync)
{
    const QString sql = QStringLiteral("UPDATE %1TPersonnelManagement SET FACENAME = :FACENAME,GRPID = :GRPID,"
                                       "SEX = :SEX,AGE = :AGE,IDCODE = :IDCODE,PHONE = :PHONE,FEATURE = :FEATURE,"
                                       "FTVERION = :FTVERION,DeviceID = :DeviceID,FACEID = :FACEID WHERE ID = :ID")
                            .arg(sync ? QStringLiteral(" ") : QStringLiteral("  "));
    ztSqlStatement update(db, sql);
    bindFields(update, p).bind(p.rowId);
    return update.exec();
}

} // namespace

ZTPersonnelManagementTable::ZTPersonnelManagementTable(QObject* parent) : QObject(parent) {}

void ZTPersonnelManagementTable::getAllPerSonnels(QList<ZTPersonData*>& list, QObject* receiver)
{
    ztBaseDB()->postSqlexec([&list, receiver](ztDataBase* db) {
        bool ok = false;
        if (usable(db) && db->execSql(QString::fromLatin1(kColumns) + QLatin1Char(';'))) {
            QSqlQuery* q = db->getQuery();
            while (q->next())
                list.append(personFromRow(*q));
            q->finish();
            ok = true;
        }
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, kReadDone, ok, receiver);
    });
}

void ZTPersonnelManagementTable::getAllPerSonnelsByDevID(QMap<qint64, ZTPersonData*>& map, QObject* receiver,
                                                         quint64 deviceId)
{
    ztBaseDB()->postSqlexec([&map, receiver, deviceId](ztDataBase* db) {
        bool ok = false;
        if (usable(db)) {
            ztSqlStatement read(db, QString::fromLatin1(kColumns) + QStringLiteral(" WHERE DeviceID = ?"));
            read.bind(qint64(deviceId));
            if (read.exec()) {
                QSqlQuery& q = read.query();
                while (q.next()) {
                    ZTPersonData* p = personFromRow(q);
                    delete map.value(p->faceId, nullptr);
                    map.insert(p->faceId, p);
                }
                ok = true;
            }
        }
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, kReadDone, ok, receiver);
    });
}

bool ZTPersonnelManagementTable::updataPerSonnelInfo(QList<ZTPersonData*> added, QList<ZTPersonData*> modified,
                                                     QList<ZTPersonData*> removed)
{
    bool ok = false;
    std::vector<std::pair<ZTPersonData*, qint64>> newIds;
    QList<PersonFields> addedRows, modifiedRows;
    for (const ZTPersonData* p : qAsConst(added))
        addedRows.append(fieldsOf(p));
    for (const ZTPersonData* p : qAsConst(modified))
        modifiedRows.append(fieldsOf(p));
    QList<int> removedRows;
    for (const ZTPersonData* p : qAsConst(removed))
        removedRows.append(p->rowId);
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!usable(db) || !ztDataBase::beginTransaction(db))
            return;
        bool failed = false;
        for (int rowId : qAsConst(removedRows)) {
            ztSqlStatement remove(db, QStringLiteral("DELETE FROM TPersonnelManagement WHERE ID = :ID"));
            remove.bind(rowId);
            if (!remove.exec()) {
                failed = true;
                break;
            }
        }
        for (int i = 0; !failed && i < modifiedRows.size(); ++i)
            failed = !updatePerson(db, modifiedRows.at(i), true);
        QElapsedTimer t;
        t.start();
        for (int i = 0; !failed && i < addedRows.size(); ++i) {
            const qint64 id = insertPerson(db, addedRows.at(i));
            failed = id == 0;
            if (!failed)
                newIds.emplace_back(added.at(i), id);
        }
        qCDebug(ztDebugLog) << "personnel inserts:" << newIds.size() << "in" << t.elapsed() << "ms";
        if (failed)
            db->markFailed();
        ok = ztDataBase::commitTransaction(db);
    });
    if (!ok)
        return false;
    for (const auto& entry : newIds)
        entry.first->rowId = int(entry.second);
    return true;
}

bool ZTPersonnelManagementTable::modifyPersonnel(ZTPersonData* person)
{
    if (!person)
        return false;
    bool ok = false;
    const PersonFields row = fieldsOf(person);
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!usable(db) || !ztDataBase::beginTransaction(db))
            return;
        updatePerson(db, row, false);
        ok = ztDataBase::commitTransaction(db);
    });
    return ok;
}

void ZTPersonnelManagementTable::modifyPersonnels(QList<ZTPersonData*> persons)
{
    QList<PersonFields> rows;
    for (const ZTPersonData* p : qAsConst(persons))
        rows.append(fieldsOf(p));
    ztBaseDB()->postSqlexec([rows](ztDataBase* db) {
        if (!usable(db))
            return;
        const bool begun = ztDataBase::beginTransaction(db);
        for (const PersonFields& p : rows) {
            ztDataBase::beginSavepoint(db, QStringLiteral("personnel_row"));
            updatePerson(db, p, false);
            ztDataBase::endSavepoint(db, QStringLiteral("personnel_row"));
        }
        if (begun)
            ztDataBase::commitTransaction(db);
    });
}

void ZTPersonnelManagementTable::addPersonnels(QList<ZTPersonData*> persons, QObject* receiver)
{
    // The records belong to the interface: their new row ids are written on
    // its thread, before the receiver hears of the insert.
    QList<QPointer<ZTPersonData>> owners;
    QList<PersonFields> rows;
    for (ZTPersonData* p : persons) {
        owners.append(p);
        rows.append(fieldsOf(p));
    }
    ztBaseDB()->postSqlexec([rows, owners, receiver](ztDataBase* db) {
        bool ok = usable(db);
        std::vector<std::pair<int, qint64>> newIds;
        if (ok) {
            const bool begun = ztDataBase::beginTransaction(db);
            for (int i = 0; i < rows.size(); ++i) {
                ztDataBase::beginSavepoint(db, QStringLiteral("personnel_row"));
                const qint64 id = insertPerson(db, rows.at(i));
                if (ztDataBase::endSavepoint(db, QStringLiteral("personnel_row")) && id != 0)
                    newIds.emplace_back(i, id);
                else
                    ok = false;
            }
            if (begun && !ztDataBase::commitTransaction(db)) {
                ok = false;
                newIds.clear();
            }
        }
        QMetaObject::invokeMethod(qApp, [owners, newIds] {
            for (const auto& entry : newIds)
                if (ZTPersonData* p = owners.at(entry.first))
                    p->rowId = int(entry.second);
        }, Qt::QueuedConnection);
        const QByteArray device = rows.isEmpty() ? QByteArray() : QByteArray::number(rows.first().deviceId);
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, kInsertDone, ok, receiver,
                               rows.isEmpty() ? nullptr : device.constData());
    });
}

bool ZTPersonnelManagementTable::delAllPerSonnels()
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&ok](ztDataBase* db) {
        if (usable(db))
            ok = db->execSql(QStringLiteral("DELETE FROM TPersonnelManagement;"));
    });
    return ok;
}
