// The group face editor: the faces of one face group of one device, 30 a
// page, as picture tiles on the left; the details of the face clicked (or an
// empty form for a new one), its extra pictures and the devices to write it
// to on the right. Tiles change, remove and move their face; Save writes the
// form to every ticked device, creating the group first where it is missing.
#pragma once

#include "widget_dialogbase.h"
#include "ztwaitbox.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>

class DeviceIteminfo;
class FaceOperateObj;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QTextEdit;
class QTimer;
class QVBoxLayout;
class SSToolButton;
class ZTApplyToDeviceDelegate;
class ZTApplyToDeviceModel;
class ZTSearchPicWidget;
class ztFaceConfigWidget;
class ztPicSelwidget;
struct ApplyToDevice;

struct Ui_ztChangeGroupFace {
    QPushButton* m_pBtnAdd = nullptr;
    QCheckBox* m_pChkAll = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QPushButton* m_pBtnDelete = nullptr;
    QScrollArea* scrollArea = nullptr;
    ZTSearchPicWidget* picwidget = nullptr;
    SSToolButton* m_pBtnFirst = nullptr;
    SSToolButton* m_pBtnPrev = nullptr;
    QLineEdit* m_pEditPage = nullptr;
    QLabel* m_pLabPage = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_pBtnLast = nullptr;
    QLabel* m_labInformation = nullptr;
    QLabel* m_pLabGroup = nullptr;
    QComboBox* m_pComGroup = nullptr;
    QLineEdit* m_pLineName = nullptr;
    ztFaceConfigWidget* m_PicWidEditPage = nullptr;
    QComboBox* m_pComboSexEditPage = nullptr;
    QLineEdit* m_pLineAge = nullptr;
    QLineEdit* m_pLineCountry = nullptr;
    QLineEdit* m_pLineNation = nullptr;
    QLineEdit* m_pLineNative = nullptr;
    QLineEdit* m_pLineIDcode = nullptr;
    QLineEdit* m_pLineOccupation = nullptr;
    QLineEdit* m_pLinePhone = nullptr;
    QLineEdit* m_pLineEmail = nullptr;
    QLineEdit* m_pLineResidence = nullptr;
    QTextEdit* m_pTextRemark = nullptr;
    QLabel* m_pLabAddFace = nullptr;
    ztPicSelwidget* m_pAddPicEditPage = nullptr;
    QLabel* m_pLabSynctoDev = nullptr;
    QTableView* m_pTableDev = nullptr;
    QPushButton* m_pBtnSave = nullptr;
};

class ztChangeGroupFace : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    ztChangeGroupFace(QWidget* parent, DeviceIteminfo* device);
    ~ztChangeGroupFace() override;

    Ui_ztChangeGroupFace* ui = nullptr;

    QString GetGroupName(DeviceIteminfo* device, qint64 groupId) const;
    void setVisibleAdd(bool visible);
    void startWaitForDialg(QWidget* parent);
    // Ids travel whole (a device may give ids beyond 32 bits).
    void setGroupId(qint64 groupId);
    void AddPicSerach(QList<QJsonObject> faces, QList<qint64> ids);
    void OngetExtraFinish(QJsonObject data);
    void OnFaceConfigFaceReq(QJsonObject data, QObject* device);
    void OnAddGroupFinish(QJsonObject data, DeviceIteminfo* device);
    void OnAddFaceFinish(int result, DeviceIteminfo* device);
    void getSelDeviceInfoByTable(QList<DeviceIteminfo*>& devices);
    void getSelDevice(QList<ApplyToDevice*>& rows);
    qint64 IsHaveGroup(QMap<qint64, QJsonObject>& groups);
    void AddGroupReq(DeviceIteminfo* device);
    void AddFaceInfoReq(DeviceIteminfo* device, qint64 groupId);
    void analyzeRemoveFace(QJsonObject reply);
    void analyzeMoveToFace(QJsonObject reply);
    void updatePageCountRsp(int total);

    int totalFaces() const { return m_nTotalFace; }
    int currentPage() const { return m_nCurPage; }
    int pageCount() const { return m_nPageCount; }
    int editMode() const { return m_nEditMode; }
    int selectedCount() const { return m_nSelCount; }
    qint64 groupId() const { return m_nGroupId; }
    QList<qint64> faceIds() const { return m_faceIdList; }
    QList<QJsonObject> selectedFaces() const { return m_selFaceList; }
    QList<QJsonObject> extraFaces() const { return m_extraFaceList; }
    QJsonObject currentFace() const { return m_curFaceObj; }
    QJsonObject newPicture() const { return m_newPicObj; }
    WaitingDialog* waitDialog() const { return m_pWaitBox->dialog(); }
    QCheckBox* headerCheckBox() const { return m_pHeaderChkBox; }

