/*
 * Sends face requests to a device over HTTP or its SDK face session, matches the answers to them,
 * and emits a signal for the page the answer is routed to. Requests wait in one table shared by
 * all hubs: remember() adds them, and takeAsked() or a failure takes them out. Pushed alarms take
 * another path: TakeFaceAlarm() has them written to disk, DiskWriteFinish() queues the files, a
 * timer reads a few back, and showNextRecord() passes them to the live list singly. The paging
 * helpers near the end ask the current device for lists and pictures.
 */
#include "faceoperateobj.h"
#include "facerequests.h"
#include "ztjsontext.h"
#include "ztjsonparse.h"
#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "diskthreadwrap.h"
#include "facealarmtake.h"
#include "facereplyroute.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "cxmllanguage.h"
#include "ztappsettings.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztequipmentmodel.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "ztreplyresult.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QMetaType>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <utility>

// Shared by all hubs and read at the moment a request is built. A non-zero s_EngineType makes
// getPicForPage() and getAllPicUUID() work on the engine lists and turns off the background
// picture in snapshot requests.
int FaceOperateObj::s_EngineType = 0;
int FaceOperateObj::s_SearchType = 0;

namespace {

// Together with kPicsPerTick this bounds the live list: 5 records each 300 ms is about 16 a
// second, and what arrives faster has to wait or be dropped.
constexpr int kPicShowMs = 300;
constexpr int kPicsPerTick = 5;
constexpr int kPageSize = 30;
constexpr int kFailedText = 1312;
constexpr int kTooLargeText = 10275;
constexpr int kAlarmsDroppedText = 10285;
constexpr int kStopRefusedText = 10623;
// Records left out are said again at most this often.
constexpr int kHubDropNoticeMs = 60000;

struct OperationPath {
    const char* msgType;
    const char* path;
};

// pathOf() searches this table from the top and answers an empty string for a msgType without a
// row, so a new operation sent by its looked-up path needs an entry here.
const OperationPath kPaths[] = {
    {"AI_getGroupConfig", "/API/AI/FDGroup/Get"},
    {"AI_addGroup", "/API/AI/FDGroup/Add"},
    {"AI_searchSnapedFaces", "/API/AI/SnapedFaces/Search"},
    {"AI_getSnapedFaces", "/API/AI/SnapedFaces/GetByIndex"},
    {"AI_getSnapedFacesById", "/API/AI/SnapedFaces/GetById"},
    {"AI_stopSearchSnapedFaces", "/API/AI/SnapedFaces/StopSearch"},
    {"AI_searchSnapedObjects", "/API/AI/SnapedObjects/Search"},
    {"AI_getSnapedObjects", "/API/AI/SnapedObjects/GetByIndex"},
    {"AI_getSnapedObjectsById", "/API/AI/SnapedObjects/GetById"},
    {"AI_stopSearchSnapedObjects", "/API/AI/SnapedObjects/StopSearch"},
    {"AI_getSnapedFeaturesId", "/API/AI/SnapedFeaturesId/Get"},
    {"AI_filterSnapedFaces", "/API/AI/FilterSnapedFaces/Get"},
    {"AI_matchAddedFaces", "/API/AI/MatchAddedFaces/Get"},
    {"AI_searchAddedFaces", "/API/AI/AddedFaces/Search"},
    {"AI_getAddedFaces", "/API/AI/AddedFaces/GetByIndex"},
    {"AI_getAddedFacesId", "/API/AI/AddedFaces/GetId"},
    {"AI_getAddedFacesById", "/API/AI/AddedFaces/GetById"},
    {"AI_addFaces", "/API/AI/Faces/Add"},
    {"AI_modifyFaces", "/API/AI/Faces/Modify"},
    {"AI_deleteFaces", "/API/AI/Faces/Remove"},
    {"AI_getExtraFaces", "/API/AI/ExtraFaces/Get"},
    {"AI_addExtraFaces", "/API/AI/ExtraFaces/Add"},
    {"AI_deleteExtraFaces", "/API/AI/ExtraFaces/Remove"},
    {"AI_addCompareFaces", "/API/AI/CompareFaces/Add"},
    {"AI_maintainDB", "/API/AI/MaintainDB/Config"},
};


int uiId(const QJsonObject& o)
{
    // Going through QVariant accepts a number or a numeric text alike; a missing "UIid" reads as
    // 0.
    return o.value(QStringLiteral("UIid")).toVariant().toInt();
}

} // namespace

// The tag goes inside "data", replacing any "MsgId" already there. This is where remember() looks
// for it first.
QJsonObject FaceApiMessage::make(const QString& msgType, const QString& msgId, QJsonObject data)
{
    data.insert(QStringLiteral("MsgId"), msgId);
    return QJsonObject{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}};
}

// Puts the tag beside "data" instead of inside it; remember() falls back to this place when "data"
// has no text under "MsgId".
QJsonObject FaceApiMessage::makeTopLevelId(const QString& msgType, const QString& msgId, const QJsonObject& data)
{
    return QJsonObject{{QStringLiteral("msgType"), msgType}, {QStringLiteral("MsgId"), msgId}, {QStringLiteral("data"), data}};
}

QString FaceApiMessage::pathOf(const QString& msgType)
{
    for (const OperationPath& p : kPaths)
        if (msgType == QLatin1String(p.msgType))
            return QString::fromLatin1(p.path);
    return QString();
}

FaceOperateObj::FaceOperateObj(QObject* parent) : QObject(parent)
{
    // A queued signal can carry only argument types known to Qt's meta-type system, and
    // sendDiskReadPic crosses from the cache thread; the list is registered under its alias and
    // its written-out name.
    qRegisterMetaType<QList<QJsonObject>>("facePicData");
    qRegisterMetaType<QList<QJsonObject>>("QList<QJsonObject>");
    m_picTimer = new QTimer(this);
    m_picTimer->setInterval(kPicShowMs);
    connect(m_picTimer, &QTimer::timeout, this, &FaceOperateObj::onFacePicShow);
    // The read-back callback emits on the cache thread; the records reach the hub queued.
    connect(this, &FaceOperateObj::sendDiskReadPic, this, &FaceOperateObj::DiskReadFinish, Qt::QueuedConnection);
    m_picTimer->start();
    m_dropNoticeTimer = new QTimer(this);
    // Serves as the quiet period between two notices: while it runs, noteDropped() only counts.
    m_dropNoticeTimer->setSingleShot(true);
    m_dropNoticeTimer->setInterval(int(ZtTimeScale::ms(kHubDropNoticeMs)));
    connect(m_dropNoticeTimer, &QTimer::timeout, this, &FaceOperateObj::sayDropped);
    watchDeletions();
}

