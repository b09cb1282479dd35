#include "ztgrouptable.h"

#include "databasework.h"
#include "ztdevevents.h"
#include "ztgroupdata.h"
#include "ztsqlstatement.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>

ztgroupTable::ztgroupTable(QObject* parent)
    : QObject(parent)
{
}

ztgroupTable::~ztgroupTable() = default;

void ztgroupTable::notifyUI(int type, int kind, bool result, QObject* receiver, const char* text)
{
    if (!receiver)
        return;
    const QString t = text ? QString::fromUtf8(text) : QString();
    QCoreApplication::postEvent(receiver, new QDataBaseEvent(type, kind, result, t, receiver), 0);
}

bool ztgroupTable::addGroup(ztGroupData& node, ztDataBase* db)
{
    if (!db)
        return true;
    ztSqlStatement insert(db, QStringLiteral("INSERT INTO TGroup(Name,parentID)values(:Name,:parentID)"));
    insert.bind(node.itemName()).bind(qulonglong(node.m_parentId));
    if (!insert.exec())
        return false;
    node.m_id = quint64(insert.lastInsertId());
    return true;
}

bool ztgroupTable::addGroup(ztGroupData& node)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = addGroup(node, db) && node.m_id != 0;
    });
    return ok;
}

bool ztgroupTable::modGroup(ztGroupData& node)
{
    bool ok = true;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ok = ztSqlStatement::run(db, QStringLiteral("UPDATE TGroup SET Name = :Name, parentID = :parentID WHERE ID = :ID"),
                                 {node.itemName(), qulonglong(node.m_parentId), qulonglong(node.m_id)});
    });
    return ok;
}

bool ztgroupTable::delGroup(quint64 id)
{
    ztBaseDB()->postSqlexec([id](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QStringLiteral("DELETE FROM TGroup WHERE ID = :ID"), {qulonglong(id)});
    });
    return true;
}

bool ztgroupTable::delGroups(const QList<quint64>& ids, ztDataBase* db)
{
    if (!db)
        return true;
    bool ok = true;
    for (quint64 id : ids) {
        if (!ztSqlStatement::run(db, QStringLiteral("DELETE FROM TGroup WHERE ID = :ID"), {qulonglong(id)}))
            ok = false;
    }
    return ok;
}

void ztgroupTable::getGroup(QMap<quint64, ztGroupData*>& groups, QObject* receiver, quint64 id)
{
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    QMap<quint64, ztGroupData*>* map = &groups;
    ztBaseDB()->postSqlexec([map, receiver, id, owner](ztDataBase* db) {
        if (!db)
            return;
        // The group and every group whose Path begins with its Path.
        ztSqlStatement select(db, id == 0 ? QStringLiteral("SELECT ID,Name,parentID FROM TGroup")
                                          : QStringLiteral("SELECT ID,Name,parentID FROM TGroup WHERE Path LIKE "
                                                           "(SELECT Path FROM TGroup WHERE ID = :ID) || '%'"));
        if (id != 0)
            select.bind(qulonglong(id));
        const bool ok = select.exec();
        if (ok) {
            QSqlQuery& q = select.query();
            while (q.next()) {
                auto* node = new ztGroupData;
                node->m_id = q.value(0).toULongLong();
                node->m_name = q.value(1).toString();
                node->m_parentId = q.value(2).toULongLong();
                node->moveToThread(owner);
                (*map)[node->m_id] = node;
            }
        }
        notifyUI(DevEvent_GroupTable, 3, ok, receiver);
    });
}
