// The face attendance page's choice of persons: face groups (their face ids
// asked of the device, then 12 library records a page) or library pictures
// picked in the picture picker; the strip's paging and deletion.
#include "ztattendance.h"
#include "ztjsontext.h"

#include "alarmgrpwidget.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "selattendancepicdialog.h"
#include "ztattendancetablemodel.h"
#include "ztattendancecomparewidget.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QTableView>

#include "sstoolbutton.h"
#include "ztxpcombobox.h"

namespace {
constexpr int kStripPage = 12;


qint64 idOf(const QJsonValue& v)
{
    return v.toVariant().toLongLong();
}

int pagesOf(int n)
{
    return n / kStripPage + (n % kStripPage ? 1 : 0);
}

void removeFirstId(QJsonArray& ids, qint64 id)
{
    for (int i = 0; i < ids.size(); ++i)
        if (idOf(ids.at(i)) == id) {
            ids.removeAt(i);
            return;
        }
}
} // namespace

int ZTAttendance::pageCount() const
{
    return ui->m_pLabPage->text().remove(QLatin1Char('/')).toInt();
}

QJsonArray ZTAttendance::pageOf(const QJsonArray& ids, int page)
{
    QList<qint64> out;
    for (int i = qMax(0, (page - 1) * kStripPage); i < ids.size() && i < page * kStripPage; ++i)
        out.append(idOf(ids.at(i)));
    // Ids past 2^53 go out whole.
    return ztJsonIds(out);
}

void ZTAttendance::setPaging(int count)
{
    ui->m_pLabPage->setText(QStringLiteral("/%1").arg(pagesOf(count)));
    ui->m_pLinePage->setText(QStringLiteral("1"));
    ui->m_pCheckAll->setEnabled(true);
}

void ZTAttendance::showPicReq(QList<QJsonObject> faces)
{
    for (QJsonObject& f : faces) {
        const qint64 id = idOf(f.value(QStringLiteral("Id")));
        if (m_personPics.isEmpty())
            m_faceRecords.insert(id, f);
        f.insert(QStringLiteral("bSelOnUi"), m_checkedIds.contains(id));
    }
    ui->m_pComparePic->AddPicWidget(faces);
    setSelAllChkBoxStatus(0);
}

QList<qint64> ZTAttendance::chosenIds() const
{
    QList<qint64> out;
    if (!m_personPics.isEmpty()) {
        for (const QJsonObject& p : m_personPics)
            out.append(idOf(p.value(QStringLiteral("Id"))));
    } else {
        for (const QJsonValue& v : m_groupFaceIds)
            out.append(idOf(v));
    }
    // Tiles handed over by the hub alone still count.
    QList<QJsonObject> shown;
    ui->m_pComparePic->getSelPic(shown, false);
    for (const QJsonObject& r : shown) {
        const qint64 id = idOf(r.value(QStringLiteral("Id")));
        if (!out.contains(id))
            out.append(id);
    }
    return out;
}

QList<qint64> ZTAttendance::checkedIds() const
{
    QList<qint64> out;
    for (qint64 id : chosenIds())
        if (m_checkedIds.contains(id) && !out.contains(id))
            out.append(id);
    return out;
}

QList<QJsonObject> ZTAttendance::checkedRecords() const
{
    QHash<qint64, QJsonObject> known = m_faceRecords;
    for (const QJsonObject& p : m_personPics)
        known.insert(idOf(p.value(QStringLiteral("Id"))), p);
    QList<QJsonObject> out;
    for (qint64 id : checkedIds()) {
        auto it = known.constFind(id);
        if (it == known.constEnd())
            continue;
        QJsonObject r = it.value();
        r.remove(QStringLiteral("bSelOnUi"));
        out.append(r);
    }
    return out;
}

void ZTAttendance::resetChecks()
{
    m_checkedIds.clear();
    m_faceRecords.clear();
    m_fetchQueue.clear();
    m_fetchWaitingFor.clear();
}

void ZTAttendance::JudgeGroupOrPerson()
{
    const QString mode = ui->m_pComBoxGroup->currentText();
    if (mode == LoadStringFromID(1333)) {
        m_bGroupMode = true;
        openGroup();
    } else if (mode == LoadStringFromID(1334)) {
        m_bGroupMode = false;
        openPerson();
    }
}

void ZTAttendance::openGroup()
{
    if (!m_pCurDevice) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    if (m_pCurDevice->m_FaceGroups.isEmpty()) {
        Msg().warning(LoadStringFromID(1296));
        return;
    }
    if (m_groupItems.isEmpty()) {
        m_pGroupWidget->updateAlarmGrpItem(m_pCurDevice->m_FaceGroups, true, false, false);
        m_groupItems = m_pGroupWidget->getItems();
    } else {
        m_pGroupWidget->haveItemList(m_groupItems);
    }
    if (m_pGroupWidget->LabHaveText())
        m_pGroupWidget->setLabText(QString());
    placeGroupPicker();
    m_pGroupWidget->show();
}

