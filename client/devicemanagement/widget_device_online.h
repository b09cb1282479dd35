// The LAN search tab: finds devices of the maker's protocol (each probed over
// HTTP on its web port) or ONVIF devices, lists them, searches an address
// range, changes a found device's network settings and picks found devices
// with an account for the device table to add.
#pragma once

#include "devinceinfo.h"

#include <QList>
#include <QPoint>
#include <QTime>
#include <QWidget>

#include <thread>

class Httparam;
class QLabel;
class QPushButton;
class QTimer;
class ZTEquipment;
class ZtCheckBoxHeaderView;
class ZTOnlineDevicesDelegate;
class ZTOnlineDevicesModel;
class ZTXPComboBox;
class ZtTableView;
class widget_device_modify_new;
typedef DevinceInfo DEV_INFO_S;

class Widget_Device_Online : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Device_Online(QWidget* parent = nullptr);
    ~Widget_Device_Online() override;

    QList<ZTEquipment*> getAddDeviceLs() const { return m_addList; }
    void updateDeviceLsStatus();
    QPoint getCenterPos() const;
    // False while a plain search runs: the page must not be closed then.
    bool canBeCloseOrNot() const;
    void startWaitForDialg();
    void stopWaitForDialg();

    const QList<DevinceInfo*>& records() const { return m_records; }
    void* searchHandle() const { return m_searchHandle; }
    // The network change request of a record, one JSON line.
    static QByteArray modifyRequest(const DevinceInfo& record);

    static quint32 s_nNullDeviceID;

signals:
    void AddOnlineDeviceRequest();
    void StartWaitForDialgRequest(int x, int y);
    void StopWaitForDialgRequest();
    // A network change has been answered (0 accepted).
    void modifyDone(int result);

public slots:
    void refresh();
    void GetP2PIDInfoRespone(int row);
    void AddDeviceRespone(int row);
    void EidtedDevInfoRespone(int row);
    void HttpRespSlot(QString url, int result, void* user);
    void ModifyOnlineDevRespone(DEV_INFO_S* record);
    void OnBtnAddDeviceClicked();
    void OnBtnFilterSearchClicked();
    void sortByColumnRes(int column);

protected:
    void customEvent(QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void SetTabviewSort();
    void SearchOnlineDev();
    void filterRefresh(const QString& start, const QString& end);
    void clearDevInfoList();
    bool createDevInfoList(DevinceInfo* record);
    void searchComplete();
    void onSilence();
    void onAnimation();
    void stopSearch();
    void onModifyFinished(int result);

    QLabel* m_pLabProtocol = nullptr;
    ZTXPComboBox* m_pComDevType = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QPushButton* m_pBtnFlilterSearch = nullptr;
    QLabel* m_pTotalLab = nullptr;
    QLabel* m_pTotalNumLab = nullptr;
    QLabel* m_pSelectLab = nullptr;
    QLabel* m_pSelectNumLab = nullptr;
    ZtTableView* m_pTableView = nullptr;
    ZtCheckBoxHeaderView* m_pHeader = nullptr;
    ZTOnlineDevicesModel* m_pModel = nullptr;
    ZTOnlineDevicesDelegate* m_pDelegate = nullptr;
    QLabel* m_pSearchingLabel = nullptr;
    QPushButton* m_pBtnAddDevice = nullptr;
    QPushButton* m_pBtnCancel = nullptr;

    QList<DevinceInfo*> m_records;
    QList<ZTEquipment*> m_addList;
    quint32 m_nProbes = 0;
    bool m_bEnd = false;
    QTime m_lastAnswer;
    void* m_searchHandle = nullptr;
    Httparam* m_pHttp = nullptr;
    QTimer* m_pSilence = nullptr;
    QTimer* m_pAnimation = nullptr;
    QTimer* m_pFlush = nullptr;
    quint32 m_nAnimation = 0;
    int m_nOemIndex = 0;
    // A network change runs here: the SDK blocks for seconds.
    std::thread m_modifyThread;
    widget_device_modify_new* m_pModifySender = nullptr;
};
