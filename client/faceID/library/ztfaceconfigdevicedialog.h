// Removes library faces from several devices at once: the apply-to-devices
// table with the page's own device checked; OK sends one removal with the
// same face records to each chosen online device and marks its row until the
// device answers. A waiting indicator covers the wait, for at most 60 s.
#pragma once

#include "widget_dialogbase.h"
#include "ztwaitbox.h"

#include <QJsonObject>
#include <QList>

class DeviceIteminfo;
class QCheckBox;
class QPushButton;
class QTableView;
class QTimer;
class ZTApplyToDeviceDelegate;
class ZTApplyToDeviceModel;

class ZTFaceConfigDeviceDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTFaceConfigDeviceDialog(QWidget* parent, DeviceIteminfo* device);
    ~ZTFaceConfigDeviceDialog() override;

    // The records to remove, set by the caller before the dialog runs.
    QList<QJsonObject> faces;

    void startWaitForDialg(QWidget* parent);
    bool isWaiting() const { return m_pWaitBox->isOpen(); }

    QTableView* m_pViewDev = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QCheckBox* m_pHeaderChk = nullptr;

signals:
    void headerViewStateChange(int state);

public slots:
    void stopWaitForDialg();
    void OnBtnOkClick();
    // said: the failure was said already (by the hub).
    void OnDeleteFaceFinish(int code, DeviceIteminfo* device, bool said = false);
    void tableItemChangedRsp(int state);
    void headerCheckBoxRsp();
    void OnFaceConfigFaceReq(QJsonObject reply, QObject* device);

private:
    void onDeviceStatus(quint64 id);
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();

    DeviceIteminfo* m_pDevice = nullptr;
    ZTApplyToDeviceModel* m_pModel = nullptr;
    ZTApplyToDeviceDelegate* m_pDelegate = nullptr;
    ZtWaitBox* m_pWaitBox = nullptr;
    int m_nFaces = 0; // faces in the removal sent
};
