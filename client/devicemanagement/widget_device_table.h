// The device table tab: every configured device as a row of the device
// list, with the add, delete and per-row buttons. Added devices are stored
// with their own group and channels in one database job and only then enter
// the tree and the list and log in (above 30 at once, staggered).
#pragma once

#include "devicelistfile.h"
#include "ztequipmenttable.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QWidget>

class DeviceIteminfo;
class QPushButton;
class QTableView;
class ZTEquipment;
class ZTEquipmentDelegate;
class ZtCheckBoxHeaderView;
class ZTEquipmentModel;

class widget_device_table : public QWidget
{
    Q_OBJECT
public:
    explicit widget_device_table(QWidget* parent = nullptr);
    ~widget_device_table() override;

    void addDeviceItem(DeviceIteminfo* device);
    void addOnlineDevice(QList<ZTEquipment*> found, QPoint point);
    QPoint getCenterPos() const;
    void closeRemoteWin();
    class ztWebPage* remoteWindow() const { return m_pWebPage; }
    class ztRemoteParameterSetting* onvifWindow() const { return m_pOnvifParam; }

    QTableView* tableView() const { return m_pTableView; }
    ZTEquipmentDelegate* delegate() const { return m_pDelegate; }
    ZtCheckBoxHeaderView* header() const { return m_pHeader; }
    // True from the start of a store until its alarm step has answered.
    bool isStoring() const { return m_bStoring; }

    static quint32 s_devSeq;

signals:
    void StartWaitForDialgRequest(int x, int y);
    void StopWaitForDialgRequest();
    void UpdataChannelTable(const QModelIndex& index);

public slots:
    void addDevice();
    void deleteSelectedInfo();
    void ModifyInfo(int row);
    void deleteInfo(int row);
    void RemoteSetting(int row);
    void getP2PID(int row);
    void upgradeDevSlot(int row);
    void SetPasswordRes(int row);
    void sortByColumnRes(int column);
    void exportDevice();
    void importDevice();

public:
    // The two halves of the buttons after their file dialogs: false when the
    // file was not written or not taken (a message said why).
    bool exportTo(const QString& chosen);
    bool importFile(const QString& path);
    // Plans the checked file against the configuration and hands the plan
    // to the tree, which stores it and adds the devices.
    void analysis_xmlimportdev(const DeviceListFile& file);
    void exportGroup(QMap<quint64, class ztGroupData*>& groups, QMap<quint64, class ztChannelData*>& channels) const;

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    // Stores the pending additions, or keeps the devices waiting while a store runs.
    void storePending();
    void onStored();
    void onAlarmStepDone();
    void retryDeferredDeletion();
    int confirm(const QString& text);

    QPushButton* m_pbtnExportDevice = nullptr;
    QPushButton* m_pbtnImportDevice = nullptr;
    QPushButton* m_pbtnAddDevice = nullptr;
    QPushButton* m_pdeleteDevice = nullptr;
    QTableView* m_pTableView = nullptr;
    ZTEquipmentModel* m_pModel = nullptr;
    ZtCheckBoxHeaderView* m_pHeader = nullptr;
    ZTEquipmentDelegate* m_pDelegate = nullptr;
    class ztWebPage* m_pWebPage = nullptr; // the remote settings window, one at a time
    class ztRemoteParameterSetting* m_pOnvifParam = nullptr; // its ONVIF form

    QMap<quint32, ztDeviceInfos> m_pending;
    bool m_bStoring = false;
    int m_nStoring = 0;
    QList<DeviceIteminfo*> m_stored;
    // Devices of a further add, prepared once the running store has ended.
    QList<DeviceIteminfo*> m_waiting;
    bool m_bWaitingBusy = false;
    bool m_bImportReading = false; // a file to import is being read on its thread
};
