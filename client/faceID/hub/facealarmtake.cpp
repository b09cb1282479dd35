/*
 * Sorts a pushed alarm into nothing, people counts or records, splits the records by the room
 * left, and stamps a record with its id for the cache. Neither function keeps state.
 */
#include "facealarmtake.h"

#include <QJsonValue>

#include <algorithm>

FaceAlarmTake readFaceAlarmPush(const QJsonObject& head, const QJsonObject& body, int room)
{
    FaceAlarmTake out;
    const QJsonValue type = head.value(QStringLiteral("report type"));
    if (type.isUndefined() || type.isNull())
        return out;
    if (type.toInt() == 6) {
        out.kind = FaceAlarmTake::SceneCounts;
        return out;
    }
    const QString faces = QStringLiteral("FaceInfo"), objects = QStringLiteral("SnapedObjInfo");
    if (!body.contains(faces) && !body.contains(objects))
        return out;
    out.kind = FaceAlarmTake::Records;
    // A null "FaceInfo" counts as absent, so the push is then read as objects.
    out.key = body.contains(faces) && !body.value(faces).isNull() ? faces : objects;
    // An entry that is no record is nothing to show or to count.
    for (const QJsonValue& v : body.value(out.key).toArray())
        if (v.isObject())
            out.records.append(v);
    // Eight records with room 5 give 5 taken and 3 dropped; a negative room counts as 0, so all 8
    // are dropped.
    out.taken = std::min(int(out.records.size()), std::max(0, room));
    out.dropped = int(out.records.size()) - out.taken;
    return out;
}

QJsonObject faceAlarmRecord(QJsonObject record, const QString& key, quint64 deviceId, const QString& deviceName,
                            const QString& token)
{
    // A missing or non-numeric "Chn" becomes channel 0 in the id.
    const int channel = record.value(QStringLiteral("Chn")).toInt();
    record.insert(QStringLiteral("UniquelyId"), QStringLiteral("%1-%2-%3").arg(deviceId).arg(channel).arg(token));
    record.insert(QStringLiteral("alarmType"), key);
    record.insert(QStringLiteral("DeviceName"), deviceName);
    return record;
}
