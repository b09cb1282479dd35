#include "ztfaceconfigdatabasemodel.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztequipmentmodel.h"

ZTFaceConfigDateBaseModel::ZTFaceConfigDateBaseModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_headers = QStringList{LoadStringFromID(157), LoadStringFromID(491), LoadStringFromID(268), LoadStringFromID(817)};
}

ZTFaceConfigDateBaseModel::~ZTFaceConfigDateBaseModel()
{
    qDeleteAll(m_rows);
}

void ZTFaceConfigDateBaseModel::clearRows()
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    endResetModel();
}

void ZTFaceConfigDateBaseModel::initData()
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        for (DeviceIteminfo* d : devices->devices()) {
            if (!d || !d->m_SupportFaceOP || d->isIPCDevice())
                continue;
            auto* r = new DataBaseDevice;
            r->name = d->m_Name;
            r->online = d->m_pFaceObj && d->isOnlineDev() ? 1 : 0;
            m_rows.append(r);
        }
    endResetModel();
}

QModelIndex ZTFaceConfigDateBaseModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return QModelIndex();
    return createIndex(row, column, m_rows.at(row));
}

int ZTFaceConfigDateBaseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ZTFaceConfigDateBaseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant ZTFaceConfigDateBaseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const DataBaseDevice* r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return r->name;
    case 2:
        return r->online;
    default:
        return QVariant();
    }
}

QVariant ZTFaceConfigDateBaseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}
