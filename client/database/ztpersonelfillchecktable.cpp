#include "ztpersonelfillchecktable.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "ztsqlstatement.h"

#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace {

bool usable(ztDataBase* db)
{
    return db && db->isOpen();
}

} // namespace

ztPersonelFillCheckTable::ztPersonelFillCheckTable(QObject* parent) : QObject(parent) {}

void ztPersonelFillCheckTable::addFillCheckInfos(FillCheckInfo* info)
{
    if (!info)
        return;
    ztBaseDB()->sendSqlexec([info](ztDataBase* db) {
        if (!usable(db))
            return;
        qCDebug(ztDebugLog) << "correction for person" << info->personID;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TAttendanceFillCheck(personID,StartTime,EndTime,MainType,"
                                                 "SubType,Remark) VALUES(:personID,:StartTime,:EndTime,:MainType,"
                                                 ":SubType,:Remark)"));
        insert.bind(info->personID).bind(info->StartTime).bind(info->EndTime).bind(info->MainType).bind(info->SubType)
            .bind(info->Remark);
        if (insert.exec())
            info->ID = int(insert.lastInsertId());
    });
}

QList<int> ztPersonelFillCheckTable::modifyFillCheckInfo(QList<FillCheckInfo*> infos)
{
    // The worker reads copies: the records belong to the interface.
    struct Row {
        int id, personID;
        QString start, end, main, sub, remark;
    };
    QList<Row> rows;
    for (const FillCheckInfo* info : infos)
        if (info)
            rows.append({info->ID, info->personID, info->StartTime, info->EndTime, info->MainType, info->SubType,
                         info->Remark});
    QList<int> failed;
    for (const Row& r : rows)
        failed.append(r.id);
    ztBaseDB()->sendSqlexec([rows, &failed](ztDataBase* db) {
        if (!usable(db))
            return;
        const bool begun = ztDataBase::beginTransaction(db);
        for (const Row& r : rows) {
            // A failing row is undone alone; the others are still written.
            ztDataBase::beginSavepoint(db, QStringLiteral("fillcheck_row"));
            ztSqlStatement update(db, QStringLiteral(
                "UPDATE TAttendanceFillCheck set personID = :personID,StartTime =:StartTime,EndTime =:EndTime,"
                "MainType =:MainType,SubType =:SubType,Remark =:Remark WHERE ID =:ID"));
            update.bind(r.personID).bind(r.start).bind(r.end).bind(r.main).bind(r.sub).bind(r.remark).bind(r.id);
            if (update.exec() && update.query().numRowsAffected() > 0)
                failed.removeOne(r.id);
            ztDataBase::endSavepoint(db, QStringLiteral("fillcheck_row"));
        }
        if (begun && !ztDataBase::commitTransaction(db))
            for (const Row& r : rows)
                if (!failed.contains(r.id))
                    failed.append(r.id);
    });
    return failed;
}

void ztPersonelFillCheckTable::getFillCheckInfos(QList<FillCheckInfo*>& list, int personId)
{
    ztBaseDB()->sendSqlexec([&list, personId](ztDataBase* db) {
        if (!usable(db))
            return;
        ztSqlStatement read(db, QStringLiteral("SELECT ID, personID, StartTime, EndTime, MainType, SubType, Remark "
                                               "FROM TAttendanceFillCheck WHERE personID = ?;"));
        read.bind(personId);
        if (!read.exec())
            return;
        QSqlQuery& q = read.query();
        while (q.next()) {
            auto* info = new FillCheckInfo;
            info->ID = q.value(0).toInt();
            info->personID = q.value(1).toInt();
            info->StartTime = q.value(2).toString();
            info->EndTime = q.value(3).toString();
            info->MainType = q.value(4).toString();
            info->SubType = q.value(5).toString();
            info->Remark = q.value(6).toString();
            list.append(info);
        }
    });
}

QList<int> ztPersonelFillCheckTable::deleteFillCheckInfo(QList<FillCheckInfo*> infos)
{
    QList<int> ids;
    for (const FillCheckInfo* info : infos)
        if (info)
            ids.append(info->ID);
    QList<int> failed = ids;
    ztBaseDB()->sendSqlexec([ids, &failed](ztDataBase* db) {
        if (!usable(db))
            return;
        for (int id : ids) {
            ztSqlStatement remove(db, QStringLiteral("DELETE FROM TAttendanceFillCheck WHERE ID =:ID"));
            remove.bind(id);
            if (remove.exec() && remove.query().numRowsAffected() > 0)
                failed.removeOne(id);
        }
    });
    return failed;
}
