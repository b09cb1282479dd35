#include "zttreeviewtable.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "ztsqlstatement.h"
#include "zttreeitem.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

namespace {

QVariant text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

bool insertChannels(const ztTreeItem& node, ztDataBase* db)
{
    if (node.Channels.isEmpty())
        return true;
    QStringList rows;
    for (int i = 0; i < node.Channels.size(); ++i)
        rows << QStringLiteral("(?, ?, ?, ?)");
    ztSqlStatement insert(db, QStringLiteral("INSERT INTO TTreeChannel (GroupID,ChID,VideoIndex,ChStream) VALUES") +
                                  rows.join(QLatin1Char(',')));
    for (auto it = node.Channels.cbegin(); it != node.Channels.cend(); ++it)
        insert.bind(qlonglong(node.ID)).bind(qulonglong(it.value().ChID)).bind(qlonglong(it.key()))
            .bind(qulonglong(it.value().ViewChStream));
    return insert.exec();
}

} // namespace

ZTTreeViewTable::ZTTreeViewTable(QObject* parent)
    : QObject(parent)
{
}

ZTTreeViewTable::~ZTTreeViewTable() = default;

bool ZTTreeViewTable::addTreeGroup(ztTreeItem& node)
{
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TTreeGroup(Name,ParentID,ScreenIndex,type) "
                                                 "VALUES(:Name,:ParentID,:ScreenIndex,:type)"));
        insert.bind(text(node.Name)).bind(qlonglong(node.ParentID)).bind(node.ScreenIndex).bind(node.type);
        if (insert.exec())
            node.ID = insert.lastInsertId();
    });
    return node.ID > 0;
}

bool ZTTreeViewTable::delTreeGroup(qint64 id)
{
    // Id 0 is no row: as the root of the recursion it would take every top
    // group with everything below it.
    if (id <= 0)
        return false;
    ztBaseDB()->postSqlexec([id](ztDataBase* db) {
        if (!db)
            return;
        // The whole subtree: rows left below a deleted group would keep
        // their names taken for good.
        ztSqlStatement::run(db,
                            QStringLiteral("WITH RECURSIVE sub(ID) AS (SELECT :ID UNION "
                                           "SELECT g.ID FROM TTreeGroup g JOIN sub ON g.ParentID = sub.ID) "
                                           "DELETE FROM TTreeGroup WHERE ID IN (SELECT ID FROM sub)"),
                            {qlonglong(id)});
    });
    return true;
}

bool ZTTreeViewTable::modTreeGroup(ztTreeItem& node)
{
    bool ok = true;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db,
                                     QStringLiteral("UPDATE TTreeGroup SET Name = :Name,ParentID = :ParentID ,"
                                                    "Path = :Path,ScreenIndex = :ScreenIndex,type = :type "
                                                    "WHERE ID = :ID"),
                                     {text(node.Name), qlonglong(node.ParentID), text(node.Path), node.ScreenIndex,
                                      node.type, qlonglong(node.ID)});
    });
    return ok;
}

QList<ztTreeItem*> ZTTreeViewTable::getTreegroup()
{
    QList<ztTreeItem*> nodes;
    QThread* owner = QThread::currentThread();
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ID,Name,ParentID,Path,ScreenIndex,type FROM TTreeGroup")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            auto* node = new ztTreeItem;
            node->ID = q->value(0).toLongLong();
            node->Name = q->value(1).toString();
            node->ParentID = q->value(2).toLongLong();
            node->Path = q->value(3).toString();
            node->ScreenIndex = q->value(4).toInt();
            node->type = q->value(5).toInt();
            node->moveToThread(owner);
            nodes.append(node);
        }
    });
    return nodes;
}

bool ZTTreeViewTable::addTreeViewChs(ztTreeItem& node)
{
    if (node.Channels.isEmpty())
        return true;
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) { ok = db && insertChannels(node, db); });
    return ok;
}

void ZTTreeViewTable::getTreeViewChs(QMap<long long, ViewChInfo>& channels, qint64 groupId)
{
    channels.clear();
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement select(db, QStringLiteral("SELECT ChID, VideoIndex, ChStream FROM TTreeChannel "
                                                 "WHERE GroupID = :GroupID ORDER BY ID"));
        select.bind(qlonglong(groupId));
        if (!select.exec())
            return;
        QSqlQuery& q = select.query();
        while (q.next()) {
            ViewChInfo info;
            info.ChID = q.value(0).toULongLong();
            info.ViewChStream = q.value(2).toULongLong();
            channels[q.value(1).toLongLong()] = info;
        }
    });
}

bool ZTTreeViewTable::modTreeViewChs(ztTreeItem& node)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !ztDataBase::beginTransaction(db))
            return;
        const bool deleted = ztSqlStatement::run(db, QStringLiteral("DELETE FROM TTreeChannel WHERE GroupID = :GroupID"),
                                                 {qlonglong(node.ID)});
        const bool inserted = deleted && insertChannels(node, db);
        // A failed step fails the commit, which then keeps the old rows.
        ok = ztDataBase::commitTransaction(db) && inserted;
    });
    return ok;
}

void ZTTreeViewTable::repairTreeTables(QSqlQuery* query)
{
    if (query->exec(QStringLiteral("SELECT ID FROM TTreeGroup LIMIT 1")))
        return;
    const char* const statements[] = {
        "CREATE TABLE IF NOT EXISTS TTreeGroup (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '', "
        "ParentID INTEGER NOT NULL DEFAULT 0, Path TEXT NOT NULL DEFAULT '', ScreenIndex INTEGER NOT NULL DEFAULT 0, "
        "type INTEGER NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS TTreeGroupParent ON TTreeGroup (ParentID)",
        "INSERT OR IGNORE INTO TTreeGroup (ID, Name, ParentID, Path, ScreenIndex, type) VALUES (1, 'Views', 0, '', 0, 1)",
        "CREATE TABLE IF NOT EXISTS TTreeChannel (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
        "GroupID INTEGER NOT NULL REFERENCES TTreeGroup (ID) ON DELETE CASCADE, ChID INTEGER NOT NULL DEFAULT 0, "
        "VideoIndex INTEGER NOT NULL DEFAULT 0, ChStream INTEGER NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS TTreeChannelGroup ON TTreeChannel (GroupID)",
    };
    for (const char* s : statements)
        if (!query->exec(QString::fromLatin1(s)))
            qCDebug(ztDebugLog) << "sql errno:" << query->lastError().text();
}
