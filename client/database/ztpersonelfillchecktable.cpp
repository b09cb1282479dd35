#include "ztpersonelfillchecktable.h"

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
        qDebug() << "correction for person" << info->personID;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TAttendanceFillCheck(personID,StartTime,EndTime,MainType,"
                                                 "SubType,Remark) VALUES(:personID,:StartTime,:EndTime,:MainType,"
                                                 ":SubType,:Remark)"));
        insert.bind(info->personID).bind(info->StartTime).bind(info->EndTime).bind(info->MainType).bind(info->SubType)
            .bind(info->Remark);
        if (insert.exec())
            info->ID = int(insert.lastInsertId());
    });
}

void ztPersonelFillCheckTable::modifyFillCheckInfo(QList<FillCheckInfo*> infos)
{
    ztBaseDB()->postSqlexec([infos](ztDataBase* db) {
        if (!usable(db))
            return;
        const bool begun = ztDataBase::beginTransaction(db);
        for (FillCheckInfo* info : infos) {
            if (!info)
                continue;
            // A failing row is undone alone; the others are still written.
            ztDataBase::beginSavepoint(db, QStringLiteral("fillcheck_row"));
            ztSqlStatement update(db, QStringLiteral(
                "UPDATE TAttendanceFillCheck set personID = :personID,StartTime =:StartTime,EndTime =:EndTime,"
                "MainType =:MainType,SubType =:SubType,Remark =:Remark WHERE ID =:ID"));
            update.bind(info->personID).bind(info->StartTime).bind(info->EndTime).bind(info->MainType)
                .bind(info->SubType).bind(info->Remark).bind(info->ID);
            update.exec();
            ztDataBase::endSavepoint(db, QStringLiteral("fillcheck_row"));
        }
        if (begun)
            ztDataBase::commitTransaction(db);
    });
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

void ztPersonelFillCheckTable::deleteFillCheckInfo(QList<FillCheckInfo*> infos)
{
    ztBaseDB()->postSqlexec([infos](ztDataBase* db) {
        if (!usable(db))
            return;
        for (FillCheckInfo* info : infos) {
            if (!info)
                continue;
            ztSqlStatement remove(db, QStringLiteral("DELETE FROM TAttendanceFillCheck WHERE ID =:ID"));
            remove.bind(info->ID);
            remove.exec();
        }
    });
}
