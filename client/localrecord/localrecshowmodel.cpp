/*
 * Serves a read-only table of channels from one shared instance that holds a map from channel id
 * to channel object. The map sorts by id, so a row number is a position in id order and one insert
 * or removal can shift the rows after it; changes are therefore wrapped in a full model reset.
 * Initdata fills the map from the channel tree, InsertRecChnInfo and removeitem change it one
 * channel at a time, and a destroyed channel removes itself. Cell texts are read from the channel
 * object when a view asks, so nothing is cached here.
 */
#include "localrecshowmodel.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztcuruserright.h"
#include "zttreemodel.h"

QString localRecStreamText(const ztChannelData* c);
QString localRecStrategyName(const ztChannelData* c);

LocalRecShowModel* LocalRecShowModel::getRecShowModel()
{
    // Made at the first call and not deleted, so views and connections may hold the pointer until
    // the program ends.
    static LocalRecShowModel* model = new LocalRecShowModel;
    return model;
}

LocalRecShowModel::LocalRecShowModel() : QAbstractTableModel(nullptr)
{
    // One title for each column, in column order. columnCount and the switch in data rely on there
    // being five.
    for (int id : {107, 491, 490, 1082, 1085})
        m_headers << LoadStringFromID(id);
}

int LocalRecShowModel::rowCount(const QModelIndex& parent) const
{
    // The cells of a table have no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : m_channels.size();
}

int LocalRecShowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant LocalRecShowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

QVariant LocalRecShowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return QVariant();
    // Steps through the map from its first entry, so the cost grows with the row number. The range
    // test above has to come first, as the iterator is not checked.
    ztChannelData* c = (m_channels.cbegin() + index.row()).value();
    if (role == Qt::TextAlignmentRole)
        return 132;
    // Comes after the alignment answer, which needs no channel. From here on the channel is read,
    // so a null one gives an empty cell.
    if (role != Qt::DisplayRole || !c)
        return QVariant();
    switch (index.column()) {
    case 0: return index.row() + 1;
    case 1: return c->getDeviceName();
    case 2: return c->itemName();
    case 3: return localRecStreamText(c);
    case 4: return localRecStrategyName(c);
    default: return QVariant();
    }
}

Qt::ItemFlags LocalRecShowModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Adds to the rows already there and clears nothing. A strategy id of -1 keeps a channel out, and
// so does a missing rights object. The contains test leaves a listed channel alone, so a second
// call makes no second connection for it.
void LocalRecShowModel::Initdata()
{
    beginResetModel();
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        for (ztChannelData* c : tree->channels())
            if (c && c->m_nRecordStrategyId != -1 && rights && rights->isPermissionChannelLocalRecordSchedule(c) &&
                !m_channels.contains(c->m_id))
                insertChannel(c);
    endResetModel();
}

void LocalRecShowModel::insertChannel(ztChannelData* channel)
{
    // The id is copied for the lambda below: when destroyed is emitted, the ztChannelData part of
    // the object is already gone and m_id can't be read.
    const quint64 id = channel->m_id;
    m_channels.insert(id, channel);
    // A channel object that goes takes its row with it.
    connect(channel, &QObject::destroyed, this, [this, channel, id] {
        // The pointer is compared, not followed. If the channel was removed and inserted again,
        // two connections exist: the first takes the row out, the second finds null under the id
        // and returns. The same test spares another object that now holds the id.
        if (m_channels.value(id) != channel)
            return;
        beginResetModel();
        m_channels.remove(id);
        endResetModel();
    }, Qt::DirectConnection);
}

void LocalRecShowModel::InsertRecChnInfo(ztChannelData* channel)
{
    if (!channel)
        return;
    // The reset runs even when the channel is already listed, so views then read its texts again.
    beginResetModel();
    if (!m_channels.contains(channel->m_id))
        insertChannel(channel);
    endResetModel();
}

void LocalRecShowModel::removeitem(ztChannelData* channel)
{
    if (!channel || !m_channels.contains(channel->m_id))
        return;
    beginResetModel();
    m_channels.remove(channel->m_id);
    endResetModel();
}
