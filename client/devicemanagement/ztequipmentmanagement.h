// The device management page: the device table, the LAN search and the
// groups as tabs, and the one busy indicator they ask for while they wait.
#pragma once

#include <QWidget>

class QTabWidget;
class WaitingDialog;
class Widget_Device_Online;
class widget_device_group;
class widget_device_table;

class ZTEquipmentmanagement : public QWidget
{
    Q_OBJECT
public:
    explicit ZTEquipmentmanagement(QWidget* parent);
    ~ZTEquipmentmanagement() override;

    // Called when the page's tab closes.
    void closeRemoteWindow();
    Widget_Device_Online* onlineDevice() const { return m_pOnline; }
    widget_device_table* deviceTable() const { return m_pTable; }
    widget_device_group* deviceGroup() const { return m_pGroup; }
    QTabWidget* tabWidget() const { return m_pTabWidget; }
    WaitingDialog* busyIndicator() const { return m_pWaiting; }

public slots:
    void TabWidgetCurIndexChanged(int) {}
    void AddOnlineDeviceRespone();
    void startWaitForDialg(int x, int y);
    void stopWaitForDialg();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    QTabWidget* m_pTabWidget = nullptr;
    widget_device_table* m_pTable = nullptr;
    Widget_Device_Online* m_pOnline = nullptr;
    widget_device_group* m_pGroup = nullptr;
    WaitingDialog* m_pWaiting = nullptr;
};
