// The repeat-visitor request chain (one request outstanding; a reply counts
// only when it carries the tag the chain waits for), the visit records of a
// clicked visitor, their playback and the picture backup.
#include "ztrepeatvisitors.h"
#include "ztdebuglog.h"
#include "ztrepeatvisitorsdetailinfomation.h"
#include "ztrepeatvisitorsreplies.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztreplyresult.h"
#include "facerequests.h"
#include "sstoolbutton.h"
#include "widget_playback_fisheye.h"
#include "ztattributeswidget.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztjsontext.h"
#include "ztdevbase.h"
#include "ztexportfacepicdlg.h"
#include "ztfaceplaybackwidget.h"
#include "ztrepeatvisitorstablemodel.h"
#include "ztsearchpicwidget.h"
#include "zttreemodel.h"
#include "ztxpcombobox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
constexpr int kVisitBatch = 30;
// The device did not carry out the request.
constexpr int kRefusedText = 1312;

QJsonObject body(const QString& msgType, const QString& tag, QJsonObject data)
{
    data.insert(QStringLiteral("MsgId"), tag);
    return QJsonObject{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}};
}

qint64 int64Of(const QJsonValue& v)
{
    return v.toVariant().toLongLong();
}
} // namespace

void ZTRepeatVisitors::send(const ZtFaceRequest& kind, const QJsonObject& request)
{
    DeviceIteminfo* d = m_pCurDevice;
    if (!d)
        return;
    // Through the hub: it reads every answer's "Result" the one way, and
    // takes each answer once, by its own request.
    if (FaceOperateObj* hub = hubOf(d))
        hub->sendFaceRequest(d, QLatin1String(kind.path), request, kind.index);
}

void ZTRepeatVisitors::sendChain(const ZtFaceRequest& kind, const QString& msgType, const QString& tag, QJsonObject data,
                                 bool withVersion)
{
    if (!m_pCurDevice) {
        endChain(0);
        return;
    }
    const QString sent = numbered(tag);
    QJsonObject request = body(msgType, sent, data);
    if (withVersion)
        request.insert(QStringLiteral("version"), 1);
    m_chainTag = sent;
    m_chainStep = tag;
    m_pWatchdog->start();
    send(kind, request);
}

QString ZTRepeatVisitors::numbered(const QString& tag)
{
    // Replies carry only the MsgId: a number per request before its "_VMS"
    // tells a repeated or late reply from the one waited for.
    QString id = tag;
    id.insert(id.size() - 4, QLatin1Char('_') + QString::number(++m_nRequestNo));
    return id;
}

void ZTRepeatVisitors::endChain(int message)
{
    m_chainTag.clear();
    m_pWatchdog->stop();
    if (m_pRefreshTimer->isActive()) {
        m_pRefreshTimer->stop();
        setWidgetState(m_VisitorMap.values(), false);
    }
    if (message)
        Msg().warning(LoadStringFromID(message));
    SetPageBtn(true, true);
    stopWaitForDialg();
}

void ZTRepeatVisitors::emptyResult()
{
    // Nothing found is not a failure (1312 says the device refused).
    endChain(9752);
}

void ZTRepeatVisitors::scheduleRefresh()
{
    if (!m_pRefreshTimer->isActive())
        m_pRefreshTimer->start();
}

void ZTRepeatVisitors::clearState()
{
    m_bGroupSearch = false;
    SetPageBtn(false, false);
    if (m_pTableModel->rowCount() > 0)
        m_pTableModel->ClearModel();
    QList<ZTRepeatVisitorsObj*> none;
    ui->m_pWidPic->AddRepeatVisitorsPic(none, false, m_nSortType, m_nOccurrences);
    ui->m_pLabPage->setText(QStringLiteral("/1"));
    ui->m_pLinePage->setText(QStringLiteral("1"));
    if (m_bDetailMode) {
        m_bDetailMode = false;
        OnExitClick();
    }
    m_nStartIndex = 0;
    m_nRemainCount = 0;
    m_pending.clear();
    m_FaceInfoList.clear();
    forgetVisitors();
    m_bPicClickBusy = false;
    // A running visit fetch and anything the last chain waited for are dropped.
    m_chainTag.clear();
    m_pWatchdog->stop();
    m_pRefreshTimer->stop();
    m_bFetchPending = false;
    m_fetchId.clear();
    m_pFetchWatchdog->stop();
}

void ZTRepeatVisitors::On_Req_Failed_Slot(const QString& msgId)
{
    // Only a failure of this page's own request ends what waits for it.
    if (msgId.isEmpty())
        return;
    if (chainRunning() && msgId == m_chainTag) {
        stopWaitForDialg();
        endChain(0);
    } else if (m_bFetchPending && msgId == m_fetchId) {
        stopWaitForDialg();
        endFetch();
    } else if (m_backupIds.removeOne(msgId)) {
        stopWaitForDialg();
    }
}

