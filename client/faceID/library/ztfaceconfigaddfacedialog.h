// Adds one face to the face library of one or more devices, or changes one
// that is there: the picture (a file or a device snapshot), the person's
// particulars, the face group by name and the devices it goes to. Save
// creates a missing group first on each device and sends the face after
// that device's group reply; the dialog's own device gets a change, the
// others an add. A waiting indicator covers the wait, for at most 60 s.
#pragma once

#include "widget_dialogbase.h"
#include "ztreplyresult.h"
#include "ztwaitbox.h"

#include <QJsonObject>
#include <QList>
#include <QMap>

struct ZtFaceRequest;
struct ApplyToDevice;
class DeviceIteminfo;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class ZTApplyToDeviceDelegate;
class ZTApplyToDeviceModel;
class ZTFacePicWidget;
class ZTXPComboBox;
class ztPicSelwidget;

class ZTFaceConfigAddFaceDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTFaceConfigAddFaceDialog(QWidget* parent, DeviceIteminfo* device);
    ~ZTFaceConfigAddFaceDialog() override;

    void initDataByObj(QJsonObject face);
    void setTablehide();
    QJsonObject getFaceObject() const { return m_faceObj; }
    static QString GetGroupName(DeviceIteminfo* device, qint64 groupId);

    bool selPicByLocal(QList<QJsonObject>& out);
    bool selPicByDevCapture(QList<QJsonObject>& out);

    void getSelDevice(QList<ApplyToDevice*>& rows);
    void getSelDeviceInfoByTable(QList<DeviceIteminfo*>& devices);
    qint64 IsHaveGroup(QMap<qint64, QJsonObject>& groups);
    void AddGroupReq(DeviceIteminfo* device);
    void AddFaceInfoReq(DeviceIteminfo* device, qint64 groupId);
    void startWaitForDialg(QWidget* parent);
    bool isWaiting() const { return m_pWaitBox->isOpen(); }

    int m_nMode = -1;
    bool m_bTableHide = false;
    // The device's answer to the edit of a hidden-table dialog, for its
    // caller to say a refusal by what the device answered.
    ReplyResult m_editReply;
    // Its failure was said already (by the hub, or the group's creation).
    bool m_editFailureSaid = false;
    QJsonObject m_editFace;
    QJsonObject m_newFace;
    QJsonObject m_faceObj;
    QList<QJsonObject> m_extraFaces;

    // The form (object names as the dialog's).
    ZTXPComboBox* m_pComboxGroup = nullptr;
    QLineEdit* m_pLineNameEditPage = nullptr;
    ZTXPComboBox* m_pComboSexEditPage = nullptr;
    QLineEdit* m_pLineAgeEditPage = nullptr;
    QLineEdit* m_pLineCountryEditPage = nullptr;
    QLineEdit* m_pLineNationalityEditPage = nullptr;
    QLineEdit* m_pLineNativePlaceEditPage = nullptr;
    QLineEdit* m_pLineIdCodeEditPage = nullptr;
    QLineEdit* m_pLineOccupationEditPage = nullptr;
    QLineEdit* m_pLinePhoneNumEditPage = nullptr;
    QLineEdit* m_pLineEmailEditPage = nullptr;
    QLineEdit* m_pLineResidenceEditPage = nullptr;
    QLineEdit* m_pLineRemarkEditPage = nullptr;
    ZTFacePicWidget* m_PicWidEditPage = nullptr;
    QPushButton* m_pBtnChangeHead = nullptr;
    ztPicSelwidget* m_pAddPicEditPage = nullptr;
    QLabel* m_pLabApply = nullptr;
    QTableView* m_pTableDev = nullptr;
    QPushButton* m_pBtnSaveEditPage = nullptr;
    QCheckBox* m_pHeaderChk = nullptr;

signals:
    void headerViewStateChange(int state);

public slots:
    void OnBtnChangeHeadClick();
    void OngetExtraFinish(QJsonObject data);
    void OnAddPinFinish();
    void OnDelPicFinish();
    void OnBtnSaveClick();
    void headerCheckBoxRsp();
    void tableItemChangedRsp(int state);
    void FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo* device);
    void OnAddGroupFinish(QJsonObject data, DeviceIteminfo* device);
    void OnFaceConfigFaceReq(QJsonObject data, QObject* device);
    void OnAddFaceFinish(int result, DeviceIteminfo* device, bool said = false);
    void OnSearchFail();
    // The row texts of a request still out.
    static QStringList waitingTexts();
    void stopWaitForDialg();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();
    void send(DeviceIteminfo* device, const ZtFaceRequest& request, const QJsonObject& body);
    void askExtraFaces();
    QJsonObject faceRecord(qint64 groupId, bool withId) const;

    DeviceIteminfo* m_pDev = nullptr;
    ZTApplyToDeviceModel* m_pApplyModel = nullptr;
    ZTApplyToDeviceDelegate* m_pApplyDelegate = nullptr;
    ZtWaitBox* m_pWaitBox = nullptr;
    QLabel* m_pLabAddGroup = nullptr;
    QWidget* m_EditPageWidget = nullptr;
};
