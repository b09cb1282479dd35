// The face groups of one device for the alarm linkage page: for one channel,
// each group's name and whether its face alarms are pushed for that channel
// (a bit of the group's "ChnFlags" in the device's push subscription).
#pragma once

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "ztchanneldata.h"

class ztFaceAlarmConfigmodel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The channel's bit of a group, 0 or 1.
    static constexpr int ChannelBitRole = Qt::UserRole + 13;

    explicit ztFaceAlarmConfigmodel(QObject* parent = nullptr);

    // settings: the subscription's "FaceAlarm" object; a null channel keeps the one held.
    void initData(const QJsonObject& settings, ztChannelData* channel);
    // {"Group": [every row's object]}.
    QJsonObject getObject() const;
    ztChannelData* channel() const { return m_pChannel; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void setHorizontalHeaderList();
    bool validRow(const QModelIndex& index) const;

    QStringList m_headers;
    QPointer<ztChannelData> m_pChannel;
    QList<QJsonObject> m_rows;
};