signals:
    void headerViewStateChange(int state);

public slots:
    void recHttpResp(int index, QJsonObject reply, int status);
    void stopWaitForDialg();
    void OnPageBtnClick();
    void OnAddBtnClick();
    void OnDeleteBtnClick();
    void OnRefreshBtnClick();
    void selPicObjSlot(QJsonObject face);
    void chkPicObjSlot(int ticked, QJsonObject face);
    void ChangeFaceInfoSlot(QJsonObject face);
    void DeleteFaceInfoSlot(QJsonObject face);
    void MoveToFaceInfoSlot(QJsonObject face);
    void setSelAllChkBoxStatus(int state);
    void OnAddPinFinish();
    void OnDelPicFinish();
    void OnBtnSaveClick();
    void getLocalPicSLOT();
    void getRemotePicSLOT();
    void initDataByObj(QJsonObject face);
    void FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo* device);
    void OnSearchFail();
    void tableItemChangedRsp(int state);
    void headerCheckBoxRsp();

private:
    void buildForm();
    QHBoxLayout* createFaceList();
    QHBoxLayout* createListButtons();
    QHBoxLayout* createListPager();
    QWidget* createFaceEditor();
    QVBoxLayout* createEditorFields(QWidget* right);
    void init();
    void CreateConnect();
    bool post(const QString& path, const QJsonObject& body, int index);
    void analyzeSearchFaces(QJsonObject reply, int status);
    void analyzeGetByIndex(QJsonObject reply, int status);
    void analyzeGetById(QJsonObject reply, int status);
    void getGrpAllFace();
    void getFaceDetails();
    void reload();
    void takePicture(const QJsonObject& picture);
    void connectHub(DeviceIteminfo* device);
    // The group name a shown face is written under: the selector's choice,
    // or the editor's own group while the selector cannot show it and the
    // operator has not picked another.
    QString targetGroupName() const;
    bool ownGroupListed() const;

    int m_nTotalFace = 0;
    int m_nSelCount = 0;
    QPointer<DeviceIteminfo> m_pDevice;
    ZtWaitBox* m_pWaitBox = nullptr;
    int m_nCurPage = 0;
    int m_nPageCount = 0;
    qint64 m_nGroupId = 0;
    QList<qint64> m_faceIdList;
    QJsonObject m_newPicObj;
    QList<QJsonObject> m_faceInfoList;
    QList<QJsonObject> m_selFaceList;
    QCheckBox* m_pHeaderChkBox = nullptr;
    int m_nEditMode = 0;
    // The targets whose face waits for their group to be created; each
    // creation reply writes the face to the device that answered, once.
    QSet<DeviceIteminfo*> m_pApplyDevs;
    // Each target hub's failure, connected once per hub.
    QMap<QObject*, QMetaObject::Connection> m_hubFailures;
    QJsonObject m_curFaceObj;
    QList<QJsonObject> m_extraFaceList;
    // The "MsgId" of the extra-picture fetch awaited (empty: none).
    QString m_extraAsked;
    int m_extraSerial = 0;
    ZTApplyToDeviceModel* m_pApplyModel = nullptr;
    ZTApplyToDeviceDelegate* m_pApplyDelegate = nullptr;
    bool m_bGroupPicked = false;
    QList<QPointer<FaceOperateObj>> m_hubs;
};
