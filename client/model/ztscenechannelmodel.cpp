/*
 * Serves one table row per channel from two maps that share the keys made by rowKey(): m_rangeMap
 * sets the number of rows and the outputs on offer, m_valueMap holds the current values. Edits go
 * through setData() into the value record, with output names turned back into the device's words
 * on the way. The maps are public and filled from outside, so resetModel() has to follow a refill.
 * The zt_scene helpers also serve the group table.
 */
#include "ztscenechannelmodel.h"

#include "cxmllanguage.h"

#include <QJsonObject>

namespace zt_scene {

// Replaces one word per entry, "Local" being tried first, and keeps the rest of the text. If text
// 1573 were "Channel", "CH3" would be shown as "Channel3".
QStringList outputsShown(const QJsonArray& device)
{
    const QString local = LoadStringFromID(1660);
    const QString ch = LoadStringFromID(1573);
    QStringList out;
    for (const QJsonValue& v : device) {
        QString t = v.toString();
        if (t.contains(QLatin1String("Local")))
            t.replace(QLatin1String("Local"), local);
        else if (t.contains(QLatin1String("CH")))
            t.replace(QLatin1String("CH"), ch);
        out << t;
    }
    return out;
}

// Undoes outputsShown(). Both load their texts at the time of the call, so the round trip needs
// the same language on both sides.
QJsonArray outputsForDevice(const QStringList& shown)
{
    const QString local = LoadStringFromID(1660);
    const QString ch = LoadStringFromID(1573);
    QJsonArray out;
    for (QString t : shown) {
        // Each string contains the empty string, so without the isEmpty() test a missing text
        // would match each entry and scatter "Local" through it.
        if (!local.isEmpty() && t.contains(local))
            t.replace(local, QStringLiteral("Local"));
        else if (!ch.isEmpty() && t.contains(ch))
            t.replace(ch, QStringLiteral("CH"));
        out.append(t);
    }
    return out;
}

QJsonArray offeredOutputs(const QVariant& description)
{
    // A missing or differently typed level turns into an empty object or array, so the result is
    // then an empty list.
    return description.toJsonObject()
        .value(QStringLiteral("items"))
        .toObject()
        .value(QStringLiteral("items"))
        .toArray();
}

} // namespace zt_scene

using namespace zt_scene;

ztSceneChannelModel::ztSceneChannelModel() = default;

int ztSceneChannelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rangeMap.size();
}

int ztSceneChannelModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

Qt::ItemFlags ztSceneChannelModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 1)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == 2)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ztSceneChannelModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // The key comes from the row number, not from the position in the map: row 1 is "CH2",
    // although "CH10" sorts before it.
    const QString key = rowKey(index.row());
    // An absent record gives an empty map, and the cells then read as false, 0 or empty text.
    const QVariantMap value = m_valueMap.value(key);
    switch (index.column()) {
    case 0:
        if (role == Qt::DisplayRole)
            return QString(key).replace(QLatin1String("CH"), LoadStringFromID(1573));
        break;
    case 1:
        // -1 marks a channel that belongs to no group; only such a channel may be switched by
        // itself.
        if (role == RoleEnabled)
            return value.value(QStringLiteral("channel_group")).toInt() == -1;
        if (role == RoleValue)
            return value.value(QStringLiteral("channel_switch")).toBool();
        break;
    case 2:
        if (role == RoleValue)
            return value.value(QStringLiteral("channel_capacity")).toInt();
        break;
    case 3:
        if (role == RoleEnabled)
            return value.value(QStringLiteral("chn_set_enable")).toBool();
        break;
    case 4:
        switch (role) {
        case RoleEnabled:
            return value.value(QStringLiteral("chn_set_enable")).toBool();
        case RoleValue:
            return value.value(QStringLiteral("chn_buzzer")).toString();
        case RoleLatch:
            return value.value(QStringLiteral("chn_latch_time")).toString();
        case RoleLinked:
            return outputsShown(value.value(QStringLiteral("chn_alarm_out")).toJsonArray());
        case RoleOffered:
            // What can be chosen comes from the field description, while RoleLinked above reads
            // what is chosen now.
            return outputsShown(offeredOutputs(m_rangeMap.value(key).value(QStringLiteral("chn_alarm_out"))));
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QVariant();
}

bool ztSceneChannelModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    const QString key = rowKey(index.row());
    // This is a copy, so the change takes effect only when the record is put back into the map
    // below.
    QVariantMap record = m_valueMap.value(key);
    bool written = true;
    if (index.column() == 1 && role == RoleValue)
        record.insert(QStringLiteral("channel_switch"), value.toBool());
    else if (index.column() == 2 && role == RoleValue)
        record.insert(QStringLiteral("channel_capacity"), value.toInt());
    else if (index.column() == 4 && role == RoleValue)
        record.insert(QStringLiteral("chn_buzzer"), value.toString());
    else if (index.column() == 4 && role == RoleLatch)
        record.insert(QStringLiteral("chn_latch_time"), value.toString());
    else if (index.column() == 4 && role == RoleLinked)
        record.insert(QStringLiteral("chn_alarm_out"), outputsForDevice(value.toStringList()));
    else
        written = false;
    m_valueMap.insert(key, record);
    emit dataChanged(index, index, {});
    return written;
}

void ztSceneChannelModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

void ztSceneChannelModel::changeEnableStateSlot(bool checked)
{
    // Grouped channels keep their switch, matching the rule by which data() reports column 1 as
    // enabled.
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it)
        if (it->value(QStringLiteral("channel_group")).toInt() == -1)
            it->insert(QStringLiteral("channel_switch"), checked);
    emit dataChanged(index(0, 1), index(m_valueMap.size() - 1, 1), {});
}

void ztSceneChannelModel::setGroupChannel(QString groupId, QString channelText, int checkState)
{
    // Turns the name shown in column 0 back into the map key, so the text has to be in the current
    // language.
    const QString key = channelText.replace(LoadStringFromID(1573), QStringLiteral("CH"));
    auto it = m_valueMap.find(key);
    if (it == m_valueMap.end() || it->isEmpty())
        return;
    // The group is stored as a number because other methods compare it with -1. A partial check
    // state leaves the record as it was.
    if (checkState == Qt::Checked)
        it->insert(QStringLiteral("channel_group"), groupId.toInt(nullptr, 10));
    else if (checkState == Qt::Unchecked)
        it->insert(QStringLiteral("channel_group"), -1);
    emit dataChanged(index(0, 1), index(m_valueMap.size() - 1, 1), {});
}
