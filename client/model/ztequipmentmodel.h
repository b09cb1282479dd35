// The device list: one table model of all configured devices. It owns the
// device objects, finds them by id, name and group, sorts and checks them,
// logs them all in after start-up (five every 500 ms above 30 devices) and,
// while the device management page is open, checks that the ONVIF devices
// are still reachable.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QStringList>

class DeviceIteminfo;
class QTcpSocket;
class QTimer;
struct DevinceInfo;

class ZTEquipmentModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZTEquipmentModel(QObject* parent = nullptr);
    ~ZTEquipmentModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // --- loading
    // Queues the read of TDevice into m_listParam; event 1030 kind 3 goes
    // to the receiver.
    void InitData(QObject* receiver);
    // Replaces the loader's device objects by objects of this thread and
    // rebuilds the id and name maps.
    void InitListParam();
    void InitModel();
    void SetDeviceInfo(int start);
    void analyseDataChange();

    // --- look-ups
    DeviceIteminfo* getDeviceByRow(int row) const { return m_listParam.at(row); }
    DeviceIteminfo* getDevItemByID(quint64 id) const { return m_devices.value(id, nullptr); }
    DeviceIteminfo* getDevItemByGrpID(quint64 groupId) const;
    QList<DeviceIteminfo*> getSupportFaceOPDev() const;
    // Devices whose logs may be searched (their capabilities say so).
    QList<DeviceIteminfo*> getSupportRemoteLogOPDev() const;
    // Every device by id, in id order.
    const QMap<quint64, DeviceIteminfo*>& devices() const { return m_devices; }
    const QMap<QString, qint64>& names() const { return m_names; }
    int getCurrentSortColumn() const { return m_sortColumn; }
    Qt::SortOrder getCurrentSortOrder() const { return m_sortOrder; }
    void setSortEnabled(bool on) { m_sortEnabled = on; }

    // Takes a device into the list (it becomes the list's); the staggered
    // login of a running round picks it up. removeDevice gives it back.
    void addDevice(DeviceIteminfo* device);
    void removeDevice(quint64 id);

    void sendDevConnectStatus(quint64 id) { emit devConnectStatusChange(id); }

    // --- adding, modifying and deleting (ztequipmentmodel_edit.cpp)
    // A device already stored with its id: registered, logged in first when asked.
    void addDeviceInfo(DeviceIteminfo* dev, bool login);
    // Applies an edited copy of the device at row; 0, or -1 when the row
    // could not be written (the list keeps the configured device then).
    int ModifyDeviceInfo(int row, DeviceIteminfo* dev);
    int modifyDeviceSubFun(DeviceIteminfo* dev);
    // Deletes one device (dev, or the one at row when null), or keeps it as
    // the pending device while the request worker runs a request of it.
    void deleteDeviceInfo(int row, QObject* receiver, DeviceIteminfo* dev);
    // Deletes the checked devices that are not busy; the busy ones wait.
    void deletepartInfo(QObject* receiver);
    bool isNoExistExecuTaskDev() const { return m_ExecuTaskDev.isEmpty(); }
    DeviceIteminfo* pendingDevice() const { return m_pPendingDev; }
    const QList<quint64>& waitingDevices() const { return m_ExecuTaskDev; }
    bool isDevBusy(const DeviceIteminfo* dev) const;
    bool hasDevPlaying();
    const QList<DeviceIteminfo*>& playingDevices() const { return m_playingDevs; }
    bool hasDevOpenFaceIDOP() const;
    bool checkDevice(const qint64& id, const QString& name) const;
    bool checkDevice(const qint64& id, const QString& address, int port, QString& name) const;
    bool checkP2PID(const qint64& id, const QString& p2pId, QString& name) const;
    bool getDeviceAddStatus(const QString& p2pId, const QString& address, int port1, int port2) const;
    QString getNewDevName(const QString& name, const QString& base);
    void InitVerifyStringList() { m_verifyNames.clear(); }
    QString VerifyDeviceNameEx(QString name);
    QString VerifyDeviceName(const QString&) { return QString(); }
    // The stored configuration of one device object written into another.
    static void copyConfig(const DeviceIteminfo* from, DeviceIteminfo* to);

    // --- logins
    void LoginAllDevice();
    void LogoutAllDevice();
    void resetP2PNet();
    // Devices an import brought: above 30 they join the staggered login.
    void loginImported(const QList<DeviceIteminfo*>& devices);

    // --- the ONVIF online check
    void OpenOnvifSearchTime();
    void searchOnlineDev();
    // A found device is cleaned; false when it repeats one already found.
    bool createDevInfolist(DevinceInfo* record);
    void finishOnvifSearchDev();
    void stopOnvifSearch();
    void startOnvifSearch();
    bool isOnlineCheckArmed() const { return m_bArmed; }
    bool isOnlineSearchRunning() const { return !m_bSearchFinished; }
    bool isOnlineTimerRunning() const;
    bool isLoginRunning() const;

    // Names the search gives devices without one (text 606 with this number).
    static int s_nNullDeviceID;
    // Above this many devices the logins are staggered.
    static constexpr int kLoginAtOnce = 30;
    static constexpr int kLoginsPerStep = 5;
    static constexpr int kLoginStepMs = 500;

