// The check tree of the channels of deleted devices: a head node "root", one
// node per group of those channels, the channels below. The registry keeps
// two for the life of the process (getDelLogTreeModel, kind 1, and
// getDelLocalTreeModel, kind 2). Nodes only grow: updatatree adds the
// channels of a device deleted while the program runs, announced as inserted
// rows.
#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPersistentModelIndex>

class ztChannelData;
class ztItemData;

class ztDelTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Kinds of tree.
    enum { LogSearch = 1, LocalPlayback = 2 };

    ztDelTreeModel(QList<ztChannelData*> list, QObject* parent);
    ~ztDelTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Adds list to the channels shown (the earlier ones stay) and their nodes.
    void updatatree(QList<ztChannelData*>& list);
    // Copies the local-record schedule marks onto the channels.
    void Init();
    void setItem(QList<ztChannelData*> list);
    void setTreedata(QList<ztItemData*> groups, QList<ztItemData*> channels);
    // The checked channels in check order; a node checked twice gives its
    // channel twice.
    QList<ztChannelData*> getchkList();
    void clearchkList();
    void settype(int kind);
    int type() const { return m_type; }
    const QList<ztChannelData*>& channels() const { return m_delChLs; }

signals:
    void localPbMonthSearchReq(ztChannelData* channel, bool checked);

private:
    ztItemData* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(ztItemData* node) const;
    // The first channel the node stands for (same id, group id and name).
    ztChannelData* channelOf(ztItemData* node) const;
    QList<ztChannelData*> channelsOf(ztItemData* node) const;
    void toggle(const QModelIndex& index, bool checked);

    QList<ztChannelData*> m_delChLs;
    QList<QPersistentModelIndex> m_chkList;
    ztItemData* m_rootItem = nullptr;
    ztItemData* m_headItem = nullptr;
    int m_type = 0;
    // While setTreedata runs from updatatree: announce the rows it adds.
    bool m_announce = false;
};
