// What the hub takes of a pushed face or object alarm: which kind of report
// it is, its records, and how many of them may wait to be shown. Kept apart
// from the hub so that every push a device can send is read by the same few
// lines, in the hub and in the fuzz target.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

struct FaceAlarmTake {
    enum Kind {
        Nothing,     // no report type, or no records
        SceneCounts, // report type 6: the people counts go on as they came
        Records
    };
    Kind kind = Nothing;
    QString key;        // "FaceInfo" or "SnapedObjInfo"
    QJsonArray records; // the records of the push that are objects, in order
    int taken = 0;      // the first ones of them that may wait
    int dropped = 0;    // the rest, left out
};

// room: how many more records may wait to be shown (none when it is 0 or
// less). A push whose "FaceInfo" is there and not null is read as faces,
// else as objects.
FaceAlarmTake readFaceAlarmPush(const QJsonObject& head, const QJsonObject& body, int room);

// A pushed record as the disk cache keeps it: its unique id
// "<device id>-<channel>-<token>" (also the cache file's name, so nothing of
// it comes from the device's text), the kind of alarm and the device's name.
QJsonObject faceAlarmRecord(QJsonObject record, const QString& key, quint64 deviceId, const QString& deviceName,
                            const QString& token);