void ZTAttendance::placeGroupPicker()
{
    // Placed at its size with its groups: it ends level with the button's
    // bottom, and where that would run past the screen's top it opens
    // below the button instead; never outside the screen.
    m_pGroupWidget->adjustSize();
    const QSize size = m_pGroupWidget->frameGeometry().size();
    const QPoint frame = ui->frame_2->mapToGlobal(QPoint(0, 0));
    const QPoint button = ui->m_pBtnPopUpTime->mapToGlobal(QPoint(0, 0));
    const int buttonBottom = button.y() + ui->m_pBtnPopUpTime->height();
    QRect r(QPoint(frame.x(), buttonBottom - size.height()), size);
    const QScreen* screen = QGuiApplication::screenAt(button);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (r.top() < area.top())
            r.moveTop(buttonBottom);
        r.moveLeft(qBound(area.left(), r.left(), qMax(area.left(), area.right() - r.width() + 1)));
        r.moveTop(qBound(area.top(), r.top(), qMax(area.top(), area.bottom() - r.height() + 1)));
    }
    m_pGroupWidget->move(r.topLeft());
}

void ZTAttendance::showGroup(QList<QListWidgetItem*> items)
{
    if (!m_pCurDevice)
        return;
    QList<QJsonObject> chosen;
    for (QListWidgetItem* item : items) {
        if (!item || item->data(Qt::CheckStateRole).toInt() != Qt::Checked)
            continue;
        for (auto it = m_pCurDevice->m_FaceGroups.cbegin(); it != m_pCurDevice->m_FaceGroups.cend(); ++it)
            if (it.value().value(QStringLiteral("Name")).toString() == item->text() && !chosen.contains(it.value()))
                chosen.append(it.value());
    }
    OnAttendanceGroupPicAdd(chosen, {m_pCurDevice});
}

void ZTAttendance::OnAttendanceGroupPicAdd(QList<QJsonObject> groups, QList<DeviceIteminfo*> devices)
{
    if (groups.isEmpty()) {
        resetChecks();
        QList<QJsonObject> removed;
        ui->m_pComparePic->setAllPicChkStates(true);
        ui->m_pComparePic->delSelPic(removed);
        ui->m_pCheckAll->setCheckState(Qt::Unchecked);
        pageBtnShow(false);
        return;
    }
    QList<qint64> groupIds;
    for (const QJsonObject& g : groups)
        groupIds.append(idOf(g.value(QStringLiteral("Id"))));
    const QJsonArray ids = ztJsonIds(groupIds);
    const QJsonObject request =
        requestBody(QStringLiteral("AI_getAddedFacesId"), QStringLiteral("Attendance_GetAddedFacesId_VMS"),
             QJsonObject{{QStringLiteral("GrpId"), ids}});
    for (DeviceIteminfo* d : devices) {
        QPointer<DeviceIteminfo> keep = m_pCurDevice;
        m_pCurDevice = d;
        send(QStringLiteral("/API/AI/AddedFaces/GetId"), request);
        m_pCurDevice = keep;
    }
    startWaitForDialg(nullptr);
}

void ZTAttendance::parseAttendanceObj_GetAddedFacesId(QJsonObject data)
{
    m_groupFaceIds = data.value(QStringLiteral("FaceIds")).toArray();
    // The device's hub keeps the same list: a delete trims both.
    if (FaceOperateObj* hub = hubOf(m_pCurDevice))
        hub->m_attendFaceArray = m_groupFaceIds;
    if (m_groupFaceIds.isEmpty()) {
        Msg().error(LoadStringFromID(1312));
        stopWaitForDialg();
        return;
    }
    m_personPics.clear();
    resetChecks();
    m_nPicCount = m_groupFaceIds.size();
    setPaging(m_groupFaceIds.size());
    pageBtnShow(true);
    GetFaceInfoByPage();
}

void ZTAttendance::GetFaceInfoByPage()
{
    FaceOperateObj::s_EngineType = 0;
    const int p = ui->m_pLinePage->text().toInt();
    send(QStringLiteral("/API/AI/AddedFaces/GetById"),
         requestBody(QStringLiteral("AI_getAddedFacesById"), QStringLiteral("Attendance_GetAddedFacesById_VMS"),
              QJsonObject{{QStringLiteral("FacesId"), pageOf(m_groupFaceIds, p)},
                          {QStringLiteral("SimpleInfo"), 0},
                          {QStringLiteral("WithImage"), 1},
                          {QStringLiteral("WithFeature"), 0},
                          {QStringLiteral("NeedMD5"), 0}}));
}

void ZTAttendance::parseAttendanceObj_GetAddedFacesById(QJsonObject data)
{
    QList<QJsonObject> faces;
    for (const QJsonValue& v : data.value(QStringLiteral("FaceInfo")).toArray())
        faces.append(v.toObject());
    showPicReq(faces);
}

