// The one table of the channels below a group (the group tab's right side):
// rows are borrowed channel nodes of the shared tree, their check state kept
// in the node. The tree tells it when channel nodes go.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>

class DeviceIteminfo;
class TableViewSortProxy;
class ztChannelData;
class ztItemData;
class ztTreeModel;

class ztDevTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static ztDevTableModel* getDevTableModel();
    ~ztDevTableModel() override;

    // A new sort proxy over the model (the last one made maps the view's indexes).
    QAbstractItemModel* getTableModel();
    static ztDevTableModel* getProxySourceModel(const QAbstractItemModel* proxyModel);
    QModelIndex mapToSourceIndex(const QModelIndex& viewIndex) const;
    QModelIndex mapFromSourceIndex(const QModelIndex& modelIndex) const;
    static QModelIndex getSourceIndex(const QModelIndex& viewIndex);
    ztItemData* objectPointFromIndex(const QModelIndex& viewIndex) const;

    virtual bool checkDelItem(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes the view's (proxy's) index; only the check state role.
    bool setData(const QModelIndex& viewIndex, const QVariant& value, int role = Qt::EditRole) override;

    void analyseDataChange();
    void checkStateChange(Qt::CheckState state);
    QList<ztItemData*> getCheckedItems() const { return m_checkedItems; }
    void clearCheckedItems() { m_checkedItems.clear(); }
    void removeCheckedItem(ztItemData* channel) { m_checkedItems.removeOne(channel); }
    void insertChild(ztChannelData* channel);
    void updataChannelInfo(const QList<ztChannelData*>& channels);
    void deleteChannelInfo(int row);
    void deleteChannelsInfo(QObject* receiver);
    void delChnbydev(ztChannelData* channel);
    ztChannelData* getChnByRow(int row) const { return m_channels.at(row); }
    bool hasChInUse();
    bool hasChNeedSynchronous();

    const QList<quint64>& deletedChannelIds() const { return m_deletedChannelIds; }
    const QList<ztChannelData*>& inUseChannels() const { return m_inUseChannels; }
    const QList<ztChannelData*>& syncChannels() const { return m_syncChannels; }
    const QList<DeviceIteminfo*>& syncDevices() const { return m_syncDevices; }

signals:
    void dataChangeToheader(Qt::CheckState state);

private:
    ztDevTableModel();
    // Hooks into the current shared tree (a new one after a reload).
    void followTree();

    TableViewSortProxy* m_proxy = nullptr;
    QList<ztItemData*> m_checkedItems;
    QStringList m_headers;
    QList<ztChannelData*> m_channels;
    QList<quint64> m_deletedChannelIds;
    QList<ztChannelData*> m_inUseChannels;
    QList<ztChannelData*> m_syncChannels;
    QList<DeviceIteminfo*> m_syncDevices;
    QPointer<ztTreeModel> m_tree;
    int m_treeHook = 0;
};
