// The group and channel tree: one item model over the tree nodes. An
// invisible root holds the top group (the group with id 1), under which hang
// the user's groups, the devices' own groups and their channels; beside it
// the device tree of the channel-add page. The groups and channels are read
// from TGroup and TGroupChannel after login, and the nodes the database
// worker made are replaced by nodes of the main thread before they are used.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>

class DeviceIteminfo;
class ztChannelData;
class ztGroupData;
class ztItemData;

class ztTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ztTreeModel(QObject* parent = nullptr);
    ~ztTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // --- nodes and indexes
    int objectTypeFromIndex(const QModelIndex& index) const;
    ztItemData* objectPointFromIndex(const QModelIndex& index) const;
    QModelIndex indexFromObject(ztItemData* node) const;
    QModelIndex getModelIndex(ztItemData* node);
    ztGroupData* getRoot() const { return m_root; }
    void updateItemIcon(ztItemData* node);
    void SetItemDisable(bool disable) { m_bItemDisable = disable; }
    bool isTreeNotBuilt() const { return m_bTreeNotBuilt; }

    // --- loading
    void InitData(QObject* receiver);
    void copyGroupData(QMap<quint64, ztGroupData*>& groups, bool copy);
    void copyChannelData();
    void initModel();
    void InitRootChild(ztGroupData* top);
    void insertGroupAndChsData(QMap<quint64, ztGroupData*>& groups, bool import);
    void insertChannelData(ztGroupData* group, bool import);
    void initDeviceModel();
    void clearImportData();
    // Puts node under parent at its insert position, announced to the views.
    void addChild(ztItemData* node, ztItemData* parent);
    // Gives a device group its device channels in one insertion.
    void addDeviceChild(const QList<ztChannelData*>& channels, ztGroupData* group);

    // --- queries
    QMap<quint64, ztChannelData*> getmChannel() const { return m_channels; }
    QMap<quint64, ztGroupData*>& groups() { return m_groups; }
    QMap<quint64, ztChannelData*>& channels() { return m_channels; }
    const QMap<quint64, ztGroupData*>& devGroups() const { return m_devGroups; }
    const QList<ztChannelData*>& devChannels() const { return m_devChannels; }
    ztChannelData* getChForID(quint64 id) const { return m_channels.value(id, nullptr); }
    ztGroupData* getGroupByGrpID(quint64 id) const { return m_groups.value(id, nullptr); }
    QList<ztChannelData*> getAllChannel(ztItemData* node);
    void getAllGroupID(quint64 parentId);
    bool hasSteramForCurGroup(ztItemData* node);
    void getChannelHasStream(ztItemData* node);

    // --- channel states of devices
    // Appends the device's channel nodes (ascending id; channel -1: all).
    void getChsForDev(quint64 deviceId, QList<ztChannelData*>& out, int channel) const;
    // The same over the device tree's nodes, in list order.
    void getChsForRealDev(quint64 deviceId, QList<ztChannelData*>& out, int channel) const;
    // perChannel: each channel's own state; otherwise the device's link
    // state for all. kind 0 also brings the live views in step.
    void updateChStates(DeviceIteminfo* device, int channel, bool perChannel, int kind);
    void updateChStatesForRealDev(DeviceIteminfo* device, int channel, bool perChannel);
    // The device group's offline state and face flag follow the device.
    void updateGrpIconStatusForDev(DeviceIteminfo* device);
    void openPreviewForChLogin(DeviceIteminfo* device);

    // --- devices added and deleted (zttreemodel_devices.cpp)
    // A stored device's own group (under its parent group) and its channels
    // enter the tree; nothing is written to the database.
    void insertDeviceNodes(ztGroupData* group, const QList<ztChannelData*>& channels);
    // Removes every channel of the device from the tree; ids receives them.
    void delChnByDevID(quint64 deviceId, QList<quint64>& ids);
    // Removes the channels left in the given groups; ids receives them.
    void delChnByGroupID(QList<quint64>& ids, const QList<quint64>& groupIds);
    // Removes a group node (and what is still below it) from the tree.
    void delGroup(quint64 id, bool store);
    // The group's name or state changed: its row is repainted.
    void modGroup(ztGroupData* group);
    // --- channels that follow a device
    // Puts a channel under its group (storing its row first with store);
    // false when the row could not be stored or the group is not in the tree.
    bool addChannel(ztChannelData* channel, bool store);
    // Deletes the row and, when the tree has it, the node (its windows stop).
    void delChannel(quint64 id);
    // Deletes the device's channels numbered count or higher; the numbers
    // of those that stay.
    QMap<quint64, bool> updateChannels(quint64 deviceId, int count);

    // Nodes someone else owns, entered in the maps without being shown.
    void addGroup(quint64 id, ztGroupData* group) { m_groups.insert(id, group); }
    void addChannel(quint64 id, ztChannelData* channel) { m_channels.insert(id, channel); }
    void removeGroup(quint64 id) { m_groups.remove(id); }
    void removeChannel(quint64 id) { m_channels.remove(id); }

    bool m_bItemDisable = false;
    bool m_bDropAbove = false;
    bool m_bHoverTop = false;
    QModelIndex m_dropIndex;
    QModelIndex m_hoverIndex;
    int m_rowButtonWidth = 20;
    int m_rowButtonHeight = 20;
    int m_rowButtonSpacing = 3;
    int m_rowButtonCount = 2;
    QMap<quint64, quint64> m_groupIds;
    QList<ztChannelData*> m_streamChannels;
    QMap<quint64, ztGroupData*> m_importGroups;
    QMap<quint64, ztChannelData*> m_importChannels;
    QMap<quint64, DeviceIteminfo*> m_importDevices;
    QMap<quint64, quint64> m_importIdMap;
    qint64 m_curAlarmStrategyId = -1;
    qint64 m_curRecordStrategyId = -1;
    bool m_bSmartSearch = false;

signals:
    void importDBEnd();
    void delDevByIDSig(quint64 deviceId);
    void UpdataConfig();
    void removeFaceList(DeviceIteminfo* device);

private:
    QModelIndex indexOfNode(ztItemData* node) const;
    // Takes the node out of its parent, announced to the views.
    void detachNode(ztItemData* node);

    bool m_bTreeNotBuilt = true;
    bool m_bBuilding = false;
    QMap<quint64, ztGroupData*> m_groups;
    QMap<quint64, ztChannelData*> m_channels;
    QMap<quint64, ztGroupData*> m_devGroups;
    QList<ztChannelData*> m_devChannels;
    ztGroupData* m_root = nullptr;
    // Nodes the loading made: those never placed in the tree go with the model.
    QList<QPointer<ztItemData>> m_loaded;
    QHash<quint64, QList<ztGroupData*>*> m_childGroups;
    // While a build runs: the channels of each group, in id order.
    QHash<quint64, QList<ztChannelData*>> m_channelsByGroup;
    bool m_byGroupReady = false;
};
