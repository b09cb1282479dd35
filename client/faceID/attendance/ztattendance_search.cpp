// The face attendance page's search: checks, the snapshot chain (one
// request outstanding, 200 records a page), the busy indicator with its
// watchdog, the refresh of the duty times, the options panel and the export.
#include "ztattendance.h"
#include "ztattendancereplies.h"
#include "facerequests.h"
#include "ztjsontext.h"
#include "ztdebuglog.h"

#include "ztreplyresult.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "faceoption.h"
#include "facereplyroute.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztattendancetabledelegate.h"
#include "ztattendancetablemodel.h"
#include "ztchanneldata.h"
#include "ztattendancecomparewidget.h"
#include "ztattendancescroll.h"
#include "ztattendancetimeline.h"
#include "ztfaceplaybackwidget.h"
#include "ztstatisticstab.h"
#include "zttreemodel.h"
#include "ztwaitbox.h"
#include "ztxlsxdocument.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QtDebug>

#include <utility>

namespace {
constexpr int kPageRecords = 200;
// The sightings one search reads at most: each is kept whole, with its
// scene picture, for the event player. Twelve persons over 31 days seen
// about 27 times a day.
constexpr int kTableMaxRecords = 10000;
constexpr int kTableCutText = 10526;
constexpr int kTableNotWholeCountText = 10605;
constexpr int kTableNotWholeIdsText = 10606;
constexpr int kRequestIndex = ZtFaceRequests::AttendancePages.index;
// The widest the name and group columns grow to fit their entries: a longer
// one is elided, whole in its tooltip.
constexpr int kMaxNameColumnWidth = 260;

} // namespace

QJsonObject ZTAttendance::requestBody(const QString& msgType, const QString& msgId, QJsonObject data)
{
    data.insert(QStringLiteral("MsgId"), msgId);
    return QJsonObject{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}};
}

void ZTAttendance::send(const QString& path, const QJsonObject& request)
{
    // The replies come back to the device's own hub, which the page listens to.
    if (FaceOperateObj* hub = hubOf(m_pCurDevice))
        hub->sendFaceRequest(m_pCurDevice, path, request, kRequestIndex);
}

bool ZTAttendance::search_check()
{
    if (checkedIds().isEmpty()) {
        Msg().warning(LoadStringFromID(1456));
        return false;
    }
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return false;
    }
    if (!hubOf(m_pSelDevice ? m_pSelDevice : m_pCurDevice)) {
        Msg().warning(LoadStringFromID(1296));
        return false;
    }
    if (m_pGroupModel->attendanceCheckLs().isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return false;
    }
    // A range the table cannot lay out is refused, not searched without days.
    const QString range = m_pFaceOption->rangeError();
    if (!range.isEmpty()) {
        Msg().warning(range);
        return false;
    }
    return true;
}

void ZTAttendance::clearState()
{
    m_searchFaces.clear();
    m_snapList.clear();
    m_pTableModel->clearAttendances();
    m_pTableModel->personIds.clear();
}

void ZTAttendance::OnBtnSearchReq()
{
    if (!search_check())
        return;
    // The records of ticked persons on pages never shown come first.
    m_fetchQueue.clear();
    if (m_personPics.isEmpty())
        for (qint64 id : checkedIds())
            if (!m_faceRecords.contains(id))
                m_fetchQueue.append(id);
    if (!m_fetchQueue.isEmpty()) {
        fetchNextMissing();
        startWaitForDialg(nullptr);
        return;
    }
    startSearch();
}

void ZTAttendance::fetchNextMissing()
{
    const QJsonArray ids = ztJsonIds(m_fetchQueue.mid(0, 12));
    m_fetchWaitingFor = QStringLiteral("Attendance_GetSearchFaces_%1_VMS").arg(++m_requestNo);
    send(QStringLiteral("/API/AI/AddedFaces/GetById"),
         requestBody(QStringLiteral("AI_getAddedFacesById"), m_fetchWaitingFor,
                     QJsonObject{{QStringLiteral("FacesId"), ids},
                                 {QStringLiteral("SimpleInfo"), 0},
                                 {QStringLiteral("WithImage"), 1},
                                 {QStringLiteral("WithFeature"), 0},
                                 {QStringLiteral("NeedMD5"), 0}}));
}