void ZTRepeatVisitors::RepeatVisitor_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    if (id.isEmpty())
        return;
    if (id == m_fetchId) {
        if (!m_bFetchPending)
            return;
        m_bFetchPending = false;
        m_fetchId.clear();
        m_pFetchWatchdog->stop();
        if (!ReplyResult::read(data).ok()) {
            Msg().error(LoadStringFromID(kRefusedText));
            endFetch();
            return;
        }
        parseRepeatObj_GetInfoByTableClick(data);
        return;
    }
    if (m_backupIds.removeOne(id)) {
        if (!ReplyResult::read(data).ok()) {
            stopWaitForDialg();
            Msg().error(LoadStringFromID(kRefusedText));
            return;
        }
        parseRepeatObj_BackupGetSnapedFacesById(data);
        return;
    }
    if (id != m_chainTag)
        return; // another requester's, late, or a copy of one answered
    const QString step = m_chainStep;
    m_chainTag.clear();
    m_pWatchdog->stop();
    // Every step reads: only "Result" 0 is a whole answer (an array with a
    // failed entry, or none at all, is not).
    if (!ReplyResult::read(data).ok()) {
        endChain(kRefusedText);
        return;
    }
    using Handler = void (ZTRepeatVisitors::*)(QJsonObject);
    static const QList<QPair<QString, Handler>> table{
        {QStringLiteral("Repeat_getAddedFacesId_VMS"), &ZTRepeatVisitors::parseRepeatObj_GetAddedFacesId},
        {QStringLiteral("Repeat_GetAddedFacesById_VMS"), &ZTRepeatVisitors::parseRepeatObj_GetAddedFacesById},
        {QStringLiteral("Repeat_searchSnapedFacesGrp_VMS"), &ZTRepeatVisitors::parseRepeatObj_SearchSnapedFacesGrp},
        {QStringLiteral("Repeat_GetSnapedFaces_VMS"), &ZTRepeatVisitors::parseRepeatObj_GetSnapedFaces},
        {QStringLiteral("Repeat_GetGrpSnapedFacesById_VMS"), &ZTRepeatVisitors::parseRepeatObj_GetGrpSnapedFacesById},
        {QStringLiteral("Repeat_GetSnapedFacesById_VMS"), &ZTRepeatVisitors::parseRepeatObj_GetSnapedFacesById},
        {QStringLiteral("Repeat_searchSnapedFaces_VMS"), &ZTRepeatVisitors::parseRepeatObj_SearchSnapedFaces},
        {QStringLiteral("Repeat_GetSnapedFeaturesId_VMS"), &ZTRepeatVisitors::parseRepeatObj_GetSnapedFeaturesId},
        {QStringLiteral("Repeat_FilterSnapedFaces_VMS"), &ZTRepeatVisitors::parseRepeatObj_FilterSnapedFaces},
        {QStringLiteral("Repeat_MatchAddedFaces_VMS"), &ZTRepeatVisitors::parseRepeatObj_MatchAddedFaces},
    };
    for (const auto& entry : table)
        if (entry.first == step) {
            (this->*entry.second)(data);
            return;
        }
}

// --- the two ways in

void ZTRepeatVisitors::GetGroupFaceIDs()
{
    const QJsonArray groups = ztJsonIds(m_GroupIdList);
    sendChain(ZtFaceRequests::VisitorGroupFaceIds, QStringLiteral("AI_getAddedFacesId"), QStringLiteral("Repeat_getAddedFacesId_VMS"),
              QJsonObject{{QStringLiteral("GrpId"), groups}});
}

void ZTRepeatVisitors::StartRepeatVisitorSearch()
{
    FaceOperateObj::s_EngineType = 0;
    if (!m_pCurDevice) {
        endChain(0);
        return;
    }
    const QString fmt = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QJsonArray channels;
    for (ztChannelData* c : m_pTreeModel->repeatVisitorCheckLs())
        if (c && c->m_deviceId == quint64(m_pCurDevice->m_ID))
            channels.append(int(c->m_chNo));
    QJsonArray gender, age, mask, glasses, expression;
    m_pAttributesWidget->getZTAttributesValue(gender, age, mask, glasses, expression);
    QJsonObject data{{QStringLiteral("StartTime"), ui->m_pDateStart->dateTime().toString(fmt)},
                     {QStringLiteral("EndTime"), ui->m_pDateEnd->dateTime().toString(fmt)},
                     {QStringLiteral("Chn"), channels},
                     {QStringLiteral("WithRecord"), 0},
                     {QStringLiteral("Engine"), 0},
                     {QStringLiteral("Gender"), gender},
                     {QStringLiteral("fAttrAge"), age},
                     {QStringLiteral("MouthMask"), mask},
                     {QStringLiteral("GlassesType"), glasses},
                     {QStringLiteral("Expression"), expression}};
    const int similarity = ui->m_pLineSimilarity->text().toInt();
    if (m_bGroupSearch && m_pCurDevice->m_IsHttps == 2) {
        // Ids built as text: a Qt 5 array or object keeps a 64-bit number
        // put into it only as a double, which past 2^53 names a neighbour.
        QList<qint64> ids;
        for (const QJsonValue& id : m_FaceIds)
            ids << int64Of(id);
        const QJsonArray faces = ztJsonIdObjects(ids, QStringLiteral("Id"));
        data.insert(QStringLiteral("Similarity"), similarity);
        data.insert(QStringLiteral("FaceInfo"), faces);
        data.insert(QStringLiteral("count"), faces.size());
    } else if (m_bGroupSearch) {
        data.insert(QStringLiteral("AlarmGroup"), ztJsonIds(m_GroupIdList));
        data.insert(QStringLiteral("count"), 0);
    } else {
        data.insert(QStringLiteral("Similarity"), similarity);
        data.insert(QStringLiteral("count"), 0);
    }
    sendChain(ZtFaceRequests::VisitorSearch, QStringLiteral("AI_searchSnapedFaces"),
              m_bGroupSearch ? QStringLiteral("Repeat_searchSnapedFacesGrp_VMS") : QStringLiteral("Repeat_searchSnapedFaces_VMS"),
              data);
}

