#include "ztrepeatvisitorstablemodel.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "zttreemodel.h"
#include "cxmllanguage.h"

ZTRepeatVisitorsTableModel::ZTRepeatVisitorsTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

ZTRepeatVisitorsTableModel::~ZTRepeatVisitorsTableModel()
{
    qDeleteAll(rows);
}

void ZTRepeatVisitorsTableModel::setHorizontalHeaderList()
{
    for (int n : {157, 808, 267, 77, 1354})
        headerList << LoadStringFromID(n);
}

QDateTime ZTRepeatVisitorsTableModel::timeOf(const QJsonObject& record, const QString& key)
{
    const quint32 secs = quint32(quint64(record.value(key).toVariant().toLongLong()) & 0xFFFFFFFFu);
    return QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC);
}

void ZTRepeatVisitorsTableModel::setInfo(QList<QJsonObject> list, DeviceIteminfo* device)
{
    beginResetModel();
    qDeleteAll(rows);
    rows.clear();
    records = list;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    for (const QJsonObject& r : list) {
        auto* row = new ZTRepeatVisitorsBaseObj;
        row->m_StartTime = timeOf(r, QStringLiteral("StartTime"));
        row->m_EndTime = timeOf(r, QStringLiteral("EndTime"));
        row->m_UUId = r.value(QStringLiteral("UUId")).toVariant();
        const int ch = r.value(QStringLiteral("Chn")).toInt();
        if (tree && device) {
            QList<ztChannelData*> chs;
            tree->getChsForDev(quint64(device->m_ID), chs, ch);
            if (!chs.isEmpty())
                row->m_strChName = Model_ServiceLocator::getChName(chs.first());
        }
        rows << row;
    }
    endResetModel();
}

void ZTRepeatVisitorsTableModel::ClearModel()
{
    beginResetModel();
    qDeleteAll(rows);
    rows.clear();
    endResetModel();
}

int ZTRepeatVisitorsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int ZTRepeatVisitorsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : headerList.size();
}

QVariant ZTRepeatVisitorsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return 132;
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < headerList.size())
        return headerList.at(section);
    return QVariant();
}

QVariant ZTRepeatVisitorsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return 132;
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rows.size())
        return QVariant();
    const ZTRepeatVisitorsBaseObj* row = rows.at(index.row());
    auto text = [](const QDateTime& t) {
        return t.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.time().toString(QStringLiteral("hh:mm:ss"));
    };
    switch (index.column()) {
    case 0: return index.row() + 1;
    case 1: return row->m_strChName;
    case 2: return text(row->m_StartTime);
    case 3: return text(row->m_EndTime);
    default: return QVariant();
    }
}

QModelIndex ZTRepeatVisitorsTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || !hasIndex(row, column, parent) || row >= rows.size())
        return QModelIndex();
    return createIndex(row, column, rows.at(row));
}
