#include "ztpersonmanagementmodel.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "ztcheckabletable.h"
#include "ztdevevents.h"
#include "ztpersondata.h"
#include "ztpersonelfillchecktable.h"
#include "ztpersonnelmanagementtable.h"
#include "ztsqlstatement.h"

#include <QtDebug>

namespace {
enum Text {
    TextNo = 157,
    TextName = 761,
    TextGroup = 1752,
    TextSex = 1035,
    TextAge = 1036,
    TextIdCode = 1041,
    TextPhone = 1040,
    TextActions = 817,
    TextMale = 1017,
    TextFemale = 1018
};
} // namespace

ZTPersonManagementModel::ZTPersonManagementModel(QObject* parent) : ZtCheckableTableModel(parent)
{
    m_headers << QStringLiteral(" ");
    for (int n : {TextNo, TextName, TextGroup, TextSex, TextAge, TextIdCode, TextPhone, TextActions})
        m_headers << LoadStringFromID(n);
}

ZTPersonManagementModel::~ZTPersonManagementModel()
{
    // A read still on its way writes into its container: let it finish.
    if (!m_pending.isEmpty() && DataBaseWrap::isWorkerRunning(QStringLiteral("base")))
        ztBaseDB()->sendSqlexec([](ztDataBase*) {});
    dropRows();
    dropStored();
    for (PendingRead& read : m_pending)
        dropPending(read);
}

QVariant ZTPersonManagementModel::cell(const ZTPersonData& row, int column) const
{
    const ZTPersonData* p = &row;
    switch (column) {
    case 2: return p->name;
    case 3: return p->groupId;
    case 4: return LoadStringFromID(p->sex != 0 ? TextFemale : TextMale);
    case 5: return p->age;
    case 6: return p->idCode;
    case 7: return p->phone;
    default: return QVariant();
    }
}

void ZTPersonManagementModel::dropRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    m_deviceIndex.clear();
    m_faces.clear();
}

void ZTPersonManagementModel::dropStored()
{
    qDeleteAll(m_stored);
    m_stored.clear();
}

void ZTPersonManagementModel::dropPending(PendingRead& read)
{
    if (read.stored)
        qDeleteAll(*read.stored);
    if (read.all)
        qDeleteAll(*read.all);
    delete read.stored;
    delete read.all;
    read.stored = nullptr;
    read.all = nullptr;
}

void ZTPersonManagementModel::AddPersonInfo(const QList<QJsonObject>& faces, quint64 deviceId)
{
    beginResetModel();
    dropRows();
    for (const QJsonObject& face : faces) {
        auto* p = new ZTPersonData(this);
        p->fillFromFace(face, deviceId);
        m_rows.append(p);
        m_deviceIndex.insert(p->faceId, p);
        m_faces.insert(p->faceId, face);
    }
    endResetModel();
    dropStored();
    m_fillFailed = false;
    PendingRead read;
    read.fill = ++m_fill;
    read.stored = new QMap<qint64, ZTPersonData*>;
    m_pending.enqueue(read);
    ZTPersonnelManagementTable().getAllPerSonnelsByDevID(*read.stored, this, deviceId);
}

void ZTPersonManagementModel::getAllPersonInfo()
{
    m_fillFailed = false;
    PendingRead read;
    read.fill = ++m_fill;
    read.all = new QList<ZTPersonData*>;
    m_pending.enqueue(read);
    ZTPersonnelManagementTable().getAllPerSonnels(*read.all, this);
}

void ZTPersonManagementModel::customEvent(QEvent* event)
{
    auto* e = dynamic_cast<QDataBaseEvent*>(event);
    if (!e || int(event->type()) != DevEvent_GroupChannelTable || e->GetCode() != ZTPersonnelManagementTable::kReadDone ||
        m_pending.isEmpty())
        return;
    PendingRead read = m_pending.dequeue();
    if (read.fill != m_fill) {
        // A later fill or a clear came since: this read's persons are stale.
        dropPending(read);
        return;
    }
    if (read.all) {
        showAll(read.all, e->GetResult());
        delete read.all;
        return;
    }
    m_stored = *read.stored;
    delete read.stored;
    synchronise(e->GetResult());
}

