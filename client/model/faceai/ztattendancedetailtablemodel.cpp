#include "ztattendancedetailtablemodel.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztattendanceobj.h"
#include "ztattendancetablemodel.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"

ZTAttendanceDetailTableModel::ZTAttendanceDetailTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

ZTAttendanceDetailTableModel::~ZTAttendanceDetailTableModel()
{
    qDeleteAll(rows);
}

void ZTAttendanceDetailTableModel::setHorizontalHeaderList()
{
    for (int n : {107, 808, 798, 799, 927})
        headerList.append(LoadStringFromID(n));
}

void ZTAttendanceDetailTableModel::setInfo(long long personId, QDate date, DeviceIteminfo* device)
{
    beginResetModel();
    qDeleteAll(rows);
    rows.clear();
    // Row numbers of the rows shown before name other records now.
    checkedRows.clear();
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    const ZTAttendanceObj* o = table ? table->attendances.value(personId) : nullptr;
    if (o) {
        const QList<ZTAttendanceObj::HumanType> records = o->dayRecords.values(date);
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        for (int i = records.size() - 1; i >= 0; --i) {
            const ZTAttendanceObj::HumanType& r = records.at(i);
            if (r.kind == 8)
                continue;
            auto* row = new ZTAttendanceDetailObj;
            row->personId = personId;
            row->snapId = r.snapId;
            row->kind = r.kind;
            row->startDateTime = QDateTime(date, r.startTime.isValid() ? r.startTime : QTime(0, 0), Qt::UTC);
            row->endDateTime = QDateTime(date, r.endTime.isValid() ? r.endTime : QTime(0, 0), Qt::UTC);
            if (tree && device) {
                QList<ztChannelData*> channels;
                tree->getChsForDev(quint64(device->m_ID), channels, r.channel);
                if (!channels.isEmpty())
                    row->channelName = Model_ServiceLocator::getChName(channels.first());
            }
            // Rest-day placeholders (no times) and records of no length at midnight.
            if (row->startDateTime == row->endDateTime &&
                row->startDateTime.time().toString(QStringLiteral("hh:mm:ss")) == QLatin1String("00:00:00")) {
                delete row;
                continue;
            }
            rows.append(row);
        }
    }
    endResetModel();
}

int ZTAttendanceDetailTableModel::overallState() const
{
    if (checkedRows.isEmpty())
        return 0;
    return checkedRows.size() >= rows.size() ? 2 : 1;
}

void ZTAttendanceDetailTableModel::updateHeaderView()
{
    emit checkStateToHeaderView(overallState());
}

void ZTAttendanceDetailTableModel::headerViewStateToTable(int state)
{
    beginResetModel();
    checkedRows.clear();
    if (state == 2)
        for (int i = 0; i < rows.size(); ++i)
            checkedRows.append(i);
    endResetModel();
}

int ZTAttendanceDetailTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int ZTAttendanceDetailTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : headerList.size();
}

QModelIndex ZTAttendanceDetailTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, rows.value(row, nullptr));
}

Qt::ItemFlags ZTAttendanceDetailTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ZTAttendanceDetailTableModel::data(const QModelIndex& index, int role) const
{
    const ZTAttendanceDetailObj* r = index.isValid() ? rows.value(index.row(), nullptr) : nullptr;
    if (!r)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == CheckRole) {
        if (index.column() != 0 || checkedRows.isEmpty())
            return QVariant();
        return checkedRows.contains(index.row());
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const QString form = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    switch (index.column()) {
    case 1: return r->channelName;
    case 2: return r->startDateTime.toString(form);
    case 3: return r->endDateTime.toString(form);
    default: return QVariant();
    }
}

QVariant ZTAttendanceDetailTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headerList.size())
        return headerList.at(section);
    return QVariant();
}

bool ZTAttendanceDetailTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != CheckRole || !index.isValid() || index.row() >= rows.size())
        return true;
    ZTAttendanceDetailObj* r = rows.at(index.row());
    // A row is listed once however often it is checked.
    if (value.toInt() == 2) {
        if (!checkedRows.contains(index.row()))
            checkedRows.append(index.row());
        r->checked = 1;
    } else {
        checkedRows.removeOne(index.row());
        r->checked = 0;
    }
    emit dataChanged(index, index);
    emit checkStateToHeaderView(overallState());
    return true;
}
