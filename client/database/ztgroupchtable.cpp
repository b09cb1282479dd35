#include "ztgroupchtable.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztgrouptable.h"
#include "ztsqlstatement.h"

#include <QSqlQuery>
#include <QThread>
#include <QtDebug>

namespace {

const char kInsert[] = "INSERT INTO TGroupChannel(Name,GroupID,DeviceID,NO,StreamType,Reserve2) "
                       "VALUES(:Name,:GroupID,:DeviceID,:NO,:StreamType,:Reserve2)";
const char kUpdate[] = "UPDATE TGroupChannel SET Name = :Name, GroupID = :GroupID, DeviceID = :DeviceID,NO = :NO, "
                       "StreamType = :StreamType, Reserve2 = :Reserve2 WHERE ID = :ID";
const char kDelete[] = "DELETE FROM TGroupChannel WHERE ID = :ID";

bool insertNode(ztChannelData& node, ztDataBase* db)
{
    ztSqlStatement insert(db, QString::fromLatin1(kInsert));
    insert.bind(node.itemName())
        .bind(qulonglong(node.m_groupId))
        .bind(qulonglong(node.m_deviceId))
        .bind(qlonglong(node.m_chNo))
        .bind(qlonglong(node.m_streamType))
        .bind(node.m_nShape);
    if (!insert.exec())
        return false;
    node.m_id = quint64(insert.lastInsertId());
    return true;
}

bool updateNode(const ztChannelData& node, ztDataBase* db)
{
    return ztSqlStatement::run(db, QString::fromLatin1(kUpdate),
                               {node.itemName(), qulonglong(node.m_groupId), qulonglong(node.m_deviceId),
                                qlonglong(node.m_chNo), qlonglong(node.m_streamType), node.m_nShape,
                                qulonglong(node.m_id)});
}

// Inserts the nodes in one transaction; a rolled-back insert leaves no id.
bool insertList(const QList<ztChannelData*>& nodes, ztDataBase* db)
{
    const bool begun = ztDataBase::beginTransaction(db);
    bool ok = true;
    QList<ztChannelData*> inserted;
    for (ztChannelData* node : nodes) {
        if (!node)
            continue;
        if (insertNode(*node, db))
            inserted.append(node);
        else
            ok = false;
    }
    if (begun && !ztDataBase::commitTransaction(db))
        ok = false;
    if (!ok) {
        for (ztChannelData* node : inserted)
            node->m_id = 0;
    }
    return ok;
}

QByteArray firstGroup(const QList<ztChannelData*>& nodes)
{
    if (nodes.isEmpty() || !nodes.first())
        return QByteArray();
    return QByteArray::number(qulonglong(nodes.first()->m_groupId));
}

} // namespace

ztgroupChTable::ztgroupChTable(QObject* parent)
    : QObject(parent)
{
}

ztgroupChTable::~ztgroupChTable() = default;

bool ztgroupChTable::addChannel(ztChannelData& node, ztDataBase* db)
{
    if (!db)
        return false;
    return insertNode(node, db);
}

bool ztgroupChTable::addChannel(ztChannelData& node)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) { ok = db && insertNode(node, db) && node.m_id != 0; });
    return ok;
}

bool ztgroupChTable::addChannel(QList<ztChannelData*>& nodes)
{
    bool ok = true;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ok = insertList(nodes, db);
        qCDebug(ztDebugLog) << "111 addChannel ret:" << (ok ? "true" : "false") << "count:" << nodes.size();
    });
    qCDebug(ztDebugLog) << "000 addChannel ret:" << (ok ? "true" : "false");
    return ok;
}

void ztgroupChTable::addChannels(QList<ztChannelData*> nodes, QObject* receiver)
{
    ztBaseDB()->postSqlexec([nodes, receiver](ztDataBase* db) {
        const bool ok = db ? insertList(nodes, db) : true;
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, 4, ok, receiver, firstGroup(nodes).constData());
    });
}

bool ztgroupChTable::addChannels(quint64 deviceId, quint64 groupId, ztDataBase* db, QList<ztChannelData*>& nodes)
{
    if (!db)
        return true;
    bool ok = true;
    for (ztChannelData* node : nodes) {
        if (!node)
            continue;
        node->m_groupId = groupId;
        node->m_deviceId = deviceId;
        if (!insertNode(*node, db))
            ok = false;
    }
    return ok;
}

bool ztgroupChTable::modChannel(ztChannelData& node)
{
    bool ok = true;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = updateNode(node, db);
    });
    return ok;
}

void ztgroupChTable::modChannels(QList<ztChannelData*> nodes, QObject* receiver)
{
    ztBaseDB()->postSqlexec([nodes, receiver](ztDataBase* db) {
        bool ok = true;
        if (db) {
            const bool begun = ztDataBase::beginTransaction(db);
            for (ztChannelData* node : nodes) {
                if (node && !updateNode(*node, db))
                    ok = false;
            }
            if (begun && !ztDataBase::commitTransaction(db))
                ok = false;
        }
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, 1, ok, receiver, firstGroup(nodes).constData());
    });
}

bool ztgroupChTable::delChannel(quint64 id)
{
    ztBaseDB()->postSqlexec([id](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QString::fromLatin1(kDelete), {qulonglong(id)});
    });
    return true;
}

void ztgroupChTable::delChannels(QList<quint64> ids, QObject* receiver)
{
    ztBaseDB()->postSqlexec([ids, receiver](ztDataBase* db) {
        qCDebug(ztDebugLog) << "del Chn size =" << ids.size();
        const bool ok = delChannels(ids, db);
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, 2, ok, receiver);
    });
}

bool ztgroupChTable::delChannels(const QList<quint64>& ids, ztDataBase* db)
{
    if (!db)
        return true;
    bool ok = true;
    for (quint64 id : ids) {
        if (!ztSqlStatement::run(db, QString::fromLatin1(kDelete), {qulonglong(id)}))
            ok = false;
    }
    return ok;
}

void ztgroupChTable::getChannel(QMap<quint64, ztChannelData*>& channels, QObject* receiver, quint64 id)
{
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    QMap<quint64, ztChannelData*>* map = &channels;
    ztBaseDB()->postSqlexec([map, receiver, id, owner](ztDataBase* db) {
        bool ok = false;
        if (db) {
            ztSqlStatement select(db, id == 0 ? QStringLiteral("SELECT ID,Name,GroupID,DeviceID,NO,StreamType,Reserve2 "
                                                               "FROM TGroupChannel")
                                              : QStringLiteral("SELECT ID,Name,GroupID,DeviceID,NO,StreamType,Reserve2 "
                                                               "FROM TGroupChannel WHERE ID = :ID"));
            if (id != 0)
                select.bind(qulonglong(id));
            ok = select.exec();
            QSqlQuery& q = select.query();
            while (ok && q.next()) {
                auto* node = new ztChannelData;
                node->m_id = q.value(0).toULongLong();
                node->setTreeItemName(q.value(1).toString());
                node->m_groupId = q.value(2).toULongLong();
                node->m_deviceId = q.value(3).toULongLong();
                node->m_chNo = q.value(4).toLongLong();
                node->m_streamType = q.value(5).toLongLong();
                node->m_nShape = q.value(6).toInt();
                node->moveToThread(owner);
                (*map)[node->m_id] = node;
            }
        }
        ztgroupTable::notifyUI(DevEvent_GroupChannelTable, 3, ok, receiver);
    });
}
