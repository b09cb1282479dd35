/*
 * Answers a view's reads and edits for a table whose rows are found through a key built from the
 * row number. A read in data() is settled here for the name and linkage cells and otherwise goes
 * to the subclass's field(); setData() splits the same way, with writeField() for the rest. The
 * two maps are public and filled from outside without any signal, so resetModel() has to follow
 * for attached views to read them again.
 */
#include "ztscenetablemodel.h"

#include "cxmllanguage.h"

#include <QJsonObject>

namespace zt_scene {

QStringList outputsShown(const QJsonArray& device)
{
    const QString local = LoadStringFromID(1660);
    const QString ch = LoadStringFromID(1573);
    QStringList out;
    for (const QJsonValue& v : device) {
        QString t = v.toString();
        // Only one of the two words is replaced in an entry, "Local" before "CH". If text 1573
        // were "Channel", "CH2" would be shown as "Channel2".
        if (t.contains(QLatin1String("Local")))
            t.replace(QLatin1String("Local"), local);
        else if (t.contains(QLatin1String("CH")))
            t.replace(QLatin1String("CH"), ch);
        out << t;
    }
    return out;
}

QJsonArray outputsForDevice(const QStringList& shown)
{
    const QString local = LoadStringFromID(1660);
    const QString ch = LoadStringFromID(1573);
    QJsonArray out;
    for (QString t : shown) {
        // An empty text must not be searched for: every string contains it, and replacing it would
        // insert the device's word between the characters.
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
    return description.toJsonObject()
        .value(QStringLiteral("items"))
        .toObject()
        .value(QStringLiteral("items"))
        .toArray();
}

} // namespace zt_scene

using namespace zt_scene;

ztSceneTableModel::ztSceneTableModel(const Shape& shape) : m_shape(shape) {}

int ztSceneTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no rows under a valid parent. The count follows the descriptions, so a
    // described row without values still appears, with empty linkage values.
    return parent.isValid() ? 0 : m_rangeMap.size();
}

int ztSceneTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shape.columns;
}

QString ztSceneTableModel::rowKey(int row) const
{
    return QLatin1String(m_shape.rowWord) + QString::number(row + 1);
}

QString ztSceneTableModel::linkMember(const char* name) const
{
    return QLatin1String(m_shape.linkPrefix) + QLatin1String(name);
}

QVariant ztSceneTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const QString key = rowKey(index.row());
    const QVariantMap value = m_valueMap.value(key);
    if (index.column() == 0) {
        if (role == Qt::DisplayRole)
            return QString(key).replace(QLatin1String(m_shape.rowWord), LoadStringFromID(m_shape.nameText));
        return QVariant();
    }
    if (index.column() == m_shape.linkColumn) {
        switch (role) {
        case RoleValue:
            return value.value(linkMember("buzzer")).toString();
        case RoleLatch:
            return value.value(linkMember("latch_time")).toString();
        case RoleLinked:
            return outputsShown(value.value(linkMember("alarm_out")).toJsonArray());
        case RoleOffered:
            return outputsShown(offeredOutputs(m_rangeMap.value(key).value(linkMember("alarm_out"))));
        default:
            break;
        }
    }
    // The linkage column also gets here, for roles other than its four.
    return field(key, value, index.column(), role);
}

bool ztSceneTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    const QString key = rowKey(index.row());
    // The edit is made on a copy that is stored back below; a row without values yet starts from
    // an empty record.
    QVariantMap record = m_valueMap.value(key);
    bool written = true;
    if (index.column() == m_shape.linkColumn && role == RoleValue)
        record.insert(linkMember("buzzer"), value.toString());
    else if (index.column() == m_shape.linkColumn && role == RoleLatch)
        record.insert(linkMember("latch_time"), value.toString());
    else if (index.column() == m_shape.linkColumn && role == RoleLinked)
        record.insert(linkMember("alarm_out"), outputsForDevice(value.toStringList()));
    else
        written = writeField(record, index.column(), role, value);
    m_valueMap.insert(key, record);
    // An empty role list tells the views that any role may have changed.
    emit dataChanged(index, index, {});
    return written;
}

void ztSceneTableModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

void ztSceneTableModel::columnChanged(int column)
{
    emit dataChanged(index(0, column), index(m_valueMap.size() - 1, column), {});
}
