// The face request hub. The face, AI and attendance pages build their device
// AI requests (FaceApiMessage) and send them through sendFaceRequest, which
// picks the device's HTTP API or its SDK face-parameter session; the replies
// of both come back to a hub (the shared one of the registry, or the device's
// own), which checks them and emits one signal chosen by the tag in their
// "MsgId". The shared hub also feeds pushed face alarms through the disk
// cache to the live face-alarm list. Everything runs on the GUI thread.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

class DeviceIteminfo;
class QDevDataEvent;
class QTimer;
class ztChannelData;

// The body of a device AI request: {"msgType": "AI_<operation>", "data": {...,
// "MsgId": "<tag>_<operation>_VMS"}}; some pages keep "MsgId" at the top level
// instead (both forms are answered with "data"."MsgId").
struct FaceApiMessage {
    static QJsonObject make(const QString& msgType, const QString& msgId, QJsonObject data = QJsonObject());
    static QJsonObject makeTopLevelId(const QString& msgType, const QString& msgId, const QJsonObject& data);
    // The HTTP path of an operation ("AI_getGroupConfig" -> "/API/AI/FDGroup/Get"); empty when unknown.
    static QString pathOf(const QString& msgType);
};

class FaceOperateObj : public QObject
{
    Q_OBJECT
public:
    explicit FaceOperateObj(QObject* parent);
    ~FaceOperateObj() override;

    // Copied by the snapped-face requests into "Engine" and "MatchedFaces".
    static int s_EngineType;
    static int s_SearchType;

    // The one transport rule: a device with a direct HTTP connection (kind 0
    // or 1) gets the body posted to `path` under `index` (20 s), one without
    // (kind 2) over its SDK face-parameter session through OnOperateRsp.
    //
    // Every request goes out under a number of its own (beside its "MsgId",
    // which the device echoes, and as the HTTP post's parameter): its reply
    // is taken once, by that request; a second copy, or one after its request
    // was given up, changes nothing; a failure is said with that request's
    // "MsgId" (Req_Failed). The pages get the "MsgId" they sent.
    void sendFaceRequest(DeviceIteminfo* device, const QString& path, const QJsonObject& body, int index);
    // The same for a body already written (over HTTP only): its "msgType"
    // and "MsgId" as the page wrote them.
    void sendFaceBytes(DeviceIteminfo* device, const QString& path, const QByteArray& body, const QString& msgType,
                       const QString& msgId, int index);
    // Requests sent and not answered yet (by every hub).
    static int outstandingRequests();

    void getGroupInfo(DeviceIteminfo* device, const QString& msgId, int requestIndex);
    void getAttendanceGrpFace(const QJsonArray& faceIds, const QString& msgId);
    void ParseJsonData(const char* text, int length, DeviceIteminfo* device);
    void analyseMsgid(const QJsonObject& reply, DeviceIteminfo* device, int status, bool checkResult);
    void switchComparePicSel(const QList<QJsonObject>& selected);
    void delSelComparePic(const QList<QJsonObject>& removed);

    // Pushed face alarms (shared hub): one cache file per record. A report of
    // type 6 (people counts) goes on as the device's hub's QueryFaceScene.
    void ParseFaceAlarmData(const char* body, const QString& head, DeviceIteminfo* device);
    // The same report with its head and body already read as JSON. A device
    // object hands its pushes to the shared hub as they come (DevEvent_FaceAlarm,
    // delivered synchronously).
    void TakeFaceAlarm(const QJsonObject& head, const QJsonObject& body, DeviceIteminfo* device);

    // The device of the last request sent or reply handled; null once it was
    // deleted or destroyed.
    DeviceIteminfo* currentDevice() const;
    // Cache files written and not shown yet, in the order their writes were reported.
    QStringList pendingPictures() const { return m_pendingPics; }
    bool isFaceTimerActive() const;
    // Pushed records waiting to be shown at most (written or being written);
    // more are left out and counted.
    static constexpr int kMaxWaitingAlarms = 100;
    int droppedAlarms() const { return m_droppedAlarms; }
    // Every record left out since the hub was made (not reset when said).
    qint64 droppedAlarmsTotal() const { return m_droppedTotal; }

    // --- paging helpers: batch requests of the current device
    void getAllAttendancePicBySnaped(int count);
    void getSnapFaceInfoByGro(int count);
    void getAllFeatureIdBySnap(int count);
    void getFacePicByPage(int count);
    void getAllReatFaceGroBySnap(int count);
    void getAllPicUUID(int count);
    void getAttendFace(int count);
    void getAllAddedFace(int count);
    void getAllHVPicUUID(int count);
    // batch drivers
    void getSnapFacePics();
    void getSnapedFeaturesId();
    void getSnapedFaceByPage();
    // page fetchers
    bool getPicForPage(int start);
    bool getHVPicForPage(int start);
    void getGrpFacePicForPage(int start);
    // look-ups
    QJsonObject getJsonObjForID(const QVariant& id, int listKind) const;
    QJsonObject getHVJsonObjForID(const QVariant& id) const;
    ztChannelData* getChByPicID(const QVariant& id, int kind, int listKind) const;
    // compare selection
    void AddComparePicInfo(const QList<QJsonObject>& pictures);
    QJsonObject getSelComparePic(const QJsonObject& picture);
    void checkPiclsExist(const QList<QJsonObject>& pictures, QList<QJsonObject>& missing) const;
    static QJsonArray CleanArray(QJsonArray array);
    void RemoveSingerSnapedInfo() { m_singleList.clear(); }

