/*
 * Turns a device's tag reply into rows and serves them to a table view. fromReply parses without
 * touching any model, setTagInfo takes the result, and data reads from that list. Each tag keeps
 * the position it had in the reply as its key, and delTag and ModifyTag search for that key, not
 * for a table row.
 */
#include "taginfomodel.h"

#include "cxmllanguage.h"

#include <QJsonArray>

tagInfoModel::tagInfoModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The number of headings is also the column count. data has text for the first five columns
    // and answers the other three with an empty value.
    for (int id : {157, 1826, 1572, 1345, 1344, 1354, 1010, 54})
        m_headers << LoadStringFromID(id);
}

QList<tagDevInfo_> tagInfoModel::fromReply(const QJsonObject& reply, quint64 deviceId)
{
    QList<tagDevInfo_> out;
    // A missing or wrongly typed level converts to an empty object or array, so such a reply gives
    // an empty list.
    const QJsonArray all = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("all_tag_info")).toArray();
    for (int i = 0; i < all.size(); ++i) {
        if (!all[i].isObject())
            continue;
        const QJsonObject t = all[i].toObject().value(QStringLiteral("tag_info")).toObject();
        tagDevInfo_ tag;
        tag.Tag_name = t.value(QStringLiteral("Tag_name")).toString();
        tag.channel = t.value(QStringLiteral("channel")).toString();
        tag.Tag_date = t.value(QStringLiteral("Tag_date")).toString();
        tag.Tag_time = t.value(QStringLiteral("Tag_time")).toString();
        tag.label_id = t.value(QStringLiteral("label_id")).toInt();
        tag.record_id = t.value(QStringLiteral("record_id")).toInt();
        tag.chNum = t.value(QStringLiteral("chNum")).toInt();
        tag.devId = deviceId;
        // Skipped entries still count: if entry 1 of three is not an object, the two tags kept
        // have indexes 0 and 2.
        tag.index = i;
        out << tag;
    }
    return out;
}

void tagInfoModel::setTagInfo(QList<tagDevInfo_> tags)
{
    beginResetModel();
    m_tags = std::move(tags);
    endResetModel();
}

qint64 tagInfoModel::nextRequest()
{
    // One counter serves all models in the process; it is raised before it is returned, so the
    // first number is 1.
    static qint64 last = 0;
    return ++last;
}

// Takes the tag's index, not its row. After index 1 of 0, 1, 2 is deleted, row 1 holds the tag
// with index 2, and the remaining indexes are not renumbered. An unknown index removes nothing.
void tagInfoModel::delTag(int index)
{
    beginResetModel();
    for (int i = 0; i < m_tags.size(); ++i)
        if (m_tags[i].index == index) {
            m_tags.removeAt(i);
            break;
        }
    endResetModel();
}

void tagInfoModel::ModifyTag(int index, QString name)
{
    beginResetModel();
    for (tagDevInfo_& t : m_tags)
        if (t.index == index) {
            t.Tag_name = name;
            break;
        }
    endResetModel();
}

tagDevInfo_ tagInfoModel::getCurRowInfo(int row) const
{
    // A row out of range gives a default tag, with empty texts and devId 0.
    return m_tags.value(row);
}

int tagInfoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_tags.size();
}

int tagInfoModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant tagInfoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || index.row() >= m_tags.size())
        return QVariant();
    const tagDevInfo_& t = m_tags[index.row()];
    switch (index.column()) {
    // The number shown comes from the row, so the rows stay numbered without gaps after a
    // deletion.
    case 0: return index.row() + 1;
    case 1: return t.Tag_name;
    case 2: return t.channel;
    case 3: return t.Tag_date;
    case 4: return t.Tag_time;
    default: return QVariant();
    }
}

QVariant tagInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QVariant();
}

Qt::ItemFlags tagInfoModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