void ZTAttendance::openPerson()
{
    if (!m_pCurDevice) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    FaceOperateObj::s_EngineType = 1;
    auto* picker = new SelAttendancePicDialog(m_pCurDevice, nullptr);
    QList<QJsonObject> picked;
    bool accepted = false;
    {
        Dialog_Base frame(picker, LoadStringFromID(631), nullptr, true, 0);
        frame.activateWindow();
        frame.raise();
        accepted = frame.exec() == 1;
        if (accepted)
            picker->getSelPic(picked);
    }
    FaceOperateObj::s_EngineType = 0;
    if (!accepted)
        return;
    resetChecks();
    m_personPics = picked;
    m_nPicCount = m_personPics.size();
    setPaging(m_nPicCount);
    ShowPersonPicByPage();
    pageBtnShow(true);
}

void ZTAttendance::ShowPersonPicByPage()
{
    const int p = ui->m_pLinePage->text().toInt();
    QList<QJsonObject> page;
    for (int i = qMax(0, (p - 1) * kStripPage); i < m_personPics.size() && i < p * kStripPage; ++i)
        page.append(m_personPics.at(i));
    showPicReq(page);
}

void ZTAttendance::OnPageBtnClick()
{
    QObject* from = sender();
    int page = ui->m_pLinePage->text().toInt();
    const int total = pageCount();
    // A page field left empty or out of range first comes back into range.
    page = qBound(1, page, qMax(1, total));
    if (from == ui->m_pBtnFirst) {
        page = 1;
    } else if (from == ui->m_pBtnLast) {
        page = total;
    } else if (from == ui->m_pBtnPrev) {
        if (page > 1)
            --page;
    } else if (from == ui->m_pBtnNext) {
        if (page < total)
            ++page;
    }
    if (page <= 0) {
        ui->m_pLinePage->setText(QStringLiteral("1"));
        return;
    }
    const bool changed = ui->m_pLinePage->text().toInt() != page;
    ui->m_pLinePage->setText(QString::number(page));
    if (!changed && (from == ui->m_pBtnPrev || from == ui->m_pBtnNext))
        return;
    if (m_bGroupMode)
        GetFaceInfoByPage();
    else
        ShowPersonPicByPage();
}

void ZTAttendance::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->ignore();
        return;
    }
    event->accept();
    const int p = ui->m_pLinePage->text().toInt();
    if (p <= 0 || p > pageCount()) {
        Msg().error(LoadStringFromID(195));
        return;
    }
    if (m_bGroupMode)
        GetFaceInfoByPage();
    else
        ShowPersonPicByPage();
}

void ZTAttendance::OnDelBtnClick()
{
    // Every ticked person goes, also those on pages not shown.
    const bool personMode = !m_personPics.isEmpty();
    const QList<qint64> removed = checkedIds();
    QList<QJsonObject> tiles;
    ui->m_pComparePic->delSelPic(tiles);
    ui->m_pCheckAll->setCheckState(Qt::Unchecked);
    FaceOperateObj* hub = hubOf(m_pCurDevice);
    for (qint64 id : removed) {
        if (hub)
            removeFirstId(hub->m_attendFaceArray, id);
        removeFirstId(m_groupFaceIds, id);
        m_pTableModel->removePerson(id);
        m_faceRecords.remove(id);
        m_checkedIds.remove(id);
        for (int i = 0; i < m_personPics.size(); ++i)
            if (idOf(m_personPics.at(i).value(QStringLiteral("Id"))) == id) {
                m_personPics.removeAt(i);
                break;
            }
    }
    if (!personMode)
        faceIdsToPic();
    else
        faceIDToPersen();
    const bool noIds = !hub || hub->m_attendFaceArray.isEmpty();
    if (noIds && m_personPics.isEmpty()) {
        pageBtnShow(false);
        m_groupItems.clear();
        if (m_pCurDevice)
            m_pGroupWidget->updateAlarmGrpItem(m_pCurDevice->m_FaceGroups, true, false, false);
    }
}

void ZTAttendance::faceIDToPersen()
{
    m_nPicCount = m_personPics.size();
    setPaging(m_nPicCount);
    ShowPersonPicByPage();
    pageBtnShow(true);
}

void ZTAttendance::faceIdsToPic()
{
    m_personPics.clear();
    FaceOperateObj* hub = hubOf(m_pCurDevice);
    m_faceIdArray = hub ? hub->m_attendFaceArray : QJsonArray();
    m_nPicCount = m_faceIdArray.size();
    setPaging(m_nPicCount);
    getPicReq();
    pageBtnShow(true);
}

void ZTAttendance::getPicReq()
{
    const int p = ui->m_pLinePage->text().toInt();
    if (m_personPics.isEmpty()) {
        const QJsonArray ids = pageOf(m_faceIdArray, p);
        FaceOperateObj* hub = hubOf(m_pCurDevice);
        if (hub && !ids.isEmpty())
            hub->getAttendanceGrpFace(ids, QStringLiteral("Add_GroupPic_VMS"));
        else if (ids.isEmpty())
            showPicReq({});
        return;
    }
    ShowPersonPicByPage();
}

void ZTAttendance::OnAddGroupPicFinish()
{
    FaceOperateObj* hub = hubOf(m_pCurDevice);
    if (!hub)
        return;
    m_groupPics = hub->m_attendGroupPics;
    showPicReq(m_groupPics);
}