// --- group search

void ZTRepeatVisitors::parseRepeatObj_GetAddedFacesId(QJsonObject data)
{
    m_FaceIds = data.value(QStringLiteral("FaceIds")).toArray();
    if (m_FaceIds.isEmpty()) {
        emptyResult();
        return;
    }
    StartRepeatVisitorSearch();
}

void ZTRepeatVisitors::parseRepeatObj_SearchSnapedFacesGrp(QJsonObject data)
{
    const int count = data.value(QStringLiteral("Count")).toInt();
    if (count <= 0) {
        emptyResult();
        return;
    }
    m_nRemainCount = count;
    m_nStartIndex = 0;
    GetSnapsUUIdByPage();
}

void ZTRepeatVisitors::GetSnapsUUIdByPage()
{
    m_nBatch = std::min(m_nRemainCount, 10000);
    sendChain(ZtFaceRequests::VisitorList, QStringLiteral("AI_getSnapedFaces"), QStringLiteral("Repeat_GetSnapedFaces_VMS"),
              QJsonObject{{QStringLiteral("Engine"), 0}, {QStringLiteral("MatchedFaces"), 1},
                          {QStringLiteral("StartIndex"), m_nStartIndex}, {QStringLiteral("Count"), m_nBatch},
                          {QStringLiteral("SimpleInfo"), 1}, {QStringLiteral("WithFaceImage"), 0},
                          {QStringLiteral("WithBodyImage"), 0}, {QStringLiteral("WithBackgroud"), 0},
                          {QStringLiteral("WithFeature"), 0}});
}

void ZTRepeatVisitors::parseRepeatObj_GetSnapedFaces(QJsonObject data)
{
    const QJsonArray records = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    // All 64 bits of a face id: ids above 2^31 stay apart.
    for (const ZtRepeatVisitorReplies::GroupVisit& visit : ZtRepeatVisitorReplies::groupVisits(records)) {
        ZTRepeatVisitorsObj* visitor = m_GrpVisitorMap.value(visit.face);
        if (!visitor) {
            visitor = new ZTRepeatVisitorsObj;
            visitor->m_bStranger = false;
            m_GrpVisitorMap.insert(visit.face, visitor);
        }
        visitor->m_UUIds.append(visit.uuid);
    }
    // The rest still to read falls by what came; an empty page ends the step.
    const int got = records.size();
    m_nStartIndex += got;
    m_nRemainCount = ZtRepeatVisitorReplies::remainAfter(m_nRemainCount, got);
    if (m_nRemainCount > 0)
        GetSnapsUUIdByPage();
    else
        GetSnapedInfoByGrpMap();
}

namespace {

// An id as the index keys it: its text, the same for 7 and "7"; the
// variants' own equality still decides within a key, as it always has.
QString uuidKey(const QVariant& id)
{
    return id.toString();
}

} // namespace

void ZTRepeatVisitors::GetSnapedInfoByGrpMap()
{
    QJsonArray uuids;
    for (ZTRepeatVisitorsObj* v : m_GrpVisitorMap)
        if (!v->m_UUIds.isEmpty()) {
            v->m_UUId = v->m_UUIds.first().toVariant();
            uuids.append(v->m_UUIds.first());
        }
    sendChain(ZtFaceRequests::VisitorFaces, QStringLiteral("AI_getSnapedFacesById"),
              QStringLiteral("Repeat_GetGrpSnapedFacesById_VMS"),
              QJsonObject{{QStringLiteral("Engine"), FaceOperateObj::s_EngineType}, {QStringLiteral("UUIds"), uuids},
                          {QStringLiteral("WithFaceImage"), 1}, {QStringLiteral("WithBodyImage"), 0},
                          {QStringLiteral("WithBackgroud"), 1}, {QStringLiteral("WithFeature"), 0}});
}

