// Picks face pictures from a device: the faces it snapped in a time span on
// chosen channels, or the faces of one of its face groups, 30 to a page,
// collected in a strip; OK hands the strip's ticked pictures to the caller.
// The tree on the left lists every face device with a "Snapped faces" node
// and one node per face group. Requests go to the device of the clicked
// node through its face request hub, tagged "SelDevPicDialog".
#pragma once

#include "facepickerdialog.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariant>

class DeviceIteminfo;
class QComboBox;
class SelChannelWidget;
class ZtDateTimeEdit;
class ZtTreeView;
class ztChannelData;
class ztTreeModelProxy;

class SelDevFacePicDialog : public FacePickerDialog
{
    Q_OBJECT
public:
    // Runs the first search (under its modal waiting dialog) before it returns.
    SelDevFacePicDialog(DeviceIteminfo* dev, QWidget* parent);
    ~SelDevFacePicDialog() override;

    void getSelPic(QList<QJsonObject>& out, bool& flag);
    // The callers' whole run: the engine flag set while it runs, the dialog
    // in a frame titled 631, the picked pictures when it ends with 1.
    static bool pick(DeviceIteminfo* dev, QList<QJsonObject>& out);

    void Init();
    void CreateConnect();
    void InitGrpList();
    void OnSearchSnappedFaces();
    void OnSearchGrpFaces(quint64 groupId);
    void Get_PicInfo_By_Page(DeviceIteminfo* dev, int start);
    void Get_All_GrpFaces(int count);
    void Get_GrpFacePic_By_Page(int start);
    bool getPicForPageChange(int start);

    DeviceIteminfo* m_pDev = nullptr;
    ztChannelData* m_pCurNode = nullptr;
    QList<QVariant> m_uuids;
    QSet<QString> m_uuidKeys; // m_uuids as keys: a page's reply checks each face at once
    QList<qint64> m_faceIds;
    QList<QJsonObject> m_snapPagePics;
    QList<QJsonObject> m_grpPagePics;
    int m_nPageCount = 0;
    int m_nCurPage = 0;
    int m_nChkCount = 0;
    SelChannelWidget* m_pSelChannel = nullptr;
    ztTreeModelProxy* m_pTreeProxy = nullptr;

    // The form's own part.
    ZtTreeView* faceTree = nullptr;
    QWidget* m_pCaptureFacePage = nullptr;
    QLabel* m_pLabStartTime = nullptr;
    ZtDateTimeEdit* m_pDateStart = nullptr;
    QLabel* m_pLabEndTime = nullptr;
    ZtDateTimeEdit* m_pDateEnd = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    SSToolButton* m_pBtnPrevDay = nullptr;
    QComboBox* m_pComDay = nullptr;
    SSToolButton* m_pBtnNextDay = nullptr;
    QPushButton* m_pBtnChannels = nullptr;
    QCheckBox* m_pChkAllEx = nullptr;

public slots:
    void OnSearchBtnClick();
    void updatePageCountRsp(int count);
    void updatePicForPageRsp();
    void OnPageBtnClick();
    void setSelAllChkBoxStatus(int state);
    void updateGrpFacePicForPageRsp();
    void OnPrevDayBtnClick();
    void OnNextDayBtnClick();
    void doTreeItemClicked(QModelIndex index);
    void selPicObjSlot(int state, QJsonObject record) override;
    void On_SelDevPicDialog_Req_Slot(QJsonObject reply);
    void parseObj_SearchSnapedFaces(QJsonObject data);
    void parseObj_GetSnapedFaces(QJsonObject data);
    void parseObj_GetSnapedFacesById(QJsonObject data);
    void parseObj_SearchAddedFaces(QJsonObject data);
    void parseObj_GetAddedFaces(QJsonObject data);
    void parseObj_GetAddedFacesById(QJsonObject data);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool ownsRequest(const QString& msgId) const override;

private:
    void buildForm();
    void connectHub(DeviceIteminfo* dev, bool on);
    void send(const QString& msgType, const QString& msgId, const QJsonObject& data);
    bool fromCurrentHub() const;
    void requestPage(int start);
    void refreshPageAllBox();
};