// Says the first loss at once and gathers later ones until the quiet period ends. If 3 records are
// dropped, then 4 and 6 more within the interval, the user sees one notice of 3 and later one of
// 10. m_droppedTotal keeps adding up across notices.
void FaceOperateObj::noteDropped(int n)
{
    if (n <= 0)
        return;
    m_droppedAlarms += n;
    m_droppedTotal += n;
    if (!m_dropNoticeTimer->isActive())
        sayDropped();
}

void FaceOperateObj::sayDropped()
{
    // While it happens, not when the list has caught up (a storm that
    // goes on never lets it); a message a minute at most.
    if (m_droppedAlarms <= 0)
        return;
    // The count is taken and zeroed before the notice goes out, so no record is announced twice.
    const int dropped = std::exchange(m_droppedAlarms, 0);
    Msg().warning(LoadStringFromID(kAlarmsDroppedText).arg(dropped));
    // Restarted only after a notice. When the timer fires with nothing dropped, it stays stopped
    // and the next loss is said at once.
    m_dropNoticeTimer->start();
}

void FaceOperateObj::watchDeletions()
{
    // A deleted device stays alive for those that still hold it: the hub lets
    // go of it at once (the device list may come after the hub).
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this, &FaceOperateObj::forgetDevice,
                Qt::UniqueConnection);
}

FaceOperateObj::~FaceOperateObj() = default;

DeviceIteminfo* FaceOperateObj::currentDevice() const
{
    return m_curDevice.data();
}

bool FaceOperateObj::isFaceTimerActive() const
{
    return m_picTimer->isActive();
}

// OnOperateRsp() and analyseMsgid() both come through here, so the current device follows the last
// session request or reply. Null is accepted and leaves the hub without a device. Trying
// watchDeletions() again picks up a device list that was made after the hub.
void FaceOperateObj::setCurrentDevice(DeviceIteminfo* device)
{
    if (device)
        watchDeletions();
    m_curDevice = device;
}

void FaceOperateObj::forgetDevice(quint64 id)
{
    if (m_curDevice && quint64(m_curDevice->m_ID) == id)
        m_curDevice = nullptr;
}

namespace {

// The most requests remembered unanswered: a device that never answers its
// face session does not grow the table without end.
constexpr int kMaxAsked = 4096;

} // namespace

// Numbers start at 1 and rise across all hubs, so a smaller number means an older request and 0
// can stand for none.
qint64 FaceOperateObj::s_lastRequest = 0;
// Keys of session requests already answered; takeAsked() uses them to tell a second copy of a
// reply from one the hub never asked for.
QSet<QString> FaceOperateObj::s_sessionAnswered;

namespace {
QString sessionKey(const DeviceIteminfo* device, const QString& msgId)
{
    // The device is part of the key, because two devices may be asked under the same tag at the
    // same time.
    return QString::number(quintptr(device)) + QLatin1Char('|') + msgId;
}
} // namespace

// One table for all hubs, so an answer can be matched by a hub other than the one that sent the
// request.
QHash<qint64, FaceOperateObj::Asked>& FaceOperateObj::asked()
{
    static QHash<qint64, Asked> table;
    return table;
}

// Drops all waiting requests of this tag on this device, over either transport. An HTTP answer
// that comes later finds its number gone and is ignored by takeAsked().
void FaceOperateObj::forgetRequest(const DeviceIteminfo* device, const QString& msgId)
{
    QHash<qint64, Asked>& table = asked();
    // erase() already gives the next position, so the loop must not step forward itself after a
    // removal.
    for (auto it = table.begin(); it != table.end();)
        it = it->device.data() == device && it->msgId == msgId ? table.erase(it) : std::next(it);
}

// Counts across all hubs and devices, not just this one.
int FaceOperateObj::outstandingRequests()
{
    return asked().size();
}

// Enters a request in the table and returns its number, or 0 when it was not entered. An HTTP
// request is kept even without a tag, since its answer is matched by number.
qint64 FaceOperateObj::remember(const QJsonObject& body, DeviceIteminfo* device, bool http)
{
    const qint64 n = ++s_lastRequest;
    Asked a;
    a.msgType = body.value(QStringLiteral("msgType")).toString();
    a.device = device;
    a.http = http;
    const QJsonValue inData = body.value(QStringLiteral("data")).toObject().value(QStringLiteral("MsgId"));
    a.msgId = inData.isString() ? inData.toString() : body.value(QStringLiteral("MsgId")).toString();
    // A session reply is matched by its "MsgId" alone.
    if (!http && a.msgId.isEmpty())
        return 0;
    QHash<qint64, Asked>& table = asked();
    // A full table gives up its oldest request to make room, so it stays at 4096 entries. The
    // search can begin at n because the keys already in the table are smaller.
    if (table.size() >= kMaxAsked) {
        qint64 oldest = n;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it)
            oldest = std::min(oldest, it.key());
        table.remove(oldest);
    }
    table.insert(n, a);
    return n;
}

// Chooses the transport by m_IsHttps. A value of 2 sends the whole message over the face session,
// where the path is not used; otherwise it is posted to the path. Without a device or an HTTP
// client nothing is sent or remembered, and no failure is signalled.
void FaceOperateObj::sendFaceRequest(DeviceIteminfo* device, const QString& path, const QJsonObject& body, int index)
{
    if (!device)
        return;
    if (device->m_IsHttps == 2) {
        OnOperateRsp(body, device);
        return;
    }
    httpObj* client = device->httpClient();
    if (!client)
        return;
    // The request's number goes out with the post; takeAsked() expects it back under
    // "faceRequest".
    client->postAPIwithParam(path, body, index, remember(body, device, true), 20, -1);
}

