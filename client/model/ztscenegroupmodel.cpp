/*
 * Serves one table row per group, again with a range map that sets the rows and choices and a
 * value map that holds the settings, both keyed by rowKey(). Views read through data() and write
 * through setData(), which stores the device's own words, while the two slots change a whole
 * column at once. Output names pass through the zt_scene helpers of the channel table, type names
 * through typeShown() and typeForDevice(). After the public maps are refilled, resetModel() makes
 * the views read them again.
 */
#include "ztscenegroupmodel.h"

#include "cxmllanguage.h"

#include <QJsonObject>

using namespace zt_scene;

namespace {

// The types lie under a single "items" level, unlike the two that offeredOutputs() walks down. A
// missing description gives an empty array.
QJsonArray allowedTypes(const QVariantMap& range)
{
    return range.value(QStringLiteral("alarm_type")).toJsonObject().value(QStringLiteral("items")).toArray();
}

} // namespace

ztSceneGroupModel::ztSceneGroupModel() = default;

// The match is exact and case-sensitive: "Person" becomes text 1661, while "person" would come
// back unchanged.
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

// Compares with the texts of the current language, so a string shown before a language change
// would no longer be recognised and would be stored as it is.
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

int ztSceneGroupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rangeMap.size();
}

int ztSceneGroupModel::columnCount(const QModelIndex& parent) const
{
    // Column 1 is counted here but has no case in data(), so apart from its alignment the model
    // gives it no content.
    return parent.isValid() ? 0 : 8;
}

Qt::ItemFlags ztSceneGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Column 7 is not marked editable, yet setData() accepts its buzzer, latch time and outputs
    // through their own roles.
    if (index.column() >= 2 && index.column() <= 6)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ztSceneGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // Built from the row number, since the map sorts its keys as text and would put "Group10"
    // before "Group2".
    const QString key = rowKey(index.row());
    const QVariantMap value = m_valueMap.value(key);
    switch (index.column()) {
    case 0:
        if (role == Qt::DisplayRole)
            return QString(key).replace(QLatin1String("Group"), LoadStringFromID(1648));
        break;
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
        // For this column RoleEnabled carries the list of selectable types instead of a bool.
        // "motion" is not offered, though typeShown() can display it when the record holds it.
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
    case 7:
        switch (role) {
        case RoleValue:
            return value.value(QStringLiteral("grp_buzzer")).toString();
        case RoleLatch:
            return value.value(QStringLiteral("grp_latch_time")).toString();
        case RoleLinked:
            return outputsShown(value.value(QStringLiteral("grp_alarm_out")).toJsonArray());
        case RoleOffered:
            return outputsShown(offeredOutputs(m_rangeMap.value(key).value(QStringLiteral("grp_alarm_out"))));
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QVariant();
}

bool ztSceneGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    const QString key = rowKey(index.row());
    // Works on a copy that is put back below. A group without a record starts from an empty one
    // and gains just the edited field.
    QVariantMap record = m_valueMap.value(key);
    bool written = true;
    const int c = index.column();
    // Each branch fixes the stored type (bool, int, string or array). Type and outputs are
    // translated back first, so that the record keeps the device's words.
    if (c == 2 && role == RoleValue)
        record.insert(QStringLiteral("group_switch"), value.toBool());
    else if (c == 3 && role == RoleValue)
        record.insert(QStringLiteral("group_capacity"), value.toInt());
    else if (c == 4 && role == RoleValue)
        record.insert(QStringLiteral("start_time"), value.toString());
    else if (c == 5 && role == RoleValue)
        record.insert(QStringLiteral("end_time"), value.toString());
    else if (c == 6 && role == RoleValue)
        record.insert(QStringLiteral("alarm_type"), typeForDevice(value.toString()));
    else if (c == 7 && role == RoleValue)
        record.insert(QStringLiteral("grp_buzzer"), value.toString());
    else if (c == 7 && role == RoleLatch)
        record.insert(QStringLiteral("grp_latch_time"), value.toString());
    else if (c == 7 && role == RoleLinked)
        record.insert(QStringLiteral("grp_alarm_out"), outputsForDevice(value.toStringList()));
    else
        written = false;
    m_valueMap.insert(key, record);
    // The empty role list tells views that any role of the cell may have changed.
    emit dataChanged(index, index, {});
    return written;
}

void ztSceneGroupModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

void ztSceneGroupModel::changeEnableStateSlot(bool checked)
{
    // Each group takes the new state, without the membership test that the channel table makes.
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it)
        it->insert(QStringLiteral("group_switch"), checked);
    emit dataChanged(index(0, 2), index(m_valueMap.size() - 1, 2), {});
}

// Expects the device's word, not the shown text, because it is compared with the untranslated
// list. "Vehicle" changes a group that allows Person and Vehicle, but leaves one that allows only
// Person as it was.
void ztSceneGroupModel::changeTypeSlot(QString type)
{
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it) {
        // The key of the value record finds the description of the same group in the other map.
        for (const QJsonValue& t : allowedTypes(m_rangeMap.value(it.key()))) {
            if (t.toString() == type) {
                it->insert(QStringLiteral("alarm_type"), type);
                break;
            }
        }
    }
    emit dataChanged(index(0, 6), index(m_valueMap.size() - 1, 6), {});
}