void ZTAttendance::parseAttendanceObj_GetSearchFaces(const QJsonObject& data)
{
    m_fetchWaitingFor.clear();
    if (!ReplyResult::read(data).ok()) {
        m_fetchQueue.clear();
        stopWaitForDialg();
        Msg().error(LoadStringFromID(1312));
        return;
    }
    int refused = 0;
    for (const QJsonValue& v : data.value(QStringLiteral("FaceInfo")).toArray()) {
        const QJsonObject r = v.toObject();
        qint64 id = 0;
        // 7.5 is no face, and not face 8.
        if (faceIdOf(r.value(QStringLiteral("Id")), &id))
            m_faceRecords.insert(id, r);
        else
            ++refused;
    }
    if (refused > 0)
        Msg().warning(LoadStringFromID(kTableNotWholeIdsText).arg(refused));
    // A person the device no longer has stays out of the search.
    m_fetchQueue = m_fetchQueue.mid(12);
    if (!m_fetchQueue.isEmpty()) {
        fetchNextMissing();
        return;
    }
    stopWaitForDialg();
    startSearch();
}

void ZTAttendance::startSearch()
{
    clearState();
    if (m_pSelDevice)
        m_pCurDevice = m_pSelDevice;
    m_searchFaces = checkedRecords();
    if (m_searchFaces.isEmpty()) {
        Msg().warning(LoadStringFromID(1456));
        return;
    }
    const QList<QDate> dates = m_pFaceOption->getAllDate();
    const int n = dates.size();
    m_pTableModel->setPersonInfo(m_searchFaces, m_pCurDevice ? m_pCurDevice->m_FaceGroups : QMap<qint64, QJsonObject>());
    m_pTableModel->updateHeaderData(dates);
    SetWidth(n);
    m_pTableModel->setInitTime(m_onDutyTime, m_offDutyTime, m_pFaceOption->getRestDays());
    m_pTableDelegate->setEndIndex(n + 4);
    m_pTableModel->clearAttendances();
    ui->tableView->setShowGrid(true);
    ui->tableView->viewport()->update();
    OnAttendanceSearchReq();
}