// For a body that is already serialized: its type and tag cannot be read from the bytes, so the
// caller passes them apart. There is no session form; a device whose m_IsHttps is 2 gets nothing.
void FaceOperateObj::sendFaceBytes(DeviceIteminfo* device, const QString& path, const QByteArray& body,
                                   const QString& msgType, const QString& msgId, int index)
{
    httpObj* client = device && device->m_IsHttps != 2 ? device->httpClient() : nullptr;
    if (!client)
        return;
    // A small message with just the type and the tag, made so that remember() can read them as it
    // does for other requests.
    const QJsonObject asked{{QStringLiteral("msgType"), msgType},
                            {QStringLiteral("data"), QJsonObject{{QStringLiteral("MsgId"), msgId}}}};
    client->postAPI(path, body, index, 20, remember(asked, device, true));
}

// Finds the request a reply belongs to, by number for HTTP and by tag for the session. False means
// the caller must ignore the reply. True with numbered false means that no waiting request matched
// but the reply still goes on, with out left as it was.
bool FaceOperateObj::takeAsked(QJsonObject& reply, DeviceIteminfo* device, Asked& out, bool& numbered)
{
    QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    const QJsonValue post = reply.value(QStringLiteral("faceRequest"));
    // The number the client put there; anything else names no request.
    qint64 byPost = 0;
    if (!post.isDouble() || !faceIdOf(post, &byPost))
        byPost = 0;
    const bool fromSession = reply.value(QStringLiteral("faceSession")).toBool();
    // Both marks are the program's own additions; they are taken out so that the pages receive
    // just the device's keys.
    reply.remove(QStringLiteral("faceRequest"));
    reply.remove(QStringLiteral("faceSession"));
    QHash<qint64, Asked>& table = asked();
    numbered = true;
    if (byPost > 0) {
        auto it = table.find(byPost);
        // The request was already answered, given up by its page, or pushed out of the full table.
        if (it == table.end())
            return false;
        out = it.value();
        table.erase(it);
        // A tag missing on either side is no contradiction, because the number has already named
        // the request.
        if (msgId.isEmpty() || msgId == out.msgId || out.msgId.isEmpty()) {
            // A failure carries no "MsgId": it is the request's.
            if (msgId.isEmpty() && !out.msgId.isEmpty()) {
                // Without this the routing and the waiting page could not tell whose failure it
                // is.
                data.insert(QStringLiteral("MsgId"), out.msgId);
                reply.insert(QStringLiteral("data"), data);
            }
            return true;
        }
        // The post got another request's answer (a second copy on its
        // connection): its own is lost, and the copy changes nothing.
        failRequest(out.msgId, 1, device);
        return false;
    }
    // By "MsgId": the device's oldest request of that tag still waiting (the
    // session answers in order).
    qint64 oldest = 0;
    // If requests 7 and 9 carry the same tag on one device, the first session reply takes 7 and
    // the second takes 9. HTTP requests are passed over, since their answers come with a number.
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        if (it->device == device && !msgId.isEmpty() && it->msgId == msgId && !it->http &&
            (oldest == 0 || it.key() < oldest))
            oldest = it.key();
    if (oldest == 0) {
        // A reply no request of the hub's asked for goes on as it comes (one
        // sent around the hub); a copy of a session reply already taken, or
        // one after its request was given up, changes nothing.
        numbered = false;
        return byPost == 0 && !(fromSession && !msgId.isEmpty() && s_sessionAnswered.contains(sessionKey(device, msgId)));
    }
    out = table.take(oldest);
    if (fromSession) {
        // Emptied whole once it holds more than 4096 keys, which keeps its size bounded without
        // tracking their age.
        if (s_sessionAnswered.size() > kMaxAsked)
            s_sessionAnswered.clear();
        s_sessionAnswered.insert(sessionKey(device, msgId));
    }
    return true;
}

// Shows the error first and then emits Req_Failed with the tag, so a waiting page can end its wait
// whatever the cause was.
void FaceOperateObj::failRequest(const QString& msgId, int status, DeviceIteminfo* device)
{
    // An answer over the reader's cap carries no "MsgId": the pages
    // that wait on this hub still hear that their request ended.
    if (status == httpObj::kReplyTooLarge)
        Msg().error(LoadStringFromID(kTooLargeText).arg(device ? device->m_Name : QString()));
    else
        Msg().error(LoadStringFromID(kFailedText));
    emit Req_Failed(msgId);
}

// Example: a refused "AI_stopSearchSnapedFaces" names the device in its message, while an
// over-long answer to the same request falls through to failRequest() and its own text.
void FaceOperateObj::failUnwaited(const Asked& a, int status, DeviceIteminfo* device)
{
    // A search's stop sent as its page closed: every form of its failure is
    // said alike, by the device it was sent to.
    if (a.msgType.startsWith(QLatin1String("AI_stopSearch")) && status != httpObj::kReplyTooLarge) {
        Msg().error(LoadStringFromID(kStopRefusedText).arg(device ? device->m_Name : QString()));
        emit Req_Failed(a.msgId);
        return;
    }
    failRequest(a.msgId, status, device);
}

// Sends a request over the device's face session. The device becomes the current one even when it
// has no session or facade; in that case nothing is sent or remembered.
void FaceOperateObj::OnOperateRsp(const QJsonObject& message, DeviceIteminfo* device)
{
    setCurrentDevice(device);
    if (!device || !device->m_pFaceParamSession || !device->facade())
        return;
    // Ids past 2^53 go out whole.
    const QByteArray text = ztJsonText(message);
    // Entered before the send, so an answer that comes back quickly already finds its request.
    remember(message, device, false);
    device->facade()->sendHumanFaceParam(device->m_pFaceParamSession, text.constData(), text.size());
}

void FaceOperateObj::getGroupInfo(DeviceIteminfo* device, const QString& msgId, int requestIndex)
{
    const QJsonObject message = FaceApiMessage::make(
        QStringLiteral("AI_getGroupConfig"), msgId,
        QJsonObject{{QStringLiteral("TypeFlags"), 1}, {QStringLiteral("DefaultVal"), 0},
                    {QStringLiteral("WithInternal"), 0}, {QStringLiteral("SimpleInfo"), 0}});
    // Both transports take this same message; the path matters for an HTTP device alone.
    sendFaceRequest(device, QStringLiteral("/API/AI/FDGroup/Get"), message, requestIndex);
}

