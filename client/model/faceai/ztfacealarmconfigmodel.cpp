#include "ztfacealarmconfigmodel.h"

#include "cxmllanguage.h"
#include "ztchanneldata.h"

#include <QJsonArray>

ztFaceAlarmConfigmodel::ztFaceAlarmConfigmodel(QObject* parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

void ztFaceAlarmConfigmodel::setHorizontalHeaderList()
{
    m_headers = QStringList{LoadStringFromID(722), LoadStringFromID(75)};
}

void ztFaceAlarmConfigmodel::initData(const QJsonObject& settings, ztChannelData* channel)
{
    if (channel)
        m_pChannel = channel;
    beginResetModel();
    m_rows.clear();
    for (const QJsonValue& g : settings.value(QLatin1String("Group")).toArray())
        m_rows << g.toObject();
    endResetModel();
}

QJsonObject ztFaceAlarmConfigmodel::getObject() const
{
    QJsonArray groups;
    for (const QJsonObject& g : m_rows)
        groups.append(g);
    return QJsonObject{{QStringLiteral("Group"), groups}};
}

int ztFaceAlarmConfigmodel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ztFaceAlarmConfigmodel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

bool ztFaceAlarmConfigmodel::validRow(const QModelIndex& index) const
{
    return index.isValid() && index.row() >= 0 && index.row() < m_rows.size();
}

QVariant ztFaceAlarmConfigmodel::data(const QModelIndex& index, int role) const
{
    if (!validRow(index))
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const QJsonObject& g = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QVariant(g.value(QLatin1String("Name")).toString()) : QVariant();
    if (role == ChannelBitRole) {
        if (!m_pChannel || m_pChannel->m_chNo < 0)
            return {};
        const int n = int(m_pChannel->m_chNo);
        // An element the array lacks reads 0.
        return (g.value(QLatin1String("ChnFlags")).toArray().at(n / 8).toInt() >> (n % 8)) & 1;
    }
    return {};
}

bool ztFaceAlarmConfigmodel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!validRow(index) || !m_pChannel || role != ChannelBitRole)
        return false;
    const int n = int(m_pChannel->m_chNo);
    QJsonObject& g = m_rows[index.row()];
    QJsonArray flags = g.value(QLatin1String("ChnFlags")).toArray();
    // The array says which channels the device takes: a channel past it is
    // not grown into it.
    if (n < 0 || n / 8 >= flags.size())
        return false;
    int b = flags.at(n / 8).toInt();
    b = value.toInt() != 0 ? b | ((value.toInt() & 1) << (n % 8)) : b & ~(1 << (n % 8));
    flags[n / 8] = b;
    g.insert(QStringLiteral("ChnFlags"), flags);
    emit dataChanged(index, index);
    return true;
}

QVariant ztFaceAlarmConfigmodel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags ztFaceAlarmConfigmodel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
