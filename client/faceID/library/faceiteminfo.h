// The library-face dialog behind a face-alarm card: modify a library face
// (0), add an alarm's snapped face to a group (1), show a face alarm with
// its matched library face (2) or an object alarm (3). It talks to one
// device; every reply comes back through that device's face hub, which hands
// each reply to every open dialog of the device (they select by "MsgId").
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

struct ZtFaceRequest;
class DeviceIteminfo;
class FaceOperateObj;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ZTComparePicWidget;
class ZTFacePicWidget;
class ZTXPComboBox;

class FaceItemInfo : public Widget_DialogBase
{
    Q_OBJECT
public:
    enum Mode { ModifyMode = 0, AddMode = 1, ShowFaceMode = 2, ShowObjectMode = 3 };

    FaceItemInfo(int mode, DeviceIteminfo* device, const QJsonObject& record, QWidget* parent = nullptr);
    ~FaceItemInfo() override;

    void InitModifyWidget();
    void InitAddToWidget(int groupId);
    void InitShowInfoWidget(bool withMatch);
    void CapType(int type);

    void GetFaceInfoById(qint64 id);
    void InitdetailsInfo(const QJsonObject& data);
    void GetExtraFace();
    void FillExtraFaceResp(const QList<QJsonObject>& faces);
    void OnFillAdditionPic(QList<QJsonObject>& faces);
    void OnFillMatchedPic(QList<QJsonObject>& pictures);
    void AddExtraResp(const QJsonObject& data);
    void DelExtraResp(const QJsonObject& data);

    // The picture sources; false when the user ended without a picture.
    void selPictrues(QList<QJsonObject>& out);
    void selPicFromLocal(QList<QJsonObject>& out);
    void selPicFromSnap(QList<QJsonObject>& out, DeviceIteminfo* device);

    // A local picture file as a picture object {"Id": -1, "Image1": base64 in
    // the suffix's format}; empty with `why` set when the file is refused
    // (too large, unreadable or not a picture).
    static QJsonObject localPicture(const QString& path, QString* why);
    // The "%1%" of a similarity.
    static QString similarityText(double value);
    // The UTC rendering of the device's seconds.
    static QString timeText(qint64 seconds);

    int mode() const { return m_nMode; }
    QJsonObject record() const { return m_record; }
    QList<QJsonObject> libraryRecords() const { return m_libraryRecords; }
    QList<QJsonObject> extraFaces() const { return m_extraFaces; }

    // The form (tests find these by object name as well).
    QWidget* m_LeftWidget = nullptr;
    QWidget* m_RightWidget = nullptr;
    QLabel* m_pSnapInfoLab = nullptr;
    ZTFacePicWidget* m_LabSnapPic = nullptr;
    QLabel *m_pSnapDevLab = nullptr, *m_LabSnapDev = nullptr;
    QLabel *m_pSnapChLab = nullptr, *m_LabSnapCh = nullptr;
    QLabel *m_pStartTimeLab = nullptr, *m_LabSnapStartTime = nullptr;
    QLabel *m_pEndTimeLab = nullptr, *m_LabSnapEndTime = nullptr;
    QLabel *m_pFaceId = nullptr, *m_LabFaceId = nullptr;
    QLabel *m_pCapType = nullptr, *m_LabCapType = nullptr;
    QLabel *m_LabGender = nullptr, *m_LabSnapGender = nullptr;
    QLabel *m_AlarmPolicyLab = nullptr, *m_LabAlarmPolicy = nullptr;
    QLabel *m_LabAge = nullptr, *m_LabSnapAge = nullptr;
    QLabel *m_SimilarityLab = nullptr, *m_LabSimilarity = nullptr;
    QLabel *m_LabGlasses = nullptr, *m_LabSnapGlasses = nullptr;
    QLabel *m_LabMask = nullptr, *m_LabSnapMask = nullptr;
    QLabel *m_LabExpression = nullptr, *m_LabSnapExpression = nullptr;
    ZTFacePicWidget* m_LabBackPic = nullptr;
    QPushButton *m_BtnAddTo = nullptr, *m_BtnExitAdd = nullptr;

    QLabel* m_LabTitleTip = nullptr;
    QLabel *m_Labgrp = nullptr, *m_LabGroup = nullptr;
    QLabel *m_pNameLab = nullptr, *m_pSexLab = nullptr, *m_pAgeLab = nullptr, *m_pCountryLab = nullptr,
           *m_pNationLab = nullptr, *m_pNativeLab = nullptr, *m_pPhoneLab = nullptr, *m_pEmailLab = nullptr,
           *m_pIDCodeLab = nullptr, *m_pOccuLab = nullptr, *m_pDomiLab = nullptr, *m_pRemarkLab = nullptr;
    QLineEdit *m_EdtName = nullptr, *m_EdtAge = nullptr, *m_EdtCountry = nullptr, *m_EdtNation = nullptr,
              *m_EdtNativePlace = nullptr, *m_EdtPhoneNum = nullptr, *m_EdtEmail = nullptr, *m_EdtIdCode = nullptr,
              *m_EdtOccupation = nullptr, *m_EdtDomicile = nullptr, *m_EdtRemark = nullptr;
    ZTXPComboBox* m_ComSex = nullptr;
    ZTFacePicWidget* m_LabMatchedPic = nullptr;
    QPushButton* m_BtnBroswer = nullptr;
    QLabel* m_AddImgLab = nullptr;
    QPushButton* m_BtnAddImg = nullptr;
    QScrollArea* scrollArea = nullptr;
    ZTComparePicWidget* m_WidgetImage = nullptr;
    QPushButton *m_BtnRemove = nullptr, *m_BtnOK = nullptr, *m_BtnModify = nullptr, *m_BtnExitModify = nullptr;

public slots:
    void OnBtnBrowserClicked();
    void OnBtnAddImgClicked();
    void OnBtnRemoveClicked();
    void OnBtnAddToClicked();
    void OnBtnExitClicked();
    void OnBtnOKClicked();
    void OnBtnModifyClicked();
    void FaceItemInfoDialogSlot(const QJsonObject& reply, DeviceIteminfo* device);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void Init();
    void CreatConnection();
    void translateLanguage();
    void send(const QString& msgType, const QString& msgId, const ZtFaceRequest& request, const QJsonObject& data);
    QJsonObject faceElement(const QJsonObject& source, const QJsonObject* chosen) const;
    void updateRemoveButton();
    QList<QWidget*> personFields() const;

    QJsonObject m_record;
    // The device and its hub go when the device is deleted; the dialog then
    // sends nothing and takes no reply.
    QPointer<DeviceIteminfo> m_pDevice;
    QList<QJsonObject> m_extraFaces;
    QPointer<FaceOperateObj> m_pFaceObj;
    int m_nMode = 0;
    QList<QJsonObject> m_chosenPics;
    QList<QJsonObject> m_addPics;
    QList<QJsonObject> m_removePics;
    QList<QJsonObject> m_removeSent; // of m_removePics, those sent, in order
    QList<QJsonObject> m_libraryRecords;
};
