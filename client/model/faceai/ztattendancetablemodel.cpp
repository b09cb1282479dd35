#include "ztattendancetablemodel.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "ztclock.h"

#include <QtDebug>

#include <algorithm>

namespace {

const int kTotalTexts[] = {1337, 1338, 1339};

} // namespace

ZTAttendanceTableModel::ZTAttendanceTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

ZTAttendanceTableModel::~ZTAttendanceTableModel()
{
    qDeleteAll(attendances);
    qDeleteAll(m_board);
}

void ZTAttendanceTableModel::setHorizontalHeaderList()
{
    for (int n : {157, 761, 722, 494})
        headerList.append(LoadStringFromID(n));
    for (int n : kTotalTexts)
        headerList.append(LoadStringFromID(n));
    for (int i = 0; i < 31; ++i)
        headerList.append(QString());
    maxColumnCount = 38;
}

void ZTAttendanceTableModel::updateHeaderData(QList<QDate> newDates)
{
    headerList.clear();
    dates.clear();
    for (int n : {157, 761, 722, 494})
        headerList.append(LoadStringFromID(n));
    for (const QDate& d : newDates) {
        headerList.append(QStringLiteral("%1.%2").arg(d.month()).arg(d.day()));
        dates.append(d);
    }
    for (int n : kTotalTexts)
        headerList.append(LoadStringFromID(n));
}

void ZTAttendanceTableModel::setInitTime(QTime onDuty, QTime offDuty, QList<int> rest)
{
    onDutyTime = onDuty;
    offDutyTime = offDuty;
    restDays = rest;
}

void ZTAttendanceTableModel::setPersonInfo(QList<QJsonObject> persons, QMap<long long, QJsonObject> groups)
{
    keysChanged();
    personIds.clear();
    if (persons.isEmpty() || groups.isEmpty()) {
        qCDebug(ztDebugLog) << "List is Empty" << __FILE__ << __LINE__;
        return;
    }
    for (const QJsonObject& p : persons) {
        const qint64 id = p.value(QStringLiteral("Id")).toVariant().toLongLong();
        if (personIds.contains(id))
            continue;
        personIds.append(id);
        const qint64 group = p.value(QStringLiteral("GrpId")).toVariant().toLongLong();
        PersonInfos info;
        info.name = p.value(QStringLiteral("Name")).toString();
        info.groupName = groups.value(group).value(QStringLiteral("Name")).toString();
        info.groupId = group;
        personInfos.insert(id, info);
    }
}

bool ZTAttendanceTableModel::isHave(long long id) const
{
    return personIds.contains(id);
}

bool ZTAttendanceTableModel::isWorkDay(QDate date) const
{
    return !restDays.contains(date.dayOfWeek());
}

ZTAttendanceObj* ZTAttendanceTableModel::objectFor(qint64 id)
{
    ZTAttendanceObj* o = attendances.value(id);
    if (!o) {
        keysChanged();
        o = new ZTAttendanceObj;
        o->personId = id;
        const PersonInfos info = personInfos.value(id);
        o->name = info.name;
        o->groupName = info.groupName;
        attendances.insert(id, o);
    }
    return o;
}

void ZTAttendanceTableModel::setInfo(QJsonArray records)
{
    beginResetModel();
    for (const QJsonValue& v : records) {
        qint64 person = 0;
        ZTAttendanceObj::HumanType record;
        if (!ZTAttendanceObj::recordOf(v.toObject(), QStringLiteral("UUId"), person, record))
            continue;
        // Only the persons chosen for the search get rows.
        if (!personIds.contains(person))
            continue;
        objectFor(person)->addRecord(record);
    }
    endResetModel();
    const QDateTime now = ZtClock::now();
    for (ZTAttendanceObj* o : attendances)
        o->Analysis_data(onDutyTime, offDutyTime, dates, restDays, now);
}