signals:
    void checkStateToHeaderView(int state);
    void delDevForVMSOpReq(quint64 id);
    void devConnectStatusChange(quint64 id);
    void sendTimeout();
    void CompleteQueryDevInfo();
    // A login of the list (at once or staggered) is about to call a device's
    // login (for measuring).
    void loginCalled(qint64 id);

public slots:
    void onCheckStateChange(int state);
    void UpdateNumAndDevTypeRes(DeviceIteminfo* device, bool save);
    void loginDevice();
    void OnlineOnvifDev();

protected:
    void customEvent(QEvent* event) override;

private:
    void emitHeaderState();
    void adopt(DeviceIteminfo* device);
    void watchRequestWorker();
    // Takes a deleted device out of the list, the maps, the tree and the alarms.
    // Every step of deleting a device but the database job, in their order;
    // a single deletion also drops its collected groups.
    void forgetDevice(DeviceIteminfo* dev, bool single);
    // The channels left in the collected groups, or (true) the groups themselves.
    void dropCollectedGroups(bool groups);

    bool m_sortEnabled = true;
    int m_sortColumn = 2;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_headers;
    QList<DeviceIteminfo*> m_shown;

public:
    QList<DeviceIteminfo*> m_listParam; // owns the devices, in the sort order

private:
    QMap<quint64, DeviceIteminfo*> m_devices;
    QMap<QString, qint64> m_names;

    // Staggered login: the ids of the run, taken when it starts.
    QTimer* m_loginTimer = nullptr;
    QList<quint64> m_loginIds;
    int m_DevCount = 0;

    // Deletions waiting for the request worker.
    DeviceIteminfo* m_pPendingDev = nullptr;
    QList<quint64> m_ExecuTaskDev;
    QList<quint64> m_deldev;
    QList<quint64> m_delGroupIds;
    QList<quint64> m_delChannelIds;
    QList<DeviceIteminfo*> m_playingDevs;
    // Deleted devices, kept until the list goes.
    QList<DeviceIteminfo*> m_deletedDevices;
    int m_nNameCounter = 0;
    QStringList m_verifyNames;
    bool m_bWatchingWorker = false;

    // Online check.
    QTimer* m_onlineTimer = nullptr;
    bool m_bArmed = false;
    bool m_bSearchFinished = true;
    void* m_searchHandle = nullptr;
    QList<DevinceInfo*> m_found;
    QStringList m_oemTypes;
    int m_oemIndex = 0;
    QMap<DeviceIteminfo*, QTcpSocket*> m_probes;
    QTcpSocket* m_lastProbe = nullptr;
    bool m_bProbesPending = false;
};
