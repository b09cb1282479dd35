// The channel table of the scene configuration: one row per counting channel,
// keyed "CH<row + 1>" whatever order the maps sort in; its switch, capacity
// and group, and the channel's alarm linkage.
#pragma once

#include "ztscenetablemodel.h"

class ztSceneChannelModel : public ztSceneTableModel
{
    Q_OBJECT
public:
    ztSceneChannelModel();

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString rowKey(int row) { return QStringLiteral("CH%1").arg(row + 1); }

public slots:
    void changeEnableStateSlot(bool checked);
    void setGroupChannel(QString groupId, QString channelText, int checkState);

protected:
    QVariant field(const QString& key, const QVariantMap& value, int column, int role) const override;
    bool writeField(QVariantMap& record, int column, int role, const QVariant& value) override;
};