void FaceOperateObj::getAttendanceGrpFace(const QJsonArray& faceIds, const QString& msgId)
{
    const QJsonObject message = FaceApiMessage::make(
        QStringLiteral("AI_getAddedFacesById"), msgId,
        QJsonObject{{QStringLiteral("FacesId"), faceIds}, {QStringLiteral("SimpleInfo"), 0},
                    {QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 0}, {QStringLiteral("NeedMD5"), 0}});
    // Over the device's own transport: an HTTP API device answers no SDK
    // face session.
    DeviceIteminfo* device = currentDevice();
    // With no current device, a hub that is the child of a device asks that one. Under another
    // kind of parent the cast gives null, and sendFaceRequest() does nothing.
    if (!device)
        device = qobject_cast<DeviceIteminfo*>(parent());
    sendFaceRequest(device, QStringLiteral("/API/AI/AddedFaces/GetById"), message, ZtFaceRequests::AttendancePages.index);
}

namespace {
// Posted at low priority, as the paint requests are: the next record comes
// after the paint the last one asked for, not before it.
const QEvent::Type kShowNextRecord = QEvent::Type(QEvent::registerEventType());
} // namespace

// Takes three kinds of event: the hub's own turn to show a record, a pushed alarm, and a reply on
// the face session. Others are ignored.
void FaceOperateObj::customEvent(QEvent* event)
{
    if (event->type() == kShowNextRecord) {
        showNextRecord();
        return;
    }
    if (int(event->type()) == DevEvent_FaceAlarm) {
        takeFaceAlarmEvent(static_cast<QDevDataEvent*>(event));
        return;
    }
    if (int(event->type()) != DevEvent_FaceParam)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    // The user pointer is cast straight to the device here, while takeFaceAlarmEvent() goes
    // through QObject. A void pointer has to be cast back to the type it was stored as, so the two
    // casts are not interchangeable.
    ParseJsonData(e->GetData(), e->GetLen(), static_cast<DeviceIteminfo*>(e->GetUser()));
}

// Reads one session text. An unreadable or over-long one fails the device's oldest session
// request, a bare failure object fails all that wait on the session, and anything else goes on to
// analyseMsgid().
void FaceOperateObj::ParseJsonData(const char* text, int length, DeviceIteminfo* device)
{
    // Past the cap the HTTP reader keeps (or not read at all by the SDK):
    // refused unread, said at once.
    const bool tooLarge = length > httpObj::kMaxReplyBytes;
    QJsonParseError error{};
    const QJsonDocument doc = tooLarge ? QJsonDocument() : parseDeviceJson(QByteArray(text ? text : ""), &error);
    if (tooLarge || error.error != QJsonParseError::NoError || !doc.isObject()) {
        // The session answers in order: this is the answer to the device's
        // oldest request on it.
        QHash<qint64, Asked>& table = asked();
        // 0 serves as "none found", which works because request numbers start at 1.
        qint64 oldest = 0;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it)
            if (!it->http && it->device == device && (oldest == 0 || it.key() < oldest))
                oldest = it.key();
        if (!oldest)
            return; // a text no request of the session waits for
        const Asked a = table.take(oldest);
        const int status = tooLarge ? httpObj::kReplyTooLarge : 1;
        // A write that no page waits for gets the wording of failUnwaited(); the others end
        // through failRequest(). Both emit Req_Failed.
        if (isUnwaitedFaceWrite(a.msgType, a.msgId))
            failUnwaited(a, status, device);
        else
            failRequest(a.msgId, status, device);
        return;
    }
    QJsonObject reply = doc.object();
    // An object with neither "msgType" nor "data" and a "status" of "fail" answers no single
    // request; it is taken as the end of the session.
    if (!reply.contains(QStringLiteral("msgType")) && !reply.contains(QStringLiteral("data")) &&
        reply.value(QStringLiteral("status")).toString() == QLatin1String("fail")) {
        sessionDropped(device);
        return;
    }
    // Marks where the reply came from, so takeAsked() can record it as answered and later drop a
    // second copy. It removes the mark again.
    reply.insert(QStringLiteral("faceSession"), true);
    analyseMsgid(reply, device, 0, true);
}

void FaceOperateObj::sessionDropped(DeviceIteminfo* device)
{
    if (!device)
        return;
    // Oldest first, each through the hub its answer would have reached (the
    // shared one for the alarm pages'), as a failed answer would be.
    QHash<qint64, Asked>& table = asked();
    // The numbers are collected before any failure is signalled, because a page woken by one may
    // add or give up requests and so change the table during the walk.
    QList<qint64> lost;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        if (!it->http && it->device == device)
            lost << it.key();
    std::sort(lost.begin(), lost.end());
    FaceOperateObj* shared = Model_ServiceLocator::getFaceOperateObj();
    for (const qint64 n : lost) {
        const auto it = table.find(n);
        if (it == table.end())
            continue; // given up meanwhile by a page the last failure woke
        // Taken out before the signal goes out, so a page that reacts at once no longer finds this
        // request waiting.
        const Asked a = table.take(n);
        // Routed as a failed answer of that request (the device's own ask
        // of its groups fails quietly: the next link asks again).
        const QJsonObject failed{{QStringLiteral("data"), QJsonObject{{QStringLiteral("MsgId"), a.msgId}}}};
        // Status 1 makes the routing treat this as a failed answer. Requests whose failure is not
        // to be shown leave the table silently.
        const FaceReplyRouting to = routeFaceReply(failed, 1, true, a.msgType);
        if (to.route != FaceReplyRoute::Failed)
            continue;
        // A tag containing "Alarm" is failed through the shared hub if there is one; the others
        // fail through this hub.
        FaceOperateObj* hub = a.msgId.contains(QLatin1String("Alarm")) && shared ? shared : this;
        if (to.unwaited)
            hub->failUnwaited(a, 1, device);
        else
            hub->failRequest(a.msgId, 1, device);
    }
}

