// The group and channel tree: one item model over the tree nodes. An
// invisible root holds the top group (the group with id 1), under which hang
// the user's groups, the devices' own groups and their channels; beside it
// the device tree of the channel-add page. The groups and channels are read
// from TGroup and TGroupChannel after login, and the nodes the database
// worker made are replaced by nodes of the main thread before they are used.
#pragma once

#include <functional>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>

class DeviceIteminfo;
class ztChannelData;
class ztGroupData;
class ztItemData;
class ztDataBase;
class ZTLocalRecordPlan;
class ZTChannelAlarmStrategy;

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
    // The features' check states, each under its own role (zttreemodel_checks.cpp).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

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

    // --- import of a device list (zttreemodel_import.cpp): the device
    // management page fills the three import maps (keyed by the file's ids)
    // and calls importDev; the "base" worker stores them with new ids, and
    // impModelData builds what was stored into the tree and the device list.
    void importDev();
    // From importDev until its objects are in the tree and the device list.
    bool importRunning() const { return m_bImportRunning; }
    void importRecursiveGroup(quint64 fileParent, quint64 newParent, ztDataBase* db);
    void importRecursiveDevice(ztDataBase* db);
    void importGroupChannel(ztDataBase* db);
    // What the last import left out (its objects' names), for its pop-up.
    QStringList importLeftOut() const { return m_importLeftOut; }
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

    // --- edits (zttreemodel_edits.cpp)
    void addChild(const QModelIndex& parent, ztItemData* node);
    // A null parent: the invisible root.
    void addDeviceChild(ztItemData* node, ztItemData* parent);
    // Takes the node out of its parent's rows, deleting it with remove.
    void delChild(ztItemData* node, bool remove);
    // The same; a node to detach that its parent does not list shows 753.
    void delgroupdevice(ztItemData* node, bool remove);
    void delDevGroup(ztItemData*) {}
    // Stores the group (with store), enters it under its parent, logs it.
    bool addGroup(ztGroupData* group, bool store);
    // Stored channels reported by their page: each under its group.
    void addChannel(const QList<ztChannelData*>& channels);
    bool modChannel(ztChannelData* channel);
    void delChannels(const QList<quint64>& ids, QObject* receiver);
    // The device's channels leave every selection list (states stay).
    void updateChkchs(quint64 deviceId);
    void sendDelChForEmapSig(int kind, int value);
    // The channel-add page's device tree forgets the device.
    void Synctogroup(quint64 deviceId);

    // --- selections of the features' check states (zttreemodel_checks.cpp)
    void AllChannelCheck();
    QList<ztChannelData*> getPlaybackCheckLs() const { return m_playbackChecks; }
    QList<ztChannelData*> getLocalPlaybackCheckLs() const { return m_localPlaybackChecks; }
    QList<ztChannelData*> faceSearchCheckLs() const { return m_faceSearchChecks; }
    QList<ztChannelData*> hvSearchCheckLs() const { return m_hvSearchChecks; }
    QList<ztChannelData*> logSearchCheckLs() const { return m_logSearchChecks; }
    QList<ztChannelData*> attendanceCheckLs() const { return m_attendanceChecks; }
    QList<ztChannelData*> repeatVisitorCheckLs() const { return m_repeatVisitorChecks; }
    QList<ztChannelData*> faceStatisticsCheckLs() const { return m_faceStatisticsChecks; }
    void getPicChNoList(QList<ztChannelData*>& out) const;
    void getTagChNoList(QList<qint64>& out) const;
    DeviceIteminfo* getSelPicDev() const;
    DeviceIteminfo* getSelTagDev() const;
    void resetPlaybackCheckLs();
    void resetLocalPlaybackCheckLs();
    void setLocalPlaybackCheckLs(ztChannelData* channel);
    void resetImagePlaybackCheckLs();
    void resetTagPlaybackCheckLs();
    void clearChkForLogSearch();
    void clearChkForRepeatVisitors();
    void clearChkForFaceStatistics();
    void clearChkForAttendance();
    void updataAttendanceState(ztItemData* node);
    void removeRepeatvisitorsChForDev(quint64 deviceId);
    void ClearTreeForFaceOrVehicle(bool face);
    void updateTreeForface(ztItemData* node, bool face);
    void DelFaceIDAndHVCheckLs(ztChannelData* channel);
    void updateHeatMapTree(ztChannelData* channel);
    void updateCrossTree(ztChannelData* channel);
    void ClearInitTree();
    // A playback window stopped the device's channel (-1: all of them).
    void removePbCkChannel(quint64 deviceId, int channel);

    // --- local-record plans (zttreemodel_strategies.cpp)
    // The schedule rows read at start-up: each channel's plan, its tick (when
    // the current user may schedule it) and its switch; the local recording
    // tables reload afterwards.
    void initTreeForRecordStategyIDs(QList<ZTLocalRecordPlan*> plans);
    // Then the alarm-and-manual rows: a channel without a schedule plan gets
    // the mark 1000, and its tick.
    void addAlarmManualTreeForRecordStategy(QList<ZTLocalRecordPlan*> plans);
    // Shows one plan: only its channels checked (local record).
    void updateTreeForLocalRecordStategyID(qint64 strategyId);
    // The operator's ticks for the current plan: the channels whose plan
    // changed, and those to store under it.
    void SaveCurRecordStategy(QList<quint64>& changed, QMap<quint64, ztChannelData*>& save);
    void delTreeForLocalRecordStategyID(qint64 strategyId);
    // The current user changed: recomputes the ticks and the recordings.
    void AddOrDelChnForPermission();
    void initTreeForAlarmCOnfigStategyIDs(QList<ZTChannelAlarmStrategy*> rows);
    void delTreeForAlarmStategyID(qint64 strategyId);
    // The face picture selection's device groups and their entries.
    void initFaceDevModel();
    void delFaceDevModel();
    void updateChannelInMap(const QList<quint64>& ids);
    void updateChannelhotSpot(ztChannelData* channel);
    QList<ztGroupData*> getAllGroup() const;
    QList<ztChannelData*> getChannelbyDevID(quint64 deviceId) const;
    void getChnsByGroupID(QList<ztChannelData*>& out, quint64 groupId) const;
    const QMap<quint64, ztGroupData*>& faceDevGroups() const { return m_faceDevGroups; }
    // The "Snapped faces" and face-group entries under those devices.
    const QList<ztChannelData*>& faceEntries() const { return m_faceEntries; }

    // --- devices added and deleted (zttreemodel_devices.cpp)
    // A stored device's own group (under its parent group) and its channels
    // enter the tree; nothing is written to the database.
    void insertDeviceNodes(ztGroupData* group, const QList<ztChannelData*>& channels);
    // Removes every channel of the device from the tree; ids receives them.
    // Each one is first copied into deletedChannels(), its local recording
    // stopped and the deleted-channel hooks called with it.
    void delChnByDevID(quint64 deviceId, QList<quint64>& ids);
    // Copies of the channels of the last deleted device (id, name, device,
    // number, stream, shape, group name and id). They go to the trees of
    // deleted channels (Model_ServiceLocator::setDelChannel), which keep
    // them; the tree owns them only while those trees are not built.
    const QList<ztChannelData*>& deletedChannels() const { return m_deletedChannels; }
    // Called for each channel of a deleted device before its node goes (the
    // channel table and other lists of channels that live above this layer).
    using DeletedChannelHook = std::function<void(ztChannelData*)>;
    int addDeletedChannelHook(DeletedChannelHook hook);
    void removeDeletedChannelHook(int id);
    // Removes the channels left in the given groups; ids receives them.
    void delChnByGroupID(QList<quint64>& ids, const QList<quint64>& groupIds);
    // Removes a group node (and what is still below it) from the tree; the
    // one-argument form deletes its row first.
    void delGroup(quint64 id);
    void delGroup(quint64 id, bool store);
    // Stores the group's name and parent (logged); its row is repainted.
    bool modGroup(ztGroupData* group);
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
    QList<ztChannelData*> m_deletedChannels;
    QList<ztChannelData*> m_ownedDeletedChannels; // not taken by the deleted-channel trees
    QMap<int, DeletedChannelHook> m_deletedChannelHooks;
    int m_nextHook = 1;
    bool m_bSmartSearch = false;