void ZTPersonManagementModel::synchronise(bool readOk)
{
    if (!readOk) {
        qWarning() << "personnel read failed: the fill ends without rows";
        endFill(false);
        return;
    }
    QList<ZTPersonData*> added, modified, removed;
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
        if (ZTPersonData* p = m_deviceIndex.value(it.key(), nullptr)) {
            p->rowId = it.value()->rowId;
            modified.append(p);
        } else {
            removed.append(it.value());
        }
    }
    for (auto it = m_deviceIndex.cbegin(); it != m_deviceIndex.cend(); ++it)
        if (!m_stored.contains(it.key()))
            added.append(it.value());
    if (!ZTPersonnelManagementTable().updataPerSonnelInfo(added, modified, removed)) {
        qWarning() << "personnel write failed: the fill ends without rows";
        endFill(false);
        return;
    }
    for (const QList<ZTPersonData*>* list : {&added, &modified})
        for (const ZTPersonData* p : *list)
            if (p->rowId == 0)
                qCDebug(ztDebugLog) << "person without row id, face" << p->faceId;
    getfillcheck();
    endFill(true);
}

void ZTPersonManagementModel::showAll(QList<ZTPersonData*>* all, bool readOk)
{
    beginResetModel();
    dropRows();
    if (readOk)
        for (ZTPersonData* p : qAsConst(*all)) {
            p->setParent(this);
            m_rows.append(p);
        }
    else
        qDeleteAll(*all);
    endResetModel();
    m_fillFailed = !readOk;
    emit checkstatetoheadview(ztCheckableTable::headerState(m_rows));
    emit SaveFaceInfoFinished();
}

void ZTPersonManagementModel::endFill(bool ok)
{
    beginResetModel();
    if (!ok)
        dropRows();
    endResetModel();
    m_fillFailed = !ok;
    emit checkstatetoheadview(ztCheckableTable::headerState(m_rows));
    emit SaveFaceInfoFinished();
}

void ZTPersonManagementModel::getfillcheck()
{
    ztPersonelFillCheckTable corrections;
    for (ZTPersonData* p : qAsConst(m_deviceIndex))
        if (p->rowId != 0)
            corrections.getFillCheckInfos(p->corrections, p->rowId);
}

QMap<qint64, ZTPersonData*> ZTPersonManagementModel::getPersonMap(const QString& name) const
{
    if (name.isEmpty())
        return m_deviceIndex;
    QMap<qint64, ZTPersonData*> found;
    for (auto it = m_deviceIndex.cbegin(); it != m_deviceIndex.cend(); ++it)
        if (it.value()->name == name)
            found.insert(it.key(), it.value());
    return found;
}

ZTPersonData* ZTPersonManagementModel::getRowPersonInfo(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

ZTPersonData* ZTPersonManagementModel::getPersonInfo(qint64 faceId) const
{
    return m_deviceIndex.value(faceId, nullptr);
}

QJsonObject ZTPersonManagementModel::getFaceInfo(qint64 faceId) const
{
    return m_faces.value(faceId);
}

QList<ZTPersonData*> ZTPersonManagementModel::getCheckPersonInfo() const
{
    QList<ZTPersonData*> checked;
    for (ZTPersonData* p : m_rows)
        if (p->checkState == 2)
            checked.append(p);
    return checked;
}

void ZTPersonManagementModel::ClearAllFaceInfo()
{
    beginResetModel();
    dropRows();
    endResetModel();
    m_pCurDevice = nullptr;
    // A read on its way belongs to the fill just cleared.
    ++m_fill;
}

void ZTPersonManagementModel::setCurRowChange(ZTPersonData* person)
{
    Q_UNUSED(person)
    beginResetModel();
    endResetModel();
}
