// One repeat visitor in detail: its snapshot beside the library face it was
// matched to (with the face's extra pictures), an edit page that modifies
// that library face, and for a stranger the way into a face group of the
// device as a new library face with the snapped picture.
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

// Keeps the widgets of the dialog apart from its behaviour: a Ui struct holds bare pointers for
// the detail, stranger and edit pages, and the dialog class holds the records and the state of the
// requests. A visitor, its device and the matched flag enter together through updateInfo. Requests
// leave through one send method, and replies come back later through RepeatVisitor_rspSlot or, by
// message id, On_Req_Failed_Slot. The members for device, visitor and current records carry the
// context from a request to its reply.
struct ZtFaceRequest;
class DeviceIteminfo;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class ZtWaitBox;
class ZTFaceDevBtn;
class ZTFacePicWidget;
class ZTRepeatVisitorsObj;
class ZTXPComboBox;
class ztChannelData;
class ztPicSelwidget;

namespace Ui {
struct ZTRepeatVisitorsDetailInfomation
{
    // Every widget pointer starts null, so nothing here may be used before setupUi has run.
    ZTFaceDevBtn *m_DetailPage = nullptr, *m_EditPage = nullptr;
    QStackedWidget *m_StackDetailAndEdit = nullptr, *m_StackMatchedAndSnaped = nullptr;
    // Snapped record (matched page).
    QLabel *m_pLabSnapedInfo = nullptr, *m_pLabMatchedInfo = nullptr;
    ZTFacePicWidget *m_PicSnaped = nullptr, *m_PicSnapedBody = nullptr, *m_PicMatched = nullptr;
    QLineEdit *m_pLineChannel = nullptr, *m_pLineStartTime = nullptr, *m_pLineEndTime = nullptr,
              *m_pLineFaceId = nullptr, *m_pLineScore = nullptr, *m_pLineAlarm = nullptr;
    // Library record (matched page).
    QLineEdit *m_pLineGroup = nullptr, *m_pLineName = nullptr, *m_pLineAge = nullptr, *m_pLineSex = nullptr,
              *m_pLineCountry = nullptr, *m_pLineNationality = nullptr, *m_pLineNativePlace = nullptr,
              *m_pLineIdCode = nullptr, *m_pLineOccupation = nullptr, *m_pLinePhoneNum = nullptr,
              *m_pLineEmail = nullptr, *m_pLineResidence = nullptr, *m_pLineRemark = nullptr;
    // The detail page and the edit page each have a picture strip of their own, so a change to the
    // extra faces concerns both.
    ztPicSelwidget* m_AddPic = nullptr;
    // Stranger page.
    QLabel* m_pLabSnapedInfoStrangerPage = nullptr;
    ZTFacePicWidget *m_PicSnapedStrangerPage = nullptr, *m_PicSnapedBodyStrangerPage = nullptr;
    QLineEdit *m_pLineChannelSnaped = nullptr, *m_pLineStartTimeSnaped = nullptr, *m_pLineEndTimeSnaped = nullptr,
              *m_pLineScoreSnaped = nullptr;
    QPushButton* m_pBtnModifyStrangerPage = nullptr;
    // Edit page.
    QLineEdit *m_pLineNameEditPage = nullptr, *m_pLineAgeEditPage = nullptr, *m_pLineCountryEditPage = nullptr,
              *m_pLineNationalityEditPage = nullptr, *m_pLineNativePlaceEditPage = nullptr,
              *m_pLineIdCodeEditPage = nullptr, *m_pLineOccupationEditPage = nullptr,
              *m_pLinePhoneNumEditPage = nullptr, *m_pLineEmailEditPage = nullptr,
              *m_pLineResidenceEditPage = nullptr, *m_pLineRemarkEditPage = nullptr;
    ZTXPComboBox* m_pComboSexEditPage = nullptr;
    ZTFacePicWidget* m_PicWidEditPage = nullptr;
    QPushButton *m_pBtnChangeHead = nullptr, *m_pBtnSaveEditPage = nullptr;
    ztPicSelwidget* m_pAddPicEditPage = nullptr;
    void setupUi(QWidget* w);

private:
    QHBoxLayout* createPageTabs(QWidget* w);
    QWidget* createDetailPage();
    QWidget* createSnappedRecord(QWidget* detail);
    QWidget* createLibraryRecord(QWidget* detail);
    QWidget* createStrangerRecord();
    QWidget* createEditPage();
};
} // namespace Ui

class ZTRepeatVisitorsDetailInfomation : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ZTRepeatVisitorsDetailInfomation(QWidget* parent);
    ~ZTRepeatVisitorsDetailInfomation() override;

    // A const method that still hands out a writable form: callers can change the widgets even
    // through a const dialog.
    Ui::ZTRepeatVisitorsDetailInfomation* form() const { return ui; }

    // The visitor is passed as a bare pointer and the dialog keeps one of that type, so the
    // visitor has to outlive its use here.
    void updateInfo(ZTRepeatVisitorsObj* visitor, DeviceIteminfo* device, bool matched);
    void setSnapedFaceInfo(QJsonObject record);
    void setMatchedFaceInfo(QJsonObject record);
    void getExtraFaces(ZTRepeatVisitorsObj* visitor);
    ztChannelData* GetChByObj(QJsonObject record);
    // Has no return value, so the caller learns from the list alone whether a picture was picked,
    // unlike the device capture below, which also returns a bool.
    void selPicByLocal(QList<QJsonObject>& out);
    bool selPicByDevCapture(QList<QJsonObject>& out);
    void OnAddFaceReq();
    void startWaitForDialg(QWidget* parent);
    void parseRepeatDetailObj_GetExtraFaces(QJsonObject data);
    void parseRepeatDetailObj_ModifyFaces(QJsonObject data);
    void parseRepeatDetailObj_AddFaces(QJsonObject data);

    bool m_bMatched = false;
    // Starts at -1, outside the range of ids counted from 0, and is 64 bits wide, so it must not
    // be narrowed to int on the way.
    qint64 m_nGroupId = -1;
    // Starts at -1, so a mode of 0 can be told from one not set yet.
    int m_nSaveMode = -1;
    ZtWaitBox* m_pWaitBox = nullptr;
    QJsonObject m_EditFaceInfo;
    QJsonObject m_CurSnapInfo;
    QList<QJsonObject> m_ExtraFaces;
    // Turns null by itself when the device object is destroyed, which can happen between a request
    // and its reply. Test it before each use.
    QPointer<DeviceIteminfo> m_pDevice;
    // A plain pointer, unlike the device above: it does not turn null when the visitor is deleted.
    ZTRepeatVisitorsObj* m_pVisitor = nullptr;

signals:
    void SaveFinshed(ZTRepeatVisitorsObj* visitor);

public slots:
    void closeDialogSlot();
    void stopWaitForDialg();
    void OnBtnSaveClick();
    void OnDetailPageClick();
    void OnEditPageClick();
    void OnBtnChangeHeadClick();
    void OnAddPinFinish();
    void OnDelPicFinish();
    void OnBtnModifyStrangerClick();
    void On_Req_Failed_Slot(const QString& msgId);
    void RepeatVisitor_rspSlot(QJsonObject reply);

private:
    void init();
    void CreateConnect();
    void send(const ZtFaceRequest& kind, const QJsonObject& request);
    // Const, so collecting the edited values leaves the dialog's own records as they were.
    QJsonObject editFields() const;
    void showExtraFaces();

    Ui::ZTRepeatVisitorsDetailInfomation* ui = nullptr;
};
