#include "ztfacegroupsconfigmodel.h"
#include "ztjsonnumber.h"

#include "cxmllanguage.h"

#include <QVariant>

ZTFaceGroupsConfigModel::ZTFaceGroupsConfigModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_header << QString();
    for (int n : {722, 54, 1010, 75})
        m_header << LoadStringFromID(n);
}

ZTFaceGroupsConfigModel::~ZTFaceGroupsConfigModel() { qDeleteAll(m_rows); }

void ZTFaceGroupsConfigModel::initData(QList<QJsonObject> groups)
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const QJsonObject& g : groups)
        m_rows << new QJsonObject(g);
    endResetModel();
}

void ZTFaceGroupsConfigModel::GetCurGroupsInfo(QJsonArray& array) const
{
    for (const QJsonObject* g : m_rows)
        array.append(*g);
}

void ZTFaceGroupsConfigModel::DeleteCurGroupInfo(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginResetModel();
    delete m_rows.takeAt(row);
    endResetModel();
}

int ZTFaceGroupsConfigModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int ZTFaceGroupsConfigModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant ZTFaceGroupsConfigModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QJsonObject& g = *m_rows.at(index.row());
    auto integer = [&](const char* key) { return QVariant(jsonWhole(g.value(QLatin1String(key)))); };
    switch (role) {
    case Qt::EditRole:
        return index.column() == 1 ? QVariant(g.value(QStringLiteral("Name")).toString()) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case kPolicyRole:
    case kEditPolicyRole:
        return integer("Policy");
    case kCanDelRole:
        return integer("CanDel");
    case kEnabledRole:
        return integer("Enabled");
    case kIdRole:
        // Ids travel whole: a device may give ids beyond 32 bits.
        return QVariant(g.value(QStringLiteral("Id")).toVariant().toLongLong());
    default:
        return QVariant();
    }
}

bool ZTFaceGroupsConfigModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return false;
    QJsonObject& g = *m_rows[index.row()];
    if (role == Qt::EditRole)
        g.insert(QStringLiteral("Name"), value.toString());
    else if (role == kEnabledRole)
        g.insert(QStringLiteral("Enabled"), value.toInt());
    else if (role == kPolicyRole)
        g.insert(QStringLiteral("Policy"), value.toInt());
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant ZTFaceGroupsConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_header.size())
        return m_header.at(section);
    return QVariant();
}

Qt::ItemFlags ZTFaceGroupsConfigModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ZTFaceGroupsConfigModel::setdataChange(QObject* sw)
{
    if (!sw)
        return;
    bool ok = false;
    const int row = sw->property("row").toInt(&ok);
    if (!ok || row < 0 || row >= m_rows.size())
        return;
    m_rows[row]->insert(QStringLiteral("Enabled"), sw->property("on").toBool() ? 1 : 0);
}
