// The group table of the scene configuration: one row per channel group,
// keyed "Group<row + 1>". Membership lives in the channel records; this model
// keeps each group's switch, capacity, daily window, counted type and alarm
// linkage.
#pragma once

#include "ztscenechannelmodel.h"

class ztSceneGroupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ztSceneGroupModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void resetModel();
    static QString rowKey(int row) { return QStringLiteral("Group%1").arg(row + 1); }
    // The counted type between the device's word and its shown text; a word
    // without a text of its own is shown, and written back, as it is.
    static QString typeShown(const QString& device);
    static QString typeForDevice(const QString& shown);

    QMap<QString, QVariantMap> m_rangeMap;
    QMap<QString, QVariantMap> m_valueMap;

public slots:
    void changeEnableStateSlot(bool checked);
    void changeTypeSlot(QString type);
};