// The common end of both transports: matches the reply to its request, asks routeFaceReply() where
// it belongs, and emits the signal of that page. Failures and the attendance pictures return
// early; the other routes go on to the group update at the end.
void FaceOperateObj::analyseMsgid(const QJsonObject& reply, DeviceIteminfo* device, int status, bool checkResult)
{
    setCurrentDevice(device);
    // A copy, because takeAsked() removes the marks and may add the missing tag.
    QJsonObject own = reply;
    Asked a;
    bool numbered = false;
    if (!takeAsked(own, device, a, numbered))
        return; // a second copy, or the answer to a request given up
    const FaceReplyRouting to = routeFaceReply(own, status, checkResult, a.msgType);
    const QJsonObject data = own.value(QStringLiteral("data")).toObject();
    switch (to.route) {
    case FaceReplyRoute::QuietFailure:
        return;
    case FaceReplyRoute::Failed:
        // For a matched request the tag comes from the table, as a failed reply may carry none; an
        // unmatched one has just the tag the routing found.
        if (to.unwaited)
            failUnwaited(a, status, device);
        else
            failRequest(numbered ? a.msgId : to.msgId, status, device);
        return;
    case FaceReplyRoute::AttendanceGroupPics:
        // The list is replaced, not extended. The signal carries no data, so it must follow the
        // filling.
        m_attendGroupPics.clear();
        for (const QJsonValue& v : data.value(QStringLiteral("FaceInfo")).toArray())
            m_attendGroupPics.append(v.toObject());
        emit attendanceGroupPicsReady();
        return;
    case FaceReplyRoute::FaceID: emit FaceID_Req(own); break;
    case FaceReplyRoute::SelDevPicDialog: emit SelDevPicDialog_Req(own); break;
    case FaceReplyRoute::RepeatVisitor: emit RepeatVisitor_rsp(own); break;
    case FaceReplyRoute::Attendance: emit Attendance_Req(own); break;
    case FaceReplyRoute::FaceConfigAddFaceDialog: emit FaceConfigAddFaceDialog(own, device); break;
    case FaceReplyRoute::DataBase: emit DBOperatRespondProcess(own); break;
    case FaceReplyRoute::FaceConfigDeviceDialog: emit FaceConfigFaceReq(own, device); break;
    case FaceReplyRoute::Recognition: emit QueryFacePicRes(own); break;
    case FaceReplyRoute::FaceConfigImage: emit FaceConfigImage(own, device); break;
    case FaceReplyRoute::FaceItemInfo: emit FaceItemInfo_Req(own, device); break;
    case FaceReplyRoute::PersonnelManagement: emit OnPersonnelManagementReq(own); break;
    case FaceReplyRoute::Clock: emit SendRecordObj(own); break;
    case FaceReplyRoute::Calculat: emit SendCalculatObj(own); break;
    case FaceReplyRoute::UpdataModel: emit SendUpdataModel(own); break;
    case FaceReplyRoute::None: break;
    }

    // Runs after the signal above, and also for a reply with route None, so a reply can serve a
    // page and refresh the device's groups.
    if (to.groups && device) {
        device->m_bFaceGroupsKnown = true;
        const QMap<qint64, QJsonObject> groups = faceGroupsOf(data);
        // Cleared before filling, so groups the device no longer reports disappear.
        device->m_FaceGroups.clear();
        for (auto g = groups.constBegin(); g != groups.constEnd(); ++g)
            device->m_FaceGroups.insert(g.key(), g.value());
        emit updateAlarmGrpReq(quint64(device->m_ID));
    }
}

void FaceOperateObj::switchComparePicSel(const QList<QJsonObject>& selected)
{
    // Writes the flag on each stored entry, true or false, so a picture missing from the selection
    // is unmarked as well.
    for (QJsonObject& entry : m_comparePicList) {
        bool on = false;
        for (const QJsonObject& s : selected)
            if (uiId(s) == uiId(entry)) {
                on = true;
                break;
            }
        entry.insert(QStringLiteral("bSelOnUi"), on);
    }
}

void FaceOperateObj::delSelComparePic(const QList<QJsonObject>& removed)
{
    // The list is chosen once, before anything is removed: emptying the compare list halfway does
    // not turn the rest of the removals on the attendance list.
    QList<QJsonObject>& target = m_comparePicList.isEmpty() ? m_attendFaceList : m_comparePicList;
    for (const QJsonObject& r : removed) {
        const int id = uiId(r);
        // Walking backwards keeps the indexes still to visit valid after a removal, and removes
        // all entries with the same "UIid".
        for (int i = target.size() - 1; i >= 0; --i)
            if (uiId(target.at(i)) == id)
                target.removeAt(i);
    }
}

// --- pushed face alarms ------------------------------------------------------------------

void FaceOperateObj::ParseFaceAlarmData(const char* body, const QString& head, DeviceIteminfo* device)
{
    // A null body is passed with length 0, since it cannot be measured.
    const QFaceAlarmEvent::Json json =
        QFaceAlarmEvent::read(head.toLatin1().constData(), body, body ? int(qstrlen(body)) : 0);
    if (json.bodyRead)
        TakeFaceAlarm(json.head, json.body, device);
}

void FaceOperateObj::takeFaceAlarmEvent(QDevDataEvent* e)
{
    // The push session's user is the device object that started it.
    auto* device = static_cast<DeviceIteminfo*>(static_cast<QObject*>(e->GetUser()));
    // Pushes come read by their own thread; a bare event is read here.
    if (auto* read = dynamic_cast<QFaceAlarmEvent*>(e)) {
        if (read->bodyRead())
            TakeFaceAlarm(read->head(), read->body(), device);
        return;
    }
    const QFaceAlarmEvent::Json json = QFaceAlarmEvent::read(e->GetMsg().toLatin1().constData(), e->GetData(), e->GetLen());
    if (json.bodyRead)
        TakeFaceAlarm(json.head, json.body, device);
}

