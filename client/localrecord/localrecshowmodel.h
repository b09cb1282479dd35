// The record status table: the scheduled channels with their stream type and
// strategy, read-only, shown by the schedule pages.
#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>

#include "ztchanneldata.h"

class LocalRecShowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The constructor is private, so this is the way to the one shared model.
    static LocalRecShowModel* getRecShowModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Initdata();
    void removeitem(ztChannelData* channel);
    // Looks up the id and not the pointer: another object with the same id counts as contained,
    // and null gives false.
    bool contains(ztChannelData* channel) const { return channel && m_channels.contains(channel->m_id); }

public slots:
    void InsertRecChnInfo(ztChannelData* channel);

private:
    LocalRecShowModel();
    // Starts no reset of its own; the caller must be between beginResetModel and endResetModel.
    void insertChannel(ztChannelData* channel);

    QStringList m_headers;
    // Sorted by id, which fixes the row order. The channels are not owned here.
    QMap<quint64, ztChannelData*> m_channels;
};
