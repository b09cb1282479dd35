#include "ztscenegroupmodel.h"

#include "cxmllanguage.h"

#include <QJsonObject>

using namespace zt_scene;

namespace {

QJsonArray allowedTypes(const QVariantMap& range)
{
    return range.value(QStringLiteral("alarm_type")).toJsonObject().value(QStringLiteral("items")).toArray();
}

} // namespace

ztSceneGroupModel::ztSceneGroupModel() : ztSceneTableModel({"Group", 1648, 8, 7, "grp_"}) {}

QString ztSceneGroupModel::typeShown(const QString& device)
{
    if (device == QLatin1String("Person"))
        return LoadStringFromID(1661);
    if (device == QLatin1String("Vehicle"))
        return LoadStringFromID(1627);
    if (device == QLatin1String("motion"))
        return LoadStringFromID(146);
    return device;
}

QString ztSceneGroupModel::typeForDevice(const QString& shown)
{
    // Each shown text maps back to the word the device sent, "motion" too.
    if (shown == LoadStringFromID(1661))
        return QStringLiteral("Person");
    if (shown == LoadStringFromID(1627))
        return QStringLiteral("Vehicle");
    if (shown == LoadStringFromID(146))
        return QStringLiteral("motion");
    return shown;
}

Qt::ItemFlags ztSceneGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() >= 2 && index.column() <= 6)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ztSceneGroupModel::field(const QString& key, const QVariantMap& value, int column, int role) const
{
    switch (column) {
    case 2:
        if (role == RoleValue)
            return value.value(QStringLiteral("group_switch")).toBool();
        break;
    case 3:
        if (role == RoleValue)
            return value.value(QStringLiteral("group_capacity")).toInt();
        break;
    case 4:
        if (role == RoleValue)
            return value.value(QStringLiteral("start_time")).toString();
        break;
    case 5:
        if (role == RoleValue)
            return value.value(QStringLiteral("end_time")).toString();
        break;
    case 6:
        if (role == RoleEnabled) {
            QStringList types;
            for (const QJsonValue& t : allowedTypes(m_rangeMap.value(key))) {
                if (t.toString() == QLatin1String("Person"))
                    types << LoadStringFromID(1661);
                else if (t.toString() == QLatin1String("Vehicle"))
                    types << LoadStringFromID(1627);
            }
            return types;
        }
        if (role == RoleValue)
            return typeShown(value.value(QStringLiteral("alarm_type")).toString());
        break;
    default:
        break;
    }
    return QVariant();
}

bool ztSceneGroupModel::writeField(QVariantMap& record, int column, int role, const QVariant& value)
{
    if (role != RoleValue)
        return false;
    if (column == 2)
        record.insert(QStringLiteral("group_switch"), value.toBool());
    else if (column == 3)
        record.insert(QStringLiteral("group_capacity"), value.toInt());
    else if (column == 4)
        record.insert(QStringLiteral("start_time"), value.toString());
    else if (column == 5)
        record.insert(QStringLiteral("end_time"), value.toString());
    else if (column == 6)
        record.insert(QStringLiteral("alarm_type"), typeForDevice(value.toString()));
    else
        return false;
    return true;
}

void ztSceneGroupModel::changeEnableStateSlot(bool checked)
{
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it)
        it->insert(QStringLiteral("group_switch"), checked);
    columnChanged(2);
}

void ztSceneGroupModel::changeTypeSlot(QString type)
{
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it) {
        for (const QJsonValue& t : allowedTypes(m_rangeMap.value(it.key()))) {
            if (t.toString() == type) {
                it->insert(QStringLiteral("alarm_type"), type);
                break;
            }
        }
    }
    columnChanged(6);
}