void ZTRepeatVisitors::setVisitorDetails(ZTRepeatVisitorsObj* v, const QJsonObject& r)
{
    v->m_SnapInfo = r;
    v->m_nSnapId = int64Of(r.value(QStringLiteral("SnapId")));
    v->m_StartTime = ZTRepeatVisitorsTableModel::timeOf(r, QStringLiteral("StartTime"));
    v->m_EndTime = ZTRepeatVisitorsTableModel::timeOf(r, QStringLiteral("EndTime"));
}

void ZTRepeatVisitors::parseRepeatObj_GetGrpSnapedFacesById(QJsonObject data)
{
    // By id through one index: a reply of thousands against thousands of
    // visitors is read in one pass, not one scan of the visitors per record.
    QHash<QString, QList<ZTRepeatVisitorsObj*>> byUuid;
    for (ZTRepeatVisitorsObj* v : m_GrpVisitorMap)
        if (v->m_UUId.isValid())
            byUuid[uuidKey(v->m_UUId)] << v;
    for (const QJsonValue& e : data.value(QStringLiteral("SnapedFaceInfo")).toArray()) {
        const QJsonObject r = e.toObject();
        const QVariant uuid = r.value(QStringLiteral("UUId")).toVariant();
        if (!uuid.isValid())
            continue;
        const auto hit = byUuid.constFind(uuidKey(uuid));
        if (hit == byUuid.constEnd())
            continue;
        for (ZTRepeatVisitorsObj* v : *hit)
            if (v->m_UUId == uuid)
                setVisitorDetails(v, r);
    }
    m_FaceIds = ztJsonIds(m_GrpVisitorMap.keys());
    m_nStartIndex = 0;
    m_nRemainCount = m_FaceIds.size();
    GetFaceInfoByGrpId();
}

// --- library records (both modes)

void ZTRepeatVisitors::GetFaceInfoByGrpId()
{
    FaceOperateObj::s_EngineType = 0;
    m_nBatch = std::min(m_nRemainCount, 30);
    // Cut from the array itself: an entry copied out and in again would
    // keep a 64-bit id only as a double.
    QJsonArray slice = m_FaceIds;
    while (slice.size() > m_nStartIndex + m_nBatch)
        slice.removeLast();
    for (int i = 0; i < m_nStartIndex && !slice.isEmpty(); ++i)
        slice.removeFirst();
    sendChain(ZtFaceRequests::VisitorGroupFaces, QStringLiteral("AI_getAddedFacesById"), QStringLiteral("Repeat_GetAddedFacesById_VMS"),
              QJsonObject{{QStringLiteral("FacesId"), slice}, {QStringLiteral("SimpleInfo"), 0},
                          {QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 0},
                          {QStringLiteral("NeedMD5"), 0}});
}

void ZTRepeatVisitors::parseRepeatObj_GetAddedFacesById(QJsonObject data)
{
    for (const QJsonValue& e : data.value(QStringLiteral("FaceInfo")).toArray())
        m_FaceInfoList << e.toObject();
    // Moves by the slice asked: a face the device no longer has must not
    // make the next slice ask again.
    m_nStartIndex += m_nBatch;
    m_nRemainCount = std::max(0, m_nRemainCount - m_nBatch);
    if (m_nRemainCount > 0) {
        GetFaceInfoByGrpId();
        return;
    }
    finishSearch();
}

void ZTRepeatVisitors::finishSearch()
{
    for (const QJsonObject& face : m_FaceInfoList) {
        const qint64 id = int64Of(face.value(QStringLiteral("Id")));
        if (m_bGroupSearch) {
            if (ZTRepeatVisitorsObj* v = m_GrpVisitorMap.value(id)) {
                v->m_FaceInfo = face;
                v->m_nFaceId = id;
            }
            continue;
        }
        for (ZTRepeatVisitorsObj* v : m_VisitorMap)
            if (v->m_nFaceId == id) {
                v->m_FaceInfo = face;
                break;
            }
    }
    m_pRefreshTimer->stop();
    setWidgetState(GetCurInfoLs(), true);
    SetPageBtn(true, true);
    stopWaitForDialg();
}

// --- search without groups

void ZTRepeatVisitors::parseRepeatObj_SearchSnapedFaces(QJsonObject data)
{
    const int count = data.value(QStringLiteral("Count")).toInt();
    if (count <= 0) {
        emptyResult();
        return;
    }
    m_nRemainCount = count;
    m_nStartIndex = 0;
    GetSnapedFeaturesId();
}

void ZTRepeatVisitors::GetSnapedFeaturesId()
{
    m_nBatch = std::min(m_nRemainCount, 5000);
    sendChain(ZtFaceRequests::VisitorFeatures, QStringLiteral("AI_getSnapedFeaturesId"),
              QStringLiteral("Repeat_GetSnapedFeaturesId_VMS"),
              QJsonObject{{QStringLiteral("Engine"), 0}, {QStringLiteral("StartIndex"), m_nStartIndex},
                          {QStringLiteral("Count"), m_nBatch}});
}

