#include "ztscenechannelmodel.h"

#include "cxmllanguage.h"

using namespace zt_scene;

ztSceneChannelModel::ztSceneChannelModel() : ztSceneTableModel({"CH", 1573, 5, 4, "chn_"}) {}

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

QVariant ztSceneChannelModel::field(const QString&, const QVariantMap& value, int column, int role) const
{
    switch (column) {
    case 1:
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
    case 4:
        if (role == RoleEnabled)
            return value.value(QStringLiteral("chn_set_enable")).toBool();
        break;
    default:
        break;
    }
    return QVariant();
}

bool ztSceneChannelModel::writeField(QVariantMap& record, int column, int role, const QVariant& value)
{
    if (column == 1 && role == RoleValue)
        record.insert(QStringLiteral("channel_switch"), value.toBool());
    else if (column == 2 && role == RoleValue)
        record.insert(QStringLiteral("channel_capacity"), value.toInt());
    else
        return false;
    return true;
}

void ztSceneChannelModel::changeEnableStateSlot(bool checked)
{
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it)
        if (it->value(QStringLiteral("channel_group")).toInt() == -1)
            it->insert(QStringLiteral("channel_switch"), checked);
    columnChanged(1);
}

void ztSceneChannelModel::setGroupChannel(QString groupId, QString channelText, int checkState)
{
    const QString key = channelText.replace(LoadStringFromID(1573), QStringLiteral("CH"));
    auto it = m_valueMap.find(key);
    if (it == m_valueMap.end() || it->isEmpty())
        return;
    if (checkState == Qt::Checked)
        it->insert(QStringLiteral("channel_group"), groupId.toInt(nullptr, 10));
    else if (checkState == Qt::Unchecked)
        it->insert(QStringLiteral("channel_group"), -1);
    columnChanged(1);
}
