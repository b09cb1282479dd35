#include "ztattentdancescenetable.h"

#include "databasework.h"
#include "ztsqlstatement.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

QList<qint64> attendanceScene::decodeIds(const QString& list)
{
    QList<qint64> ids;
    if (list.isEmpty())
        return ids;
    for (const QString& part : list.split(QLatin1Char('-'))) {
        bool ok = false;
        const qint64 id = part.toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QString attendanceScene::encodeIds(const QList<qint64>& ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char('-'));
}

ztAttentdanceSceneTable::ztAttentdanceSceneTable(QObject* parent) : QObject(parent) {}

void ztAttentdanceSceneTable::addAttendanceScene(attendanceScene* scene)
{
    if (!scene)
        return;
    ztBaseDB()->sendSqlexec([scene](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TAttendanceScene (DeviceID, ThemeName, GroupIDList ,"
                                                 "ChannelIDList) VALUES(:DeviceID,:ThemeName,:GroupIDList,"
                                                 ":ChannelIDList)"));
        insert.bind(scene->DeviceID).bind(scene->ThemeName).bind(scene->GroupIDList).bind(scene->ChannelIDList);
        if (insert.exec())
            scene->ID = insert.lastInsertId();
    });
}

void ztAttentdanceSceneTable::ModifyAttendanceScene(attendanceScene* scene)
{
    if (!scene)
        return;
    ztBaseDB()->sendSqlexec([scene](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        ztSqlStatement update(db, QStringLiteral("UPDATE TAttendanceScene SET DeviceID = :DeviceID, ThemeName = "
                                                 ":ThemeName, GroupIDList = :GroupIDList, ChannelIDList = "
                                                 ":ChannelIDList WHERE ID = :ID "));
        update.bind(scene->DeviceID).bind(scene->ThemeName).bind(scene->GroupIDList).bind(scene->ChannelIDList)
            .bind(scene->ID);
        update.exec();
    });
}

attendanceScene* ztAttentdanceSceneTable::getAttendanceScene(quint64 deviceId)
{
    auto* scene = new attendanceScene;
    ztBaseDB()->sendSqlexec([scene, deviceId](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        ztSqlStatement read(db, QStringLiteral("SELECT ID, ThemeName, GroupIDList ,ChannelIDList FROM "
                                               "TAttendanceScene where DeviceID = ?"));
        read.bind(qint64(deviceId));
        if (!read.exec())
            return;
        QSqlQuery& q = read.query();
        while (q.next()) {
            scene->ID = q.value(0).toLongLong();
            scene->ThemeName = q.value(1).toString();
            scene->GroupIDList = q.value(2).toString();
            scene->ChannelIDList = q.value(3).toString();
        }
    });
    return scene;
}