void ZTRepeatVisitors::parseRepeatObj_GetSnapedFeaturesId(QJsonObject data)
{
    qCDebug(ztDebugLog) << "parseRepeatObj_GetSnapedFeaturesId" << "FeaturesIds: " << data.size();
    int got = 0;
    if (!ZtRepeatVisitorReplies::readFeatureIds(data, m_pending, &got)) {
        endChain(1278);
        return;
    }
    m_nStartIndex += got;
    m_nRemainCount = ZtRepeatVisitorReplies::remainAfter(m_nRemainCount, got);
    if (m_nRemainCount > 0) {
        GetSnapedFeaturesId();
        return;
    }
    if (m_pending.isEmpty()) {
        emptyResult();
        return;
    }
    SnapedFilter();
}

void ZTRepeatVisitors::SnapedFilter()
{
    QJsonObject filter{{QStringLiteral("UUId"), QJsonValue::fromVariant(m_pending.first())}};
    if (m_pending.hasFtIds())
        filter.insert(QStringLiteral("FtId"), qint32(m_pending.firstFtId()));
    const QJsonObject data{{QStringLiteral("Engine"), 0},
                           {QStringLiteral("MinInterval"), ui->m_pLineInterval->text().toInt()},
                           {QStringLiteral("Similarity"), ui->m_pLineSimilarity->text().toInt()},
                           {QStringLiteral("Filter"), filter}};
    const QString msgType = QStringLiteral("AI_filterSnapedFaces");
    const QString tag = QStringLiteral("Repeat_FilterSnapedFaces_VMS");
    if (!m_pCurDevice || m_pCurDevice->m_IsHttps == 2) {
        QJsonArray uuids;
        for (const QVariant& u : m_pending.ids())
            uuids.append(QJsonValue::fromVariant(u));
        QList<uint> ftIds = m_pending.ftIds();
        QJsonObject whole = data;
        whole.insert(QStringLiteral("FtIdSet"),
                     QJsonObject{{QStringLiteral("UUIds"), uuids}, {QStringLiteral("FtIds"), ListToArray(ftIds)}});
        sendChain(ZtFaceRequests::VisitorFilter, msgType, tag, whole, true);
        return;
    }
    // Up to tens of thousands of ids a request, one request per visitor:
    // the id list goes in as the texts made when the ids came.
    const QString sent = numbered(tag);
    QJsonObject request = body(msgType, sent, data);
    request.insert(QStringLiteral("version"), 1);
    const QByteArray rest = QJsonDocument(request).toJson(QJsonDocument::Compact);
    static const QByteArray open("{\"data\":{");
    if (!rest.startsWith(open)) {
        endChain(1278);
        return;
    }
    QByteArray out;
    out.reserve(int(rest.size() + 32 + m_pending.idSetBytes()));
    out += open;
    out += "\"FtIdSet\":{";
    m_pending.appendIdSet(out);
    out += "},";
    out += rest.mid(open.size());
    m_chainTag = sent;
    m_chainStep = tag;
    m_pWatchdog->start();
    if (FaceOperateObj* hub = hubOf(m_pCurDevice))
        hub->sendFaceBytes(m_pCurDevice, QLatin1String(ZtFaceRequests::VisitorFilter.path), out, msgType, sent,
                           ZtFaceRequests::VisitorFilter.index);
}

void ZTRepeatVisitors::DelMatchedUUIds(const QJsonArray& matched)
{
    for (const QJsonValue& m : matched)
        m_pending.removeFirst(m.toVariant());
}

void ZTRepeatVisitors::parseRepeatObj_FilterSnapedFaces(QJsonObject data)
{
    qCDebug(ztDebugLog) << "parseRepeatObj_FilterSnapedFaces" << "FilterSnapedFaces:" << data.value(QStringLiteral("Count"));
    const QJsonArray matched = data.value(QStringLiteral("MatchedIds")).toArray();
    const QVariant probe = m_pending.first();
    const QJsonArray kept = ZtRepeatVisitorReplies::keptVisits(data, probe);
    if (kept.isEmpty()) {
        endChain(1278);
        return;
    }
    m_CurUUId = kept.first().toVariant();
    auto* visitor = new ZTRepeatVisitorsObj;
    visitor->m_UUIds = kept;
    visitor->m_UUId = m_CurUUId;
    if (ZTRepeatVisitorsObj* old = m_VisitorMap.value(m_CurUUId))
        m_oldVisitors << old;
    m_VisitorMap.insert(m_CurUUId, visitor);
    DelMatchedUUIds(matched);
    if (!m_pending.isEmpty() && m_pending.first() == probe)
        DelMatchedUUIds(QJsonArray{QJsonValue::fromVariant(probe)});
    GetSnapedInfoByNoGrpMap(QJsonArray{QJsonValue::fromVariant(m_CurUUId)});
}

