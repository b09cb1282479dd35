// Where the face request hub sends a device's reply: a failure, or one of
// its signals chosen by the tag in "MsgId". Kept apart from the hub so that
// every reply form a device can send is read by the same few lines, in the
// hub and in the fuzz target.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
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
    // A failed write that no page waits for (a search's stop sent as its
    // page closes, "MsgId" "VMS"): the hub says it, whatever form the
    // refusal took, for no requester is left to read it.
    bool unwaited = false;
    QString msgId;
};

// status: the transport's result (0 a JSON reply); checkResult: whether a
// failure is said (false for replies nobody waits on); askedType: the
// "msgType" of the request it answers, empty when the hub did not send it.
// A reply to a read ("AI_get...", "AI_search...", "AI_filter...",
// "AI_match...") is complete only with "Result" 0; a write's "Result" array,
// or its missing "Result", is its requester's to read item by item, except
// for a write no page's tag names, which is done only with "Result" 0.
FaceReplyRouting routeFaceReply(const QJsonObject& reply, int status, bool checkResult,
                                const QString& askedType = QString());
// Whether a request of that msgType and "MsgId" is a write no page waits
// for (no page's tag in its "MsgId").
bool isUnwaitedFaceWrite(const QString& askedType, const QString& msgId);
// Whether an operation only reads ("AI_getAddedFaces", "AI_searchSnapedFaces").
bool isFaceReadOperation(const QString& msgType);

// The groups of a group list reply's "data", by their 64-bit "Id"; entries
// that are no object or carry no whole-number id are left out.
QMap<qint64, QJsonObject> faceGroupsOf(const QJsonObject& data);
// A face's or group's id as a device sends it: a whole number (all 64 bits
// of one written as an integer; a double only up to 2^53, never taken for
// its neighbour) or its decimal text; false for anything else.
bool faceIdOf(const QJsonValue& id, qint64* out);