void ZTAttendanceTableModel::setFailInfo(QList<long long> ids)
{
    beginResetModel();
    const QDateTime now = ZtClock::now();
    const QDate today = now.date();
    for (qint64 id : ids) {
        delete attendances.take(id);
        keysChanged();
        ZTAttendanceObj* o = objectFor(id);
        for (const QDate& d : dates) {
            const bool work = isWorkDay(d);
            // A working day still running or to come is not missed yet.
            if (work && (d > today || (d == today && now.time() < offDutyTime)))
                continue;
            const int code = work ? 8 : int(ZTAttendanceObj::RestDayCode);
            if (work)
                ++o->absenceCount;
            ZTAttendanceObj::HumanType placeholder;
            placeholder.kind = code;
            o->dayRecords.insert(d, placeholder);
            o->dayCodes.insert(d, code);
        }
    }
    endResetModel();
}

QList<qint64> ZTAttendanceTableModel::rowKeys() const
{
    if (!m_keysValid || m_keysPersons != personIds.size() || m_keysObjects != attendances.size()) {
        m_rowKeys.clear();
        for (qint64 id : personIds)
            if (attendances.contains(id))
                m_rowKeys.append(id);
        m_keysPersons = personIds.size();
        m_keysObjects = attendances.size();
        m_keysValid = true;
    }
    return m_rowKeys;
}

ZTAttendanceObj* ZTAttendanceTableModel::getAttendanceForIndex(int row) const
{
    rowKeys();
    if (row < 0 || row >= m_rowKeys.size())
        return nullptr;
    return attendances.value(m_rowKeys.at(row));
}

void ZTAttendanceTableModel::getPersonInfo(QMap<long long, PersonInfos>& out) const
{
    for (auto it = personInfos.cbegin(); it != personInfos.cend(); ++it)
        out.insert(it.key(), it.value());
}

void ZTAttendanceTableModel::clearAttendances()
{
    beginResetModel();
    qDeleteAll(attendances);
    attendances.clear();
    keysChanged();
    endResetModel();
}

bool ZTAttendanceTableModel::removePerson(qint64 id)
{
    if (!attendances.contains(id))
        return false;
    beginResetModel();
    delete attendances.take(id);
    personIds.removeOne(id);
    keysChanged();
    endResetModel();
    return true;
}

void ZTAttendanceTableModel::setBoardInfo(const QJsonArray& records)
{
    for (const QJsonValue& v : records) {
        const QJsonObject face = v.toObject();
        const QString key = face.contains(QStringLiteral("SnapId")) ? QStringLiteral("SnapId") : QStringLiteral("UUId");
        qint64 person = 0;
        ZTAttendanceObj::HumanType record;
        if (!ZTAttendanceObj::recordOf(face, key, person, record))
            continue;
        addBoardRecord(person, record);
    }
}

void ZTAttendanceTableModel::addBoardRecord(qint64 person, const ZTAttendanceObj::HumanType& record)
{
    ZTAttendanceObj*& o = m_board[person];
    if (!o) {
        o = new ZTAttendanceObj;
        o->personId = person;
    }
    o->addRecord(record);
}

void ZTAttendanceTableModel::clearBoardInfo()
{
    qDeleteAll(m_board);
    m_board.clear();
}

int ZTAttendanceTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowKeys().size();
}

int ZTAttendanceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : headerList.size();
}

QModelIndex ZTAttendanceTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QVariant ZTAttendanceTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ZTAttendanceObj* o = getAttendanceForIndex(index.row());
    if (!o)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const int column = index.column();
    const int n = dates.size();
    if (role == CodeRole) {
        if (column >= 4 && column < 4 + n)
            return o->dayCodes.value(dates.at(column - 4), 0);
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (column == 0)
        return index.row() + 1;
    if (column == 1)
        return o->name;
    if (column == 2)
        return o->groupName;
    if (column == 4 + n)
        return o->lateCount;
    if (column == 5 + n)
        return o->leaveEarlyCount;
    if (column == 6 + n)
        return o->absenceCount;
    return QVariant();
}

QVariant ZTAttendanceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headerList.size())
        return headerList.at(section);
    return QVariant();
}
