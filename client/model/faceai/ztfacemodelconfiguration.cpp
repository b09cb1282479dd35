#include "ztfacemodelconfiguration.h"

#include "cxmllanguage.h"

ZTFaceModelConfiguration::ZTFaceModelConfiguration(QObject* parent) : QAbstractTableModel(parent)
{
    for (int n : {1530, 1503, 1531, 1532})
        m_header << LoadStringFromID(n);
}

ZTFaceModelConfiguration::~ZTFaceModelConfiguration() { qDeleteAll(m_rows); }

void ZTFaceModelConfiguration::initData(QList<Configuration*> rows)
{
    beginResetModel();
    for (Configuration* c : m_rows)
        if (!rows.contains(c))
            delete c;
    m_rows = rows;
    endResetModel();
}

QModelIndex ZTFaceModelConfiguration::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, m_rows.at(row));
}

int ZTFaceModelConfiguration::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int ZTFaceModelConfiguration::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant ZTFaceModelConfiguration::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Configuration* c = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return c->channel;
        case 1: return c->face_recognition;
        case 2: return c->face_detection;
        default: return QVariant();
        }
    }
    if (role == kEnabledRole && index.column() == 3)
        return c->enable_face_recognition;
    return QVariant();
}

bool ZTFaceModelConfiguration::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != kEnabledRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    m_rows.at(index.row())->enable_face_recognition = value.toBool();
    emit dataChanged(index, index);
    return true;
}

QVariant ZTFaceModelConfiguration::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_header.size())
        return m_header.at(section);
    return QVariant();
}