void ZTAttendance::OnAttendanceSearchReq()
{
    FaceOperateObj::s_SearchType = 1;
    FaceOperateObj::s_EngineType = 0;
    QJsonArray channels;
    for (ztChannelData* c : m_pGroupModel->attendanceCheckLs())
        if (c && m_pCurDevice && c->m_deviceId == quint64(m_pCurDevice->m_ID))
            channels.append(int(c->m_chNo));
    QJsonArray faces;
    for (const QJsonObject& f : m_searchFaces)
        faces.append(f);
    const QJsonObject data{
        {QStringLiteral("StartTime"), m_pFaceOption->getStartTime().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")},
        {QStringLiteral("EndTime"), m_pFaceOption->getEndTime().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")},
        {QStringLiteral("Chn"), channels},
        {QStringLiteral("Similarity"), ui->m_pEditSimilarity->text().toInt()},
        {QStringLiteral("Engine"), 0},
        {QStringLiteral("count"), faces.size()},
        {QStringLiteral("FaceInfo"), faces},
        {QStringLiteral("AlarmGroup"), QJsonArray()}};
    // Numbered as the board numbers its steps: a late reply of a search given
    // up on, or the board's, is no answer to this one.
    m_searchWaitingFor = QStringLiteral("Attendance_SearchSnapedFaces_%1_VMS").arg(++m_requestNo);
    send(QStringLiteral("/API/AI/SnapedFaces/Search"),
         requestBody(QStringLiteral("AI_searchSnapedFaces"), m_searchWaitingFor, data));
    startWaitForDialg(nullptr);
}

void ZTAttendance::Attendance_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString tag = data.value(QStringLiteral("MsgId")).toString();
    if (tag.startsWith(QLatin1String("Attendance_GetSearchFaces_"))) {
        if (!m_fetchWaitingFor.isEmpty() && tag == m_fetchWaitingFor)
            parseAttendanceObj_GetSearchFaces(data);
        return;
    }
    if (tag == QLatin1String("Attendance_GetAddedFacesId_VMS"))
        parseAttendanceObj_GetAddedFacesId(data);
    else if (tag == QLatin1String("Attendance_GetAddedFacesById_VMS"))
        parseAttendanceObj_GetAddedFacesById(data);
    else if (!m_searchWaitingFor.isEmpty() && tag == m_searchWaitingFor) {
        m_searchWaitingFor.clear();
        if (tag.startsWith(QLatin1String("Attendance_SearchSnapedFaces_")))
            parseAttendanceObj_SearchSnapedFaces(data);
        else
            parseAttendanceObj_GetSnapedFaces(data);
    }
}

void ZTAttendance::parseAttendanceObj_SearchSnapedFaces(QJsonObject data)
{
    // A count that is no whole number from 0 up is no answer: it is said,
    // not read as "nobody was seen".
    qint64 found = 0;
    if (!ZtAttendanceReplies::searchCount(data, &found)) {
        stopWaitForDialg();
        Msg().error(LoadStringFromID(kTableNotWholeCountText));
        return;
    }
    m_searchFound = found;
    m_searchRefusedIds = 0;
    m_nRemain = int(qMin<qint64>(found, kTableMaxRecords));
    if (m_nRemain < 1) {
        OnSearchOk();
        return;
    }
    m_nStartIndex = 0;
    GetAttendanceSnapsByPage();
}

void ZTAttendance::GetAttendanceSnapsByPage()
{
    qCDebug(ztDebugLog) << "total:" << m_nRemain << " index:" << m_nStartIndex;
    const int n = qMin(m_nRemain, kPageRecords);
    const QJsonObject data{{QStringLiteral("Engine"), 0},        {QStringLiteral("MatchedFaces"), 1},
                           {QStringLiteral("StartIndex"), m_nStartIndex}, {QStringLiteral("Count"), n},
                           {QStringLiteral("SimpleInfo"), 0},    {QStringLiteral("WithFaceImage"), 0},
                           {QStringLiteral("WithBodyImage"), 0}, {QStringLiteral("WithBackgroud"), 1},
                           {QStringLiteral("WithFeature"), 0}};
    m_searchWaitingFor = QStringLiteral("Attendance_GetSnapedFaces_%1_VMS").arg(++m_requestNo);
    send(QStringLiteral("/API/AI/SnapedFaces/GetByIndex"),
         requestBody(QStringLiteral("AI_getSnapedFaces"), m_searchWaitingFor, data));
}

void ZTAttendance::parseAttendanceObj_GetSnapedFaces(QJsonObject data)
{
    const ZtAttendanceReplies::SnapPage page =
        ZtAttendanceReplies::snapPage(data, qMax(0, kTableMaxRecords - m_snapList.size()), true);
    // What arrived counts, not what was asked: a short page leaves the rest
    // for the next request, and an empty one ends the search. A page longer
    // than asked is read up to the bound.
    m_nStartIndex += page.arrived;
    m_nRemain = qMax(0, m_nRemain - page.arrived);
    if (page.full)
        m_nRemain = 0;
    m_searchRefusedIds += page.refused;
    const QJsonArray& records = page.kept;
    for (const QJsonValue& v : records)
        m_snapList.append(v.toObject());
    Model_ServiceLocator::getAttendModel()->setInfo(records);
    if (m_nRemain > 0 && !records.isEmpty())
        GetAttendanceSnapsByPage();
    else
        OnSearchOk();
}

void ZTAttendance::OnSearchOk()
{
    if (!hubOf(m_pCurDevice))
        return;
    stopWaitForDialg();
    QList<qint64> missing;
    for (qint64 id : m_pTableModel->personIds)
        if (!m_pTableModel->attendances.value(id))
            missing.append(id);
    if (!missing.isEmpty())
        m_pTableModel->setFailInfo(missing);
    fitNameColumns();
    const qint64 found = std::exchange(m_searchFound, 0);
    const int refused = std::exchange(m_searchRefusedIds, 0);
    if (found > kTableMaxRecords)
        Msg().warning(LoadStringFromID(kTableCutText).arg(found).arg(kTableMaxRecords));
    if (refused > 0)
        Msg().warning(LoadStringFromID(kTableNotWholeIdsText).arg(refused));
}

void ZTAttendance::fitNameColumns()
{
    QTableView* t = ui->tableView;
    const int least = t->horizontalHeader()->defaultSectionSize();
    for (int c : {1, 2}) {
        t->resizeColumnToContents(c);
        t->setColumnWidth(c, qBound(least, t->columnWidth(c), qMax(least, kMaxNameColumnWidth)));
    }
}

void ZTAttendance::OnSearchFail()
{
    Msg().error(LoadStringFromID(229));
    stopWaitForDialg();
}

void ZTAttendance::On_Req_Failed_Slot(const QString& msgId)
{
    // The hub also says the failures of other pages' requests: only one of
    // this page's ends its wait (an answer over the reader's cap names none).
    const bool own = msgId.isEmpty() || msgId == m_searchWaitingFor || msgId == m_fetchWaitingFor ||
                     msgId == QLatin1String("Attendance_GetAddedFacesId_VMS") ||
                     msgId == QLatin1String("Attendance_GetAddedFacesById_VMS");
    if (!own)
        return;
    m_fetchQueue.clear();
    m_fetchWaitingFor.clear();
    m_searchWaitingFor.clear();
    stopWaitForDialg();
}

void ZTAttendance::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ZTAttendance::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void ZTAttendance::OnBtnRefreshClick()
{
    m_onDutyTime = ui->OnTime->time();
    m_offDutyTime = ui->OffTime->time();
    m_pTableModel->setInitTime(m_onDutyTime, m_offDutyTime, m_pFaceOption->getRestDays());
    ZTAttendanceTimeLine* line = ui->m_pChart->m_pTimeLine;
    if (line->m_RecordMap.isEmpty())
        return;
    if (ui->OffTime->time() < ui->OnTime->time()) {
        Msg().error(LoadStringFromID(1349));
        return;
    }
    line->m_OnDutyTime = ui->OnTime->time();
    line->m_OffDutyTime = ui->OffTime->time();
    line->update();
    ui->m_pChart->update();
}

void ZTAttendance::openTimeConfig()
{
    const QPoint frame = ui->frame_2->mapToGlobal(QPoint(0, 0));
    const QPoint button = ui->m_pBtnPopUpTime->mapToGlobal(QPoint(0, 0));
    m_pFaceOption->move(frame.x(), button.y() + ui->m_pBtnPopUpTime->height() - m_pFaceOption->height());
    m_pFaceOption->show();
}

// --- export

QString ZTAttendance::codeText(int code)
{
    switch (code) {
    case 1: return LoadStringFromID(159);
    case 2: return LoadStringFromID(1337);
    case 4: return LoadStringFromID(1338);
    // Both on one day: both words, not "no record".
    case 6: return LoadStringFromID(1337) + QStringLiteral(", ") + LoadStringFromID(1338);
    case 8: return LoadStringFromID(1339);
    case ZTAttendanceObj::RestDayCode: return LoadStringFromID(9519);
    default: return LoadStringFromID(1350);
    }
}

void ZTAttendance::OnBtnExportClick()
{
    const QString chosen = ztStatisticsTab::chooseExportFile();
    if (chosen.isEmpty())
        return;
    const QList<QDate> dates = m_pFaceOption->getAllDate();
    const int n = dates.size();
    // Names and group names go in as text cells only, whatever they hold.
    ZtXlsxDocument doc;
    doc.write(1, 1, LoadStringFromID(157));
    doc.write(1, 2, LoadStringFromID(761));
    doc.write(1, 3, LoadStringFromID(722));
    // The days of the range the columns are written for, headed as the
    // page heads its days ("1.1"): a range changed since the search must not
    // put the search's headers, or the count headers, over these columns.
    for (int i = 0; i < n; ++i)
        doc.write(1, 4 + i, QStringLiteral("%1.%2").arg(dates.at(i).month()).arg(dates.at(i).day()));
    doc.write(1, n + 4, LoadStringFromID(1337));
    doc.write(1, n + 5, LoadStringFromID(1338));
    doc.write(1, n + 6, LoadStringFromID(1339));
    // The rows the table shows: the searched persons that have an object.
    const QList<qint64> keys = m_pTableModel->rowKeys();
    int row = 0;
    for (qint64 key : keys) {
        const ZTAttendanceObj* o = m_pTableModel->attendances.value(key);
        if (!o)
            continue;
        const int r = 2 + row++;
        doc.writeNumber(r, 1, row);
        doc.write(r, 2, o->name);
        doc.write(r, 3, o->groupName);
        // A day without a code (later than now, not judged yet) is blank, as on the page.
        for (int i = 0; i < n; ++i)
            if (const int code = o->dayCodes.value(dates.at(i), 0))
                doc.write(r, 4 + i, codeText(code));
        doc.writeNumber(r, n + 4, o->lateCount);
        doc.writeNumber(r, n + 5, o->leaveEarlyCount);
        doc.writeNumber(r, n + 6, o->absenceCount);
    }
    ztStatisticsTab::saveWorkbook(doc, ZtXlsxDocument::exportPath(chosen));
}