    // What the pages of the attendance, repeat-visitor and face search read
    // and fill (nothing in the hub fills the record lists).
    QList<QJsonObject> m_comparePicList;   // "UIid", "bSelOnUi"
    // The library records the device answered to "Add_GroupPic_VMS" (the
    // face attendance page's group pictures; attendanceGroupPicsReady
    // follows). That page keeps m_attendFaceArray: its groups' face ids.
    QList<QJsonObject> m_attendGroupPics;
    QList<QJsonObject> m_attendFaceList;   // "UIid"
    QJsonArray m_attendFaceArray;
    QList<QJsonObject> m_snapList;         // snapped face records ("UUId", "FaceImage")
    QList<QJsonObject> m_snapPage;
    QList<QVariant> m_engineIds;
    QList<QJsonObject> m_enginePage;
    QList<QJsonObject> m_singleList;
    QList<qint64> m_grpFaceIds;
    QList<QJsonObject> m_grpFaceList;
    QList<QJsonObject> m_grpFacePage;
    QList<QJsonObject> m_hvList;           // object records ("UUId", "ObjectImage")
    QList<QJsonObject> m_hvPage;
    int m_attendRemain = 0, m_attendStart = 0;
    int m_featureRemain = 0, m_featureStart = 0;
    int m_visitorRemain = 0, m_visitorStart = 0;
    int m_visitorGroupStart = 0;
    int m_facePageOrder = 0;
    int m_hvPageOrder = 0;

public slots:
    void OnOperateRsp(const QJsonObject& message, DeviceIteminfo* device = nullptr);
    void DiskWriteFinish(const QString& path, bool ok);
    void onFacePicShow();
    void DiskReadFinish(const QList<QJsonObject>& records);
    void PauseFaceTimer();
    void RestartFaceTimer();

signals:
    // A request failed: its "MsgId" as the page sent it; empty when the hub
    // cannot tell which request (a reply it did not ask for).
    void Req_Failed(QString msgId);
    void FaceID_Req(QJsonObject reply);
    void SelDevPicDialog_Req(QJsonObject reply);
    void RepeatVisitor_rsp(QJsonObject reply);
    void Attendance_Req(QJsonObject reply);
    void attendanceGroupPicsReady();
    void FaceConfigAddFaceDialog(QJsonObject reply, DeviceIteminfo* device);
    void DBOperatRespondProcess(QJsonObject reply);
    void FaceConfigFaceReq(QJsonObject reply, QObject* device);
    void QueryFacePicRes(QJsonObject reply);
    void FaceConfigImage(QJsonObject reply, DeviceIteminfo* device);
    void FaceItemInfo_Req(QJsonObject reply, DeviceIteminfo* device);
    void OnPersonnelManagementReq(QJsonObject reply);
    void SendRecordObj(QJsonObject reply);
    void SendCalculatObj(QJsonObject reply);
    void SendUpdataModel(QJsonObject reply);
    void updateAlarmGrpReq(quint64 deviceId);
    void QueryFaceScene(QJsonObject body);
    // Each face record the hub stores.
    void UpdataAttendancePic(QJsonObject record);
    // Every matched or unmatched face of one push, at once (the board reads
    // them at its own pace).
    void attendanceFacesPushed(QJsonArray records);
    void previewFaceAlarm(QJsonObject record);
    void sendDiskReadPic(QList<QJsonObject> records);
    void updatePicForPageReq();
    void updatePicForPageReqEx();
    void updateHVPicForPageReq();
    void addComparePicFinish(int);

protected:
    void customEvent(QEvent* event) override;

private:
    void takeFaceAlarmEvent(QDevDataEvent* event);
    struct Asked {
        QString msgId, msgType;
        QPointer<DeviceIteminfo> device;
        bool http = false;
    };
    // Takes the request a reply answers out of those sent: its number from
    // the reply's "MsgId" (or the HTTP post's parameter), the page's own
    // "MsgId" put back. False for a reply of no request outstanding.
    bool takeAsked(QJsonObject& reply, DeviceIteminfo* device, Asked& asked, bool& numbered);
    void failRequest(const QString& msgId, int status, DeviceIteminfo* device);
    // The device's face session dropped: every request still waiting on it fails.
    void sessionDropped(DeviceIteminfo* device);
public:
    // A page gave up its request (its own watchdog said so): a later answer
    // or failure of it is nobody's, and nothing of it is said again.
    static void forgetRequest(const DeviceIteminfo* device, const QString& msgId);
private:
    // The failure of a write no page waits for.
    void failUnwaited(const Asked& a, int status, DeviceIteminfo* device);
    static QHash<qint64, Asked>& asked();
    // Remembers a request going out; its number (0: not remembered).
    qint64 remember(const QJsonObject& body, DeviceIteminfo* device, bool http);
    static qint64 s_lastRequest;
    // Session replies taken, by device and "MsgId": a copy of one is dropped.
    static QSet<QString> s_sessionAnswered;
    void setCurrentDevice(DeviceIteminfo* device);
    void sendToCurrent(const QString& msgType, const QString& msgId, const QJsonObject& data);
    void sendPicturesById(const QJsonArray& ids);
    void forgetDevice(quint64 id);
    void watchDeletions();

    QPointer<DeviceIteminfo> m_curDevice;
    void showNextRecord();

    QStringList m_pendingPics;
    // Records being written to the cache, and those left out since last
    // said: the first at once, then at most once a minute while a storm
    // lasts (m_dropNoticeTimer runs that minute).
    int m_writing = 0;
    int m_droppedAlarms = 0;
    QTimer* m_dropNoticeTimer = nullptr;
    void noteDropped(int n);
    void sayDropped();
    qint64 m_droppedTotal = 0;
    QList<QJsonObject> m_toShow; // read back, shown one per pass of the event loop, after its paint
    QSet<QString> m_pendingSet;
    QTimer* m_picTimer = nullptr;
};