void ZTRepeatVisitors::GetSnapedInfoByNoGrpMap(QJsonArray uuids)
{
    sendChain(ZtFaceRequests::VisitorFaces, QStringLiteral("AI_getSnapedFacesById"), QStringLiteral("Repeat_GetSnapedFacesById_VMS"),
              QJsonObject{{QStringLiteral("Engine"), FaceOperateObj::s_EngineType}, {QStringLiteral("UUIds"), uuids},
                          {QStringLiteral("WithFaceImage"), 1}, {QStringLiteral("WithBodyImage"), 0},
                          {QStringLiteral("WithBackgroud"), 1}, {QStringLiteral("WithFeature"), 0}});
}

void ZTRepeatVisitors::parseRepeatObj_GetSnapedFacesById(QJsonObject data)
{
    for (const QJsonValue& e : data.value(QStringLiteral("SnapedFaceInfo")).toArray()) {
        const QJsonObject r = e.toObject();
        if (r.value(QStringLiteral("UUId")).toVariant() != m_CurUUId)
            continue;
        if (ZTRepeatVisitorsObj* v = m_VisitorMap.value(m_CurUUId))
            setVisitorDetails(v, r);
    }
    scheduleRefresh();
    if (!m_pending.isEmpty()) {
        SnapedFilter();
        return;
    }
    QJsonArray keys;
    for (const QVariant& k : m_VisitorMap.keys())
        keys.append(QJsonValue::fromVariant(k));
    sendChain(ZtFaceRequests::VisitorMatch, QStringLiteral("AI_matchAddedFaces"), QStringLiteral("Repeat_MatchAddedFaces_VMS"),
              QJsonObject{{QStringLiteral("Engine"), 0}, {QStringLiteral("Similarity"), ui->m_pLineSimilarity->text().toInt()},
                          {QStringLiteral("UUIds"), keys}});
}

void ZTRepeatVisitors::parseRepeatObj_MatchAddedFaces(QJsonObject data)
{
    const QJsonArray faceIds = data.value(QStringLiteral("FaceIds")).toArray();
    qCDebug(ztDebugLog) << "parseRepeatObj_MatchAddedFaces" << "MatchAddedFaces:" << "count:" << faceIds.size();
    const QList<QVariant> keys = m_VisitorMap.keys();
    QMap<qint64, QList<int>> byFace;
    if (!ZtRepeatVisitorReplies::matchedFaces(faceIds, keys.size(), &byFace)) {
        endChain(1278);
        return;
    }
    for (auto it = byFace.cbegin(); it != byFace.cend(); ++it) {
        ZTRepeatVisitorsObj* leader = m_VisitorMap.value(keys.at(it.value().first()));
        if (!leader)
            continue;
        leader->m_bStranger = false;
        leader->m_nFaceId = it.key();
        for (int j = 1; j < it.value().size(); ++j) {
            ZTRepeatVisitorsObj* other = m_VisitorMap.take(keys.at(it.value().at(j)));
            if (!other)
                continue;
            for (const QJsonValue& u : other->m_UUIds)
                leader->m_UUIds.append(u);
            m_oldVisitors << other;
        }
    }
    QSet<qint64> taken;
    QList<qint64> ids;
    for (ZTRepeatVisitorsObj* v : m_VisitorMap)
        if (v->m_nFaceId != -1 && !taken.contains(v->m_nFaceId)) {
            taken.insert(v->m_nFaceId);
            ids << v->m_nFaceId;
        }
    m_FaceIds = ztJsonIds(ids);
    m_nStartIndex = 0;
    m_nRemainCount = m_FaceIds.size();
    GetFaceInfoByGrpId();
}

// --- visit records of a clicked visitor

bool ZTRepeatVisitors::OnPicClickRsp(QVariant id)
{
    if (ui->m_pVideo->isPlaying()) {
        m_bPicClickBusy = false;
        Msg().warning(LoadStringFromID(1377));
        return false;
    }
    m_ClickedUUIds = QJsonArray();
    for (ZTRepeatVisitorsObj* v : GetCurInfoLs())
        if (v->m_UUId == id) {
            m_ClickedUUIds = v->m_UUIds;
            break;
        }
    m_nFetchIndex = 0;
    m_ClickedSnapInfos.clear();
    GetInfoByTableClick();
    return m_bPicClickBusy;
}

void ZTRepeatVisitors::GetInfoByTableClick()
{
    if (!m_pCurDevice) {
        endFetch();
        return;
    }
    QJsonArray batch;
    for (int i = m_nFetchIndex; i < m_ClickedUUIds.size() && batch.size() < kVisitBatch; ++i)
        batch.append(m_ClickedUUIds.at(i));
    m_nFetchIndex += batch.size();
    m_bFetchPending = true;
    m_fetchId = numbered(QStringLiteral("Repeat_GetInfoByTableClick_VMS"));
    m_pFetchWatchdog->start();
    send(ZtFaceRequests::VisitorFaces,
         body(QStringLiteral("AI_getSnapedFacesById"), m_fetchId,
              QJsonObject{{QStringLiteral("Engine"), 0}, {QStringLiteral("UUIds"), batch},
                          {QStringLiteral("WithFaceImage"), 1}, {QStringLiteral("WithBodyImage"), 0},
                          {QStringLiteral("WithBackgroud"), 0}, {QStringLiteral("WithFeature"), 0}}));
}

