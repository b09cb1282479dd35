#include "ztfaceconfigmodel.h"

namespace {

constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

} // namespace

ZTFaceConfigModel::ZTFaceConfigModel(QObject* parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

ZTFaceConfigModel::~ZTFaceConfigModel()
{
    releaseRows();
}

void ZTFaceConfigModel::setHorizontalHeaderList()
{
    m_headers = QStringList{QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("ID Code"),
                            QStringLiteral("Phone Number"), QStringLiteral("Operation")};
}

void ZTFaceConfigModel::releaseRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
}

int ZTFaceConfigModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ZTFaceConfigModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QModelIndex ZTFaceConfigModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return QModelIndex();
    return createIndex(row, column, m_rows.at(row));
}

Qt::ItemFlags ZTFaceConfigModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant ZTFaceConfigModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const QJsonObject& face = *m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 1:
            return face.value(QStringLiteral("Name")).toString();
        case 2:
            return face.value(QStringLiteral("IdCode")).toString();
        case 3:
            return face.value(QStringLiteral("Phone")).toString();
        default:
            return QVariant();
        }
    }
    if (role == kCheckRole && index.column() == 0)
        return m_chkRows.contains(index.row());
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    return QVariant();
}

int ZTFaceConfigModel::headerState() const
{
    if (m_chkRows.isEmpty())
        return 0;
    return m_chkRows.size() == m_rows.size() ? 2 : 1;
}

bool ZTFaceConfigModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != kCheckRole || !index.isValid() || index.row() >= m_rows.size())
        return true;
    if (value.toInt() == Qt::Checked)
        m_chkRows.append(index.row());
    else
        m_chkRows.removeOne(index.row());
    emit dataChanged(index, index);
    emit checkStateToHeaderView(headerState());
    return true;
}

QVariant ZTFaceConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

void ZTFaceConfigModel::updateHeaderView()
{
    emit checkStateToHeaderView(headerState());
}

void ZTFaceConfigModel::setInfo(const QList<QJsonObject>& faces)
{
    beginResetModel();
    releaseRows();
    for (const QJsonObject& f : faces)
        m_rows.append(new QJsonObject(f));
    endResetModel();
}

void ZTFaceConfigModel::headerViewStateToTable(int state)
{
    beginResetModel();
    m_chkRows.clear();
    if (state == 2)
        for (int r = 0; r < m_rows.size(); ++r)
            m_chkRows.append(r);
    endResetModel();
}
