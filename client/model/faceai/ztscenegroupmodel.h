// The group table of the scene configuration: one row per channel group,
// keyed "Group<row + 1>". Membership lives in the channel records; this model
// keeps each group's switch, capacity, daily window, counted type and alarm
// linkage.
#pragma once

#include "ztscenetablemodel.h"

class ztSceneGroupModel : public ztSceneTableModel
{
    Q_OBJECT
public:
    ztSceneGroupModel();

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString rowKey(int row) { return QStringLiteral("Group%1").arg(row + 1); }
    // The counted type between the device's word and its shown text; a word
    // without a text of its own is shown, and written back, as it is.
    static QString typeShown(const QString& device);
    static QString typeForDevice(const QString& shown);

public slots:
    void changeEnableStateSlot(bool checked);
    void changeTypeSlot(QString type);

protected:
    QVariant field(const QString& key, const QVariantMap& value, int column, int role) const override;
    bool writeField(QVariantMap& record, int column, int role, const QVariant& value) override;
};