public slots:
    void impModelData();
    void updatatoGroup(ztGroupData* group);
    // Drops of the device group page and of the channel-add page.
    void dragInModRes(const QModelIndex& source, const QModelIndex& target);
    void dragItemRes(const QModelIndex& source, const QModelIndex& target);

signals:
    // The e-map drops the map objects of deleted channels (kind 0: the
    // channel value; 1 and 2: lists the e-map reads itself).
    void deleteItemForhotSpotDeleted(int kind, quint64 value);
    void SendCkBoxChangeToPB(ztChannelData* channel);
    void localPbMonthSearchReq(ztChannelData* channel, bool checked);
    void UpdataImagePlayView();
    void UpdataTagPlayView();
    void createFaceDevBtnReq(bool face);
    void createHVObjDevBtnReq(bool face);
    void UpdataAttendance(DeviceIteminfo* device);
    void UpdataRepeatVisitors(DeviceIteminfo* device);
    void UpdataFaceStatistics(DeviceIteminfo* device);
    void updataHeatMap(ztChannelData* channel, bool checked);
    void updataCross(ztChannelData* channel, bool checked);
    void importDBEnd();
    void impUpdateModel(ztGroupData* group);
    void delDevByIDSig(quint64 deviceId);
    void UpdataConfig();
    void removeFaceList(DeviceIteminfo* device);