// Spreads one push two ways. The device's own hub, if there is one, hears of scene counts and
// faces directly; the records also go to the disk cache to wait for the live list. Without a cache
// the records are not stored, which is why room is then unlimited.
void FaceOperateObj::TakeFaceAlarm(const QJsonObject& h, const QJsonObject& o, DeviceIteminfo* device)
{
    if (!device)
        return;
    auto* own = qobject_cast<FaceOperateObj*>(device->m_pFaceObj);
    DiskThreadWrap* disk = DiskThreadWrap::getDkWrap();
    // The list shows five records each 300 ms: a device pushing faster
    // would fill the disk and the memory with records never shown. The
    // rest of a push past the cap is counted at once (a push may hold
    // tens of thousands).
    const int room = disk ? kMaxWaitingAlarms - m_writing - int(m_pendingPics.size()) : std::numeric_limits<int>::max();
    // Records still being written count against the cap like those already waiting: with 3 in
    // writing and 7 pending, room is kMaxWaitingAlarms less 10.
    const FaceAlarmTake take = readFaceAlarmPush(h, o, room);
    if (take.kind == FaceAlarmTake::SceneCounts) {
        if (own)
            emit own->QueryFaceScene(o);
        return;
    }
    if (take.kind != FaceAlarmTake::Records) {
        qCDebug(ztDebugLog) << "no contains FaceInfo";
        return;
    }
    const bool faces = take.key == QLatin1String("FaceInfo");
    // Attendance gets the faces of the whole push here, including those the cap leaves out below.
    if (faces && own)
        emit own->attendanceFacesPushed(take.records);
    noteDropped(take.dropped);
    const QString folder = ZTAppSettings::instance()->facePicPath();
    for (int i = 0; i < take.taken; ++i) {
        const QJsonObject record = faceAlarmRecord(take.records.at(i).toObject(), take.key, quint64(device->m_ID),
                                                   device->m_Name, QUuid::createUuid().toString(QUuid::WithBraces));
        if (disk) {
            // Counted before the save is queued; DiskWriteFinish() takes it back whether the write
            // succeeded or not.
            ++m_writing;
            // The unique id doubles as the file name, and its fresh UUID keeps two records of one
            // channel from sharing a file.
            const QString name = record.value(QStringLiteral("UniquelyId")).toString();
            disk->saveData(record, QStringLiteral("%1/%2.face").arg(folder, name));
        }
        // Sent at once with the id already in it, without waiting for the write.
        if (faces && own)
            emit own->UpdataAttendancePic(record);
    }
}

void FaceOperateObj::DiskWriteFinish(const QString& path, bool ok)
{
    // The guard keeps the count from going below zero, which would make TakeFaceAlarm() see more
    // room than there is.
    if (m_writing > 0)
        --m_writing;
    if (!ok) {
        // A record the cache could not keep is left out like one past the cap.
        noteDropped(1);
        return;
    }
    // A path already waiting is not queued twice. The set mirrors the list for a quick lookup, so
    // both must change together, as they do in onFacePicShow().
    if (m_pendingSet.contains(path))
        return;
    m_pendingSet.insert(path);
    m_pendingPics.append(path);
}

// Takes the oldest waiting files, at most five a tick, and asks the cache to read them back.
// Twelve waiting files go out as 5, 5 and 2.
void FaceOperateObj::onFacePicShow()
{
    QStringList paths;
    while (paths.size() < kPicsPerTick && !m_pendingPics.isEmpty()) {
        const QString p = m_pendingPics.takeFirst();
        m_pendingSet.remove(p);
        paths << p;
    }
    if (paths.isEmpty())
        return;
    // The paths have already left the queue here, so when the cache is gone at exit these records
    // are given up.
    DiskThreadWrap* disk = DiskThreadWrap::getDkWrap();
    if (!disk)
        return;
    QPointer<FaceOperateObj> self(this);
    disk->getData(paths, [self](QList<QJsonObject> records) {
        // The cache thread: only the queued signal crosses.
        if (self)
            emit self->sendDiskReadPic(records);
    });
}

void FaceOperateObj::DiskReadFinish(const QList<QJsonObject>& records)
{
    // One record per pass of the event loop, each after the paint of the last:
    // five at once would hold every other event for all their work.
    const bool idle = m_toShow.isEmpty();
    // Records left from an earlier read mean that a turn is already posted and will reach the new
    // ones too. Starting again in that case would run two chains at once and show records faster
    // than one a turn.
    m_toShow.append(records);
    if (idle && !m_toShow.isEmpty())
        showNextRecord();
}

void FaceOperateObj::showNextRecord()
{
    if (m_toShow.isEmpty())
        return;
    QJsonObject r = m_toShow.takeFirst();
    // The live list receives the record without its "Image3" and "Feature" entries.
    r.remove(QStringLiteral("Image3"));
    r.remove(QStringLiteral("Feature"));
    // A turn is posted only while records remain. The chain therefore ends by itself, and the next
    // DiskReadFinish() starts a new one.
    if (!m_toShow.isEmpty())
        QCoreApplication::postEvent(this, new QEvent(kShowNextRecord), Qt::LowEventPriority);
    emit previewFaceAlarm(r);
}

// Stops the reading back, not the writing: files go on collecting in m_pendingPics and use up the
// room in TakeFaceAlarm(), so a long pause under steady pushes leads to dropped records.
void FaceOperateObj::PauseFaceTimer()
{
    if (m_picTimer->isActive())
        m_picTimer->stop();
}

void FaceOperateObj::RestartFaceTimer()
{
    // Starting a running QTimer begins its interval anew, so frequent calls without this test
    // would keep putting off the next tick.
    if (!m_picTimer->isActive())
        m_picTimer->start();
}

// --- paging helpers ------------------------------------------------------------------------

void FaceOperateObj::sendToCurrent(const QString& msgType, const QString& msgId, const QJsonObject& data)
{
    // The tag passed in is what the answer is later matched and routed by. With no current device
    // OnOperateRsp() returns without sending.
    OnOperateRsp(FaceApiMessage::make(msgType, msgId, data), currentDevice());
}

void FaceOperateObj::getAllAttendancePicBySnaped(int count)
{
    // A batch of 0 is what takeBatch() gives once nothing remains, so this test ends the sequence
    // without a request.
    if (count < 1)
        return;
    // StartIndex comes from m_attendStart, which neither this method nor getSnapFacePics() moves
    // on.
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"), QStringLiteral("On_Attendanceget_VMS"),
                  {{"Engine", s_EngineType}, {"MatchedFaces", s_SearchType}, {"StartIndex", m_attendStart},
                   {"Count", count}, {"SimpleInfo", 0}, {"WithFaceImage", 0}, {"WithBodyImage", 0},
                   {"WithBackgroud", s_EngineType == 0 ? 1 : 0}});
}

void FaceOperateObj::getSnapFaceInfoByGro(int count)
{
    // Begins at index 0 and asks for the records without pictures, so one request covers the first
    // count records.
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"), QStringLiteral("On_RepeatVisitorsGro_VMS"),
                  {{"Engine", 0}, {"MatchedFaces", 1}, {"StartIndex", 0}, {"Count", count}, {"SimpleInfo", 0},
                   {"WithFaceImage", 0}, {"WithBodyImage", 0}, {"WithBackgroud", 0}, {"WithFeature", 0}});
}

