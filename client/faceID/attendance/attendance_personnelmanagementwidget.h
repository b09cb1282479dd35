// The attendance personnel: the library persons of one face device, asked
// for in one face-id and one record request and kept in step with the local
// personnel store through the shared personnel model. Per person the table
// offers edit, corrections and delete; the checked persons can be exported.
#pragma once

#include "ztwaitbox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class QComboBox;
class QPushButton;
class QTableView;
class QTimer;
class ZtCheckBoxHeaderView;
class ZTPersonManagementModel;
class ZTPersonnelManagementDelegate;

class Attendance_PersonnelManagementWidget : public QWidget
{
    Q_OBJECT
public:
    explicit Attendance_PersonnelManagementWidget(QWidget* parent = nullptr);
    ~Attendance_PersonnelManagementWidget() override;

    void quickOpenSelectDev(DeviceIteminfo* device);
    void GetFaceInfos(const QJsonArray& faceIds);
    void GetFaceInfo(qint64 faceId);

    DeviceIteminfo* currentDevice() const;
    quint64 selectedDeviceId() const { return m_selDeviceId; }
    bool isWaiting() const { return m_pWaitBox->isOpen(); }
    QTimer* watchdog() const { return m_pWaitBox->watchdog(); }
    ZTPersonnelManagementDelegate* delegate() const { return m_pDelegate; }

    QComboBox* comDevList = nullptr;
    QPushButton* btnObtain = nullptr;
    QPushButton* btnExport = nullptr;
    QTableView* PersonTable = nullptr;

public slots:
    void RecvDevFaceInfo();
    void exportFaceInfo();
    void ModifyInfo(int row);
    void deleteInfo(int row);
    void FillCheckSetting(int row);
    void Personnel_rspSlot(QJsonObject reply);
    void ParsePersonnelObj_GetAddedFacesId(QJsonObject data);
    void ParsePersonnelObj_GetAddedFacesById(QJsonObject data);
    void ParsePersonnelObj_GetAddedFaceById(QJsonObject data);
    void ParsePersonnelObj_RemoveFace(QJsonObject data);
    void updataDevLogin();
    void startWaitForDialg(QWidget* parent);
    void stopWaitForDialg();
    void OnSwitchDevslot(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateWidget();
    void Init();
    void Createconnect();
    void listenTo(DeviceIteminfo* device);
    void sendFaceIds(DeviceIteminfo* device);
    bool sendToCurrent(const QString& path, const QJsonObject& body);
    void forgetDevice(quint64 id);

    ZTPersonManagementModel* m_pModel = nullptr;
    ZtCheckBoxHeaderView* m_pHeader = nullptr;
    ZTPersonnelManagementDelegate* m_pDelegate = nullptr;
    QPointer<DeviceIteminfo> m_pCurDev;
    ZtWaitBox* m_pWaitBox = nullptr;
    quint64 m_selDeviceId = 0;
    QJsonArray m_faceIds;
};