protected:
    void customEvent(QEvent* event) override;

private:
    // The import's bookkeeping, by the file's ids (the worker writes it, the
    // main thread reads it after importDBEnd).
    QMap<quint64, quint64> m_importFileParents; // group -> its parent in the file
    QMap<quint64, quint64> m_importDeviceIds;   // device -> its new id
    QSet<quint64> m_importStoredGroups, m_importStoredChannels;
    QStringList m_importLeftOut;
    bool m_bImportRunning = false;
    QModelIndex indexOfNode(ztItemData* node) const;
    void refreshRow(ztItemData* node);
    QList<QList<ztChannelData*>*> selectionLists();
    void dropFromSelections(ztChannelData* channel);
    // Step three of a channel deletion: log, stop its windows, leave every
    // list and the tree.
    void removeChannelNode(quint64 id);
    void moveNode(ztItemData* source, ztItemData* target, int row);
    bool storeMove(ztItemData* source, ztItemData* target, quint64 newId);
    bool setPlaybackCheck(ztItemData* node, int value, bool announce);
    bool setLocalPlaybackCheck(ztItemData* node, int value);
    bool setOneDevicePlaybackCheck(ztItemData* node, int value, int role);
    bool setSearchDeviceCheck(ztItemData* node, int value, int role);
    QList<ztChannelData*>& searchList(int role);
    static int& searchState(ztItemData* node, int role);
    void spreadSearchToDeviceChannels(ztItemData* node, int role);
    void spreadSearchWholeTree(ztItemData* node, int role);
    void recomputeSearchGroup(ztItemData* group, int role);
    static int& treeState(ztItemData* node, int role);
    bool setTreeCheck(ztItemData* node, int value, int role);
    void spreadTreeState(ztItemData* node, int role, bool withStrategy);
    void recomputeTreeAncestors(ztItemData* group, int role);
    static quint16& oneDeviceState(ztItemData* node, int role);
    QList<ztChannelData*>& oneDeviceList(int role);
    bool setOneDeviceCheck(ztItemData* node, int value, int role);
    void recomputeOneDeviceAncestors(ztItemData* group, int role);

    QMap<quint64, ztGroupData*> m_faceDevGroups;
    QList<ztChannelData*> m_faceEntries;
    QList<ztChannelData*> m_playbackChecks;
    QList<ztChannelData*> m_localPlaybackChecks;
    QList<ztChannelData*> m_faceSearchChecks;
    QList<ztChannelData*> m_hvSearchChecks;
    QList<ztChannelData*> m_logSearchChecks;
    QList<ztChannelData*> m_attendanceChecks;
    QList<ztChannelData*> m_repeatVisitorChecks;
    QList<ztChannelData*> m_faceStatisticsChecks;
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