void FaceOperateObj::getAllFeatureIdBySnap(int count)
{
    if (count < 1)
        return;
    sendToCurrent(QStringLiteral("AI_getSnapedFeaturesId"), QStringLiteral("On_RepeatVisitorsSearch_VMS"),
                  {{"Engine", 0}, {"StartIndex", m_featureStart}, {"Count", count}});
}

void FaceOperateObj::getFacePicByPage(int count)
{
    if (count < 1)
        return;
    // Asks for the face picture inside the records, unlike getSnapFaceInfoByGro(), so a batch of
    // the same size brings a much larger answer.
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"), QStringLiteral("On_RepeatVisitors_VMS"),
                  {{"Engine", 0}, {"StartIndex", m_visitorStart}, {"Count", count}, {"SimpleInfo", 0},
                   {"WithFaceImage", 1}, {"WithBodyImage", 0}, {"WithBackgroud", 0}, {"WithFeature", 0}});
}

void FaceOperateObj::getAllReatFaceGroBySnap(int count)
{
    if (count < 1)
        return;
    // Carries the same tag as getSnapFaceInfoByGro(), so their answers cannot be told apart by
    // tag; when both wait on one device, the older request is matched first.
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"), QStringLiteral("On_RepeatVisitorsGro_VMS"),
                  {{"Engine", 0}, {"StartIndex", m_visitorGroupStart}, {"Count", count}});
}

void FaceOperateObj::getAllPicUUID(int count)
{
    // With nothing found there is no request to wait for: the page of the active engine is emptied
    // and its signal sent at once, so the view does not keep the last result.
    if (count < 1) {
        if (s_EngineType != 0) {
            m_enginePage.clear();
            emit updatePicForPageReqEx();
        } else {
            m_snapPage.clear();
            emit updatePicForPageReq();
        }
        return;
    }
    // Fetches the short form of the list; getPicForPage() asks for the pictures later, one page at
    // a time.
    sendToCurrent(QStringLiteral("AI_getSnapedFaces"), QStringLiteral("VMS"),
                  {{"Engine", s_EngineType}, {"MatchedFaces", s_SearchType}, {"StartIndex", 0}, {"Count", count},
                   {"SimpleInfo", 1}, {"WithFaceImage", 0}, {"WithBodyImage", 0},
                   {"WithBackgroud", s_EngineType == 0 ? 1 : 0}, {"WithFeature", 0}});
}

void FaceOperateObj::getAttendFace(int count)
{
    // getAllAddedFace() sends the same operation; the tag and "SimpleInfo" set the two apart.
    sendToCurrent(QStringLiteral("AI_getAddedFaces"), QStringLiteral("On_Attendance_VMS"),
                  {{"StartIndex", 0}, {"Count", count}, {"SimpleInfo", 0}});
}

void FaceOperateObj::getAllAddedFace(int count)
{
    sendToCurrent(QStringLiteral("AI_getAddedFaces"), QStringLiteral("VMS"),
                  {{"StartIndex", 0}, {"Count", count}, {"SimpleInfo", 1}});
}

void FaceOperateObj::getAllHVPicUUID(int count)
{
    // As in getAllPicUUID(), an empty result clears the page and reports it without asking the
    // device.
    if (count < 1) {
        m_hvPage.clear();
        emit updateHVPicForPageReq();
        return;
    }
    sendToCurrent(QStringLiteral("AI_getSnapedObjects"), QStringLiteral("VMS"),
                  {{"Engine", 0}, {"StartIndex", 0}, {"Count", count}, {"SimpleInfo", 1}, {"WithFaceImage", 1},
                   {"WithBackgroud", 1}});
}

namespace {

// One batch of at most `cap` out of a remaining count.
int takeBatch(int& remaining, int cap)
{
    // With 450 remaining and a cap of 200, successive calls give 200, 200, 50 and then 0. A
    // negative remainder gives 0 and is set to 0.
    const int n = qMax(0, qMin(remaining, cap));
    remaining = qMax(0, remaining - n);
    return n;
}

// The first index of a page counted from the end: the page of `start`
// records already paged holds only records not paged before.
void pageFromEnd(int size, int start, int* first, int* count)
{
    // With 70 records, start 0 gives indexes 40 to 69, start 30 gives 10 to 39, and start 60 gives
    // the last 10, from index 0. At start 70 nothing is left and the count is 0.
    const int left = size - start;
    if (left <= 0) {
        *first = 0;
        *count = 0;
        return;
    }
    *first = qMax(0, left - kPageSize);
    *count = qMin(kPageSize, left);
}

} // namespace

void FaceOperateObj::getSnapFacePics()
{
    // The remaining count drops as the request is built, not when its answer arrives.
    getAllAttendancePicBySnaped(takeBatch(m_attendRemain, 200));
}

void FaceOperateObj::getSnapedFeaturesId()
{
    getAllFeatureIdBySnap(takeBatch(m_featureRemain, 50));
}

void FaceOperateObj::getSnapedFaceByPage()
{
    getFacePicByPage(takeBatch(m_visitorRemain, 200));
}

void FaceOperateObj::sendPicturesById(const QJsonArray& ids)
{
    sendToCurrent(QStringLiteral("AI_getSnapedFacesById"), QStringLiteral("VMS"),
                  {{"Engine", s_EngineType}, {"UUIds", ids}, {"WithFaceImage", 1}, {"WithBodyImage", 0},
                   {"WithBackgroud", s_EngineType == 0 ? 1 : 0}, {"WithFeature", 1}});
}

