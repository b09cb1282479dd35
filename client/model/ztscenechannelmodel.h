// The channel table of the scene configuration: one row per counting channel,
// keyed "CH<row + 1>" whatever order the maps sort in. Each row keeps the
// device's field descriptions (range) and the values read from the device,
// which the table's edits change and the page sends back.
#pragma once

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

namespace zt_scene {
// Item roles of the scene tables.
enum Role { RoleEnabled = Qt::UserRole + 1, RoleValue, RoleLatch, RoleLinked, RoleOffered };
// Alarm outputs between the device's words ("Local", "CH") and what the tables show.
QStringList outputsShown(const QJsonArray& device);
QJsonArray outputsForDevice(const QStringList& shown);
// The array under "items" -> "items" of a field description.
QJsonArray offeredOutputs(const QVariant& description);
} // namespace zt_scene

class ztSceneChannelModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ztSceneChannelModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void resetModel();
    static QString rowKey(int row) { return QStringLiteral("CH%1").arg(row + 1); }

    QMap<QString, QVariantMap> m_rangeMap;
    QMap<QString, QVariantMap> m_valueMap;

public slots:
    void changeEnableStateSlot(bool checked);
    void setGroupChannel(QString groupId, QString channelText, int checkState);
};