void ZTRepeatVisitors::endFetch()
{
    m_bFetchPending = false;
    m_fetchId.clear();
    m_pFetchWatchdog->stop();
    m_bPicClickBusy = false;
    stopWaitForDialg();
}

void ZTRepeatVisitors::SortSnapPicInfoByTime(QList<QJsonObject>& records)
{
    // Each time read once and one stable sort: visits of the same second
    // keep the device's order.
    std::vector<std::pair<qint64, int>> keyed;
    keyed.reserve(size_t(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        const QDateTime t = ZTRepeatVisitorsTableModel::timeOf(records.at(i), QStringLiteral("StartTime"));
        keyed.emplace_back(t.isValid() ? t.toSecsSinceEpoch() : 0, i);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<qint64, int>& a, const std::pair<qint64, int>& b) { return a.first < b.first; });
    QList<QJsonObject> sorted;
    sorted.reserve(records.size());
    for (const auto& k : keyed)
        sorted << records.at(k.second);
    records = sorted;
}

void ZTRepeatVisitors::parseRepeatObj_GetInfoByTableClick(QJsonObject data)
{
    for (const QJsonValue& e : data.value(QStringLiteral("SnapedFaceInfo")).toArray())
        m_ClickedSnapInfos << e.toObject();
    if (m_nFetchIndex < m_ClickedUUIds.size()) {
        GetInfoByTableClick();
        return;
    }
    SortSnapPicInfoByTime(m_ClickedSnapInfos);
    m_pTableModel->setInfo(m_ClickedSnapInfos, m_pCurDevice);
    if (m_bDetailMode)
        OnPicDoubleClickReq(QVariant());
    endFetch();
}

void ZTRepeatVisitors::OnPicDoubleClickReq(QVariant)
{
    ui->m_pCheckAll->setChecked(false);
    ui->m_pLineOccurrences->setEnabled(false);
    ui->m_pComboBox->setEnabled(false);
    m_nSavedPageCount = ui->m_pLabPage->text().remove(QLatin1Char('/')).toInt();
    m_nSavedPage = ui->m_pLinePage->text().toInt();
    ui->m_PicWidget->setCurrentIndex(1);
    ui->m_pBtnExit->show();
    m_DetailPicList = m_pTableModel->records;
    m_nDetailPicCount = m_DetailPicList.size();
    ui->m_pLabPage->setText(QStringLiteral("/%1").arg(m_nDetailPicCount / 30 + (m_nDetailPicCount % 30 ? 1 : 0)));
    ui->m_pLinePage->setText(QStringLiteral("1"));
    getPicByPage();
}

// --- playback

ztChannelData* ZTRepeatVisitors::getChByPicID(const QVariant& id) const
{
    const QJsonObject* found = nullptr;
    for (const QJsonObject& r : m_ClickedSnapInfos)
        if (r.value(QStringLiteral("UUId")).toVariant() == id)
            found = &r;
    if (!found || !m_pCurDevice)
        return nullptr;
    QList<ztChannelData*> chs;
    m_pTreeModel->getChsForDev(quint64(m_pCurDevice->m_ID), chs, found->value(QStringLiteral("Chn")).toInt());
    return chs.isEmpty() ? nullptr : chs.first();
}

void ZTRepeatVisitors::playRow(const ZTRepeatVisitorsBaseObj* row, const QVariant& id)
{
    m_PlayRecordId = id;
    ztChannelData* channel = getChByPicID(id);
    m_PlayStartTime = row->m_StartTime;
    m_PlayEndTime = row->m_EndTime;
    ui->m_pVideo->setAttendancePlaybackParam(channel, m_PlayStartTime, m_PlayEndTime, false);
    if (channel)
        ui->m_pVideo->OnPlayBtnClick();
}

void ZTRepeatVisitors::OnPlayVideo(int row)
{
    if (ui->m_pVideo->isPlaying())
        ui->m_pVideo->OnStopBtnClick();
    if (row < 0 || row >= m_pTableModel->rows.size())
        return;
    const ZTRepeatVisitorsBaseObj* r = m_pTableModel->rows.at(row);
    playRow(r, r->m_UUId);
}

void ZTRepeatVisitors::OnDetailPicClickRsp(QVariant id)
{
    if (ui->m_pVideo->isPlaying())
        ui->m_pVideo->OnStopBtnClick();
    for (const ZTRepeatVisitorsBaseObj* r : m_pTableModel->rows)
        if (r->m_UUId == id) {
            playRow(r, id);
            return;
        }
}