// Returns true when pictures were asked for and the page is completed by a later answer; false
// when there is nothing to wait for and the update signal has already gone out.
bool FaceOperateObj::getPicForPage(int start)
{
    if (s_EngineType != 0) {
        m_enginePage.clear();
        if (m_engineIds.isEmpty()) {
            emit updatePicForPageReqEx();
            return false;
        }
        QJsonArray ids;
        for (int i = qMax(0, start); i < m_engineIds.size() && ids.size() < kPageSize; ++i)
            ids.append(QJsonValue::fromVariant(m_engineIds.at(i)));
        sendPicturesById(ids);
        return true;
    }
    m_snapPage.clear();
    if (m_snapList.isEmpty()) {
        emit updatePicForPageReq();
        return false;
    }
    int first = start, count = kPageSize;
    // Order 1 pages from the end of the list, yet the records inside a page keep their list order.
    if (m_facePageOrder == 1)
        pageFromEnd(m_snapList.size(), start, &first, &count);
    QJsonArray ids;
    for (int i = qMax(0, first), n = 0; i < m_snapList.size() && n < count; ++i, ++n) {
        const QJsonObject& r = m_snapList.at(i);
        // Records that already hold their picture go straight to the page; the rest are asked for
        // by "UUId". If 12 of 30 have one, the request names 18.
        if (r.contains(QStringLiteral("FaceImage")))
            m_snapPage.append(r);
        else
            ids.append(r.value(QStringLiteral("UUId")));
    }
    // All pictures of the page are at hand, so it can be shown now.
    if (ids.isEmpty()) {
        emit updatePicForPageReq();
        return false;
    }
    sendPicturesById(ids);
    return true;
}

// Works as the snapshot branch of getPicForPage(), on the object list with its own order setting
// and "ObjectImage" as the mark of a loaded picture. The return value means the same.
bool FaceOperateObj::getHVPicForPage(int start)
{
    m_hvPage.clear();
    if (m_hvList.isEmpty()) {
        emit updateHVPicForPageReq();
        return false;
    }
    int first = start, count = kPageSize;
    if (m_hvPageOrder == 1)
        pageFromEnd(m_hvList.size(), start, &first, &count);
    QJsonArray ids;
    for (int i = qMax(0, first), n = 0; i < m_hvList.size() && n < count; ++i, ++n) {
        const QJsonObject& r = m_hvList.at(i);
        if (r.contains(QStringLiteral("ObjectImage")))
            m_hvPage.append(r);
        else
            ids.append(r.value(QStringLiteral("UUId")));
    }
    if (ids.isEmpty()) {
        emit updateHVPicForPageReq();
        return false;
    }
    sendToCurrent(QStringLiteral("AI_getSnapedObjectsById"), QStringLiteral("VMS"),
                  {{"UUIds", ids}, {"Engine", 0}, {"WithObjectImage", 1}, {"WithBackgroud", 1}});
    return true;
}

void FaceOperateObj::getGrpFacePicForPage(int start)
{
    m_grpFacePage.clear();
    QJsonArray ids;
    // The last page may be short: from start 60 of 75 ids, the 15 at indexes 60 to 74 are asked
    // for.
    for (int i = qMax(0, start); i < m_grpFaceIds.size() && ids.size() < kPageSize; ++i)
        ids.append(double(m_grpFaceIds.at(i)));
    sendToCurrent(QStringLiteral("AI_getAddedFacesById"), QStringLiteral("selDev_VMS"),
                  {{"FacesId", ids}, {"SimpleInfo", 0}, {"WithImage", 1}, {"WithFeature", 1}});
}

QJsonObject FaceOperateObj::getJsonObjForID(const QVariant& id, int listKind) const
{
    // Kinds 0, 1 and 2 choose the snapshot, single and group face lists; another kind gives an
    // empty object, the same answer as an id that is not found.
    const QList<QJsonObject>* list = listKind == 0 ? &m_snapList : listKind == 1 ? &m_singleList
                                     : listKind == 2 ? &m_grpFaceList : nullptr;
    if (!list)
        return QJsonObject();
    for (const QJsonObject& r : *list)
        if (r.value(QStringLiteral("UUId")).toVariant() == id)
            return r;
    return QJsonObject();
}

QJsonObject FaceOperateObj::getHVJsonObjForID(const QVariant& id) const
{
    // Searches the page now loaded, not the whole m_hvList, so an id from another page gives an
    // empty object.
    for (const QJsonObject& r : m_hvPage)
        if (r.value(QStringLiteral("UUId")).toVariant() == id)
            return r;
    return QJsonObject();
}

ztChannelData* FaceOperateObj::getChByPicID(const QVariant& id, int kind, int listKind) const
{
    DeviceIteminfo* device = currentDevice();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!device || !tree)
        return nullptr;
    // An unknown id or kind leaves an empty record, whose "Chn" reads as 0, so the tree is then
    // asked for channel 0.
    const QJsonObject record = kind == 1 ? getHVJsonObjForID(id) : kind == 0 ? getJsonObjForID(id, listKind) : QJsonObject();
    QList<ztChannelData*> channels;
    tree->getChsForDev(quint64(device->m_ID), channels, record.value(QStringLiteral("Chn")).toInt());
    return channels.isEmpty() ? nullptr : channels.first();
}

void FaceOperateObj::AddComparePicInfo(const QList<QJsonObject>& pictures)
{
    // Pictures are compared as whole objects here, whereas the other compare-list methods go by
    // "UIid".
    for (const QJsonObject& p : pictures)
        if (!m_comparePicList.contains(p))
            m_comparePicList.append(p);
    // Sent even when all the pictures were already in the list.
    emit addComparePicFinish(0);
}

QJsonObject FaceOperateObj::getSelComparePic(const QJsonObject& picture)
{
    const int id = uiId(picture);
    for (QJsonObject& entry : m_comparePicList)
        if (uiId(entry) == id) {
            // Marks the stored entry itself and returns a copy of it. Marks on other entries stay,
            // unlike in switchComparePicSel().
            entry.insert(QStringLiteral("bSelOnUi"), true);
            return entry;
        }
    return QJsonObject();
}

void FaceOperateObj::checkPiclsExist(const QList<QJsonObject>& pictures, QList<QJsonObject>& missing) const
{
    for (const QJsonObject& p : pictures) {
        bool found = false;
        for (const QJsonObject& entry : m_comparePicList)
            if (uiId(entry) == uiId(p)) {
                found = true;
                break;
            }
        // Appends to what the caller's list already holds, in the order of the pictures given.
        if (!found)
            missing.append(p);
    }
}

QJsonArray FaceOperateObj::CleanArray(QJsonArray array)
{
    // Works on its own copy: the caller's array keeps its entries, and just the returned one is
    // empty.
    while (!array.isEmpty())
        array.removeLast();
    return array;
}
