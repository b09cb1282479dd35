// Where the face request hub sends a device's reply: a failure, or one of
// its signals chosen by the tag in "MsgId". Kept apart from the hub so that
// every reply form a device can send is read by the same few lines, in the
// hub and in the fuzz target.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

enum class FaceReplyRoute {
    Failed,      // said, and Req_Failed
    QuietFailure, // a reply the device object asked for itself
    AttendanceGroupPics,
    FaceID,
    SelDevPicDialog,
    RepeatVisitor,
    Attendance,
    FaceConfigAddFaceDialog,
    DataBase,
    FaceConfigDeviceDialog,
    Recognition,
    FaceConfigImage,
    FaceItemInfo,
    PersonnelManagement,
    Clock,
    Calculat,
    UpdataModel,
    None // no page takes it
};

struct FaceReplyRouting {
    FaceReplyRoute route = FaceReplyRoute::None;
    // The reply carries the device's face groups ("FDGroup" in its tag).
    bool groups = false;
    QString msgId;
};

// status: the transport's result (0 a JSON reply); checkResult: whether a
// failure is said (false for replies nobody waits on).
FaceReplyRouting routeFaceReply(const QJsonObject& reply, int status, bool checkResult);

// The groups of a group list reply's "data", by their 64-bit "Id"; entries
// that are no object or carry no whole-number id are left out.
QMap<qint64, QJsonObject> faceGroupsOf(const QJsonObject& data);
