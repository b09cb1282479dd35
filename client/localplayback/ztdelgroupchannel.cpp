/*
 * Queues reads and deletes of the deleted-channel table as jobs on the worker of the "base"
 * database. A read fills the caller's list through a pointer and posts an event when it is done;
 * copyToGuiThread then swaps the objects for ones of the calling thread. A delete sends no event,
 * so its caller learns nothing about the outcome.
 */
#include "ztdelgroupchannel.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "ztchanneldata.h"
#include "ztdatabase.h"
#include "ztdevevents.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <QtDebug>

namespace {
// The read job takes columns by position, 0 for GroupChID up to 8 for DeviceName, so a change of
// order here must be repeated there.
const char kSelect[] =
    "SELECT GroupChID,Name,GroupID,DeviceID,NO,StreamType,Reserve2,GroupName,DeviceName FROM TDelGroupChannel";
} // namespace

void ZTDelGroupChannel::getChannel(QList<ztChannelData*>& list, QObject* receiver, quint64 groupChId,
                                   qint64 deviceId)
{
    QString sql = QString::fromLatin1(kSelect);
    // Stays invalid when both ids are 0; the statement then has no placeholder, nothing is bound
    // and the whole table is read.
    QVariant key;
    if (deviceId != 0) {
        sql += QStringLiteral(" WHERE DeviceID = ?");
        key = qlonglong(deviceId);
    } else if (groupChId != 0) {
        sql += QStringLiteral(" WHERE GroupChID = ?");
        key = qulonglong(groupChId);
    }
    // The job runs after this function may have returned, so the list object itself must outlive
    // it.
    QList<ztChannelData*>* out = &list;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->postSqlexec([sql, key, out, receiver](ztDataBase* db) {
        bool ok = false;
        if (db && db->isOpen()) {
            QSqlQuery q(db->getDB());
            ok = q.prepare(sql);
            if (ok && key.isValid())
                q.addBindValue(key);
            if (ok)
                ok = db->execQuery(q);
            while (ok && q.next()) {
                auto* c = new ztChannelData;
                c->m_id = q.value(0).toULongLong();
                c->setTreeItemName(q.value(1).toString());
                c->m_groupId = q.value(2).toULongLong();
                c->m_deviceId = q.value(3).toULongLong();
                c->m_chNo = qint64(q.value(4).toULongLong());
                c->m_streamType = qint64(q.value(5).toULongLong());
                c->m_nShape = q.value(6).toInt();
                c->m_groupName = q.value(7).toString();
                c->m_deviceName = q.value(8).toString();
                c->setTreeItemType(3);
                out->append(c);
            }
        }
        // Posted after the last append, so the receiver finds the list complete; a failed prepare
        // or execution leaves the list as it was.
        if (receiver)
            QCoreApplication::postEvent(receiver, new QDataBaseEvent(DevEvent_DelGroupChannelTable, 5, true, receiver));
        if (!ok)
            qCDebug(ztDebugLog) << "TDelGroupChannel not read";
    });
}

void ZTDelGroupChannel::copyToGuiThread(QList<ztChannelData*>& list)
{
    // Iterates by reference so each copy takes the slot of its original and the order stays. Null
    // entries and objects already of this thread are skipped, which makes a second call harmless.
    for (ztChannelData*& old : list) {
        if (!old || old->thread() == QThread::currentThread())
            continue;
        auto* c = new ztChannelData;
        c->m_id = old->m_id;
        c->m_name = old->m_name;
        c->m_groupId = old->m_groupId;
        c->m_deviceId = old->m_deviceId;
        c->m_chNo = old->m_chNo;
        c->m_streamType = old->m_streamType;
        c->m_nShape = old->m_nShape;
        c->m_groupName = old->m_groupName;
        c->m_deviceName = old->m_deviceName;
        delete old;
        old = c;
    }
}

bool ZTDelGroupChannel::delChannel(quint64 groupChId)
{
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->postSqlexec([groupChId](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TDelGroupChannel WHERE GroupChID = :GroupChID"));
        q.bindValue(QStringLiteral(":GroupChID"), qulonglong(groupChId));
        if (!q.exec())
            qCDebug(ztDebugLog) << "sql errno:" << q.lastError().text();
    });
    return true;
}