void ZTRepeatVisitors::OnFullScreenRsp()
{
    if (!hubOf(m_pCurDevice))
        return;
    ztChannelData* channel = getChByPicID(m_PlayRecordId);
    if (!channel)
        return;
    auto* player = new Widget_Playback_Fisheye(nullptr, 1);
    m_CurPlayTime = QTime();
    ZTFacePlaybackWidget* panel = ui->m_pVideo;
    if (panel->m_pDev && panel->m_pPlayHandle) {
        char buffer[64] = {};
        panel->m_pDev->getRemotePlayTime(panel->m_pPlayHandle, buffer, int(sizeof(buffer)));
        const QString text = QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof(buffer))));
        m_CurPlayTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).time();
    }
    if (panel->isPlaying())
        panel->OnStopBtnClick();
    player->setFixedSize(1027, 768);
    m_pFullScreen = player;
    connect(player, &Widget_Playback_Fisheye::getRecSuccess, this, [this, player](bool ok) {
        if (!ok) {
            player->deleteLater();
            return;
        }
        player->setCurPlayTime(m_CurPlayTime);
        player->SetDisableLayout();
        Dialog_Base frame(player, LoadStringFromID(427), nullptr, true, 0);
        frame.show();
        frame.activateWindow();
        frame.raise();
        frame.exec();
    });
    player->searchRecFile(channel, 0, m_PlayStartTime, m_PlayEndTime);
}

// --- picture backup and the detail dialog's save

void ZTRepeatVisitors::GetSelPicInfos()
{
    QList<QJsonObject> records;
    ui->m_pWidPic->getSelPic(records);
    if (records.isEmpty()) {
        Msg().warning(LoadStringFromID(1277));
        return;
    }
    const QList<ZTRepeatVisitorsObj*> visitors = GetCurInfoLs();
    QJsonArray ids;
    for (const QJsonObject& r : records) {
        const QVariant uuid = r.value(QStringLiteral("UUId")).toVariant();
        for (ZTRepeatVisitorsObj* v : visitors)
            if (v->m_UUId == uuid) {
                for (const QJsonValue& u : v->m_UUIds)
                    ids.append(u);
                break;
            }
    }
    qCDebug(ztDebugLog) << "cur sel count:" << ids.size();
    if (!m_pCurDevice)
        return;
    m_backupIds.append(numbered(QStringLiteral("Repeat_BackupGetSnapedFacesById_VMS")));
    send(ZtFaceRequests::VisitorFaces,
         body(QStringLiteral("AI_getSnapedFacesById"), m_backupIds.last(),
              QJsonObject{{QStringLiteral("Engine"), 0}, {QStringLiteral("UUIds"), ids},
                          {QStringLiteral("WithFaceImage"), 1}, {QStringLiteral("WithBodyImage"), 0},
                          {QStringLiteral("WithBackgroud"), 0}, {QStringLiteral("WithFeature"), 0}}));
}

void ZTRepeatVisitors::parseRepeatObj_BackupGetSnapedFacesById(QJsonObject data)
{
    QList<QJsonObject> list;
    for (const QJsonValue& e : data.value(QStringLiteral("SnapedFaceInfo")).toArray())
        list << e.toObject();
    if (list.isEmpty()) {
        Msg().warning(LoadStringFromID(1232));
        return;
    }
    openExport(list);
}

void ZTRepeatVisitors::openExport(const QList<QJsonObject>& records)
{
    auto* dlg = new ZTExportFacePicDlg(records, nullptr);
    Dialog_Base frame(dlg, LoadStringFromID(9800), nullptr, true, 0);
    frame.exec();
}

void ZTRepeatVisitors::OnOpenInfoPageReq(QVariant id)
{
    auto* dlg = new ZTRepeatVisitorsDetailInfomation(this);
    const bool matched = ui->m_pWidPic->judgePic(id);
    dlg->m_bMatched = matched;
    for (ZTRepeatVisitorsObj* v : GetCurInfoLs())
        if (v && v->m_UUId == id)
            dlg->updateInfo(v, m_pCurDevice, matched);
    Dialog_Base frame(dlg, LoadStringFromID(1011), nullptr, true, 0);
    connect(this, &ZTRepeatVisitors::closeDialog, dlg, &ZTRepeatVisitorsDetailInfomation::closeDialogSlot);
    connect(dlg, &ZTRepeatVisitorsDetailInfomation::SaveFinshed, this, &ZTRepeatVisitors::SaveSuccess);
    frame.activateWindow();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        frame.move(g.x() + (g.width() - 1) / 2 - (frame.width() - 1) / 2,
                   g.y() + (g.height() - 1) / 2 - (frame.height() - 1) / 2);
    }
    QPointer<ZTRepeatVisitors> self(this);
    if (frame.exec() == 1 && self)
        activateWindow();
}

void ZTRepeatVisitors::SaveSuccess(ZTRepeatVisitorsObj* visitor)
{
    if (!visitor)
        return;
    QList<ZTRepeatVisitorsObj*> copy = GetCurInfoLs();
    for (ZTRepeatVisitorsObj*& v : copy)
        if (v && v->m_UUIds == visitor->m_UUIds)
            v = visitor;
    setWidgetState(copy, true);
    ui->m_pLinePage->setText(QStringLiteral("1"));
    emit closeDialog();
}
