// One library person's attendance over the searched dates, one day at a
// time: a page of the person's library fields and a duty page with the day's
// on-duty and off-duty records (time, snapped picture, status), a date
// selector with previous and next day, and the table of the day's records
// with a check-all box and a play button per row. The opener (the face
// attendance page) fills the public inputs, calls updateData and hosts it in
// a Dialog_Base; a row's play button asks the page to play that record.
#pragma once

#include "widget_dialogbase.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QVariant>

class DeviceIteminfo;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class SSToolButton;
class ZTAttendance;
class ZTAttendanceDetailDelegate;
class ZTAttendanceDetailTableModel;
class ZTFaceDevBtn;
class ZTFacePicWidget;

namespace Ui {
struct ZTAttendanceDetail
{
    ZTFaceDevBtn *m_pWidInfo = nullptr, *m_pWidDuty = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget *m_Page1 = nullptr, *m_Page2 = nullptr;
    // Personal information.
    ZTFacePicWidget* m_pFacePic = nullptr;
    QLabel *m_pLabGroup = nullptr, *m_pLabName = nullptr, *m_pLabAge = nullptr, *m_pLabSex = nullptr,
           *m_pLabCountry = nullptr, *m_pLabNationlity = nullptr, *m_pLabNativePlace = nullptr,
           *m_pLabIDCode = nullptr, *m_pLabOccupation = nullptr, *m_pLabPhoneNum = nullptr, *m_pLabEmail = nullptr,
           *m_pLabResidence = nullptr, *m_pLabRemark = nullptr;
    QLineEdit *m_pLineGroup = nullptr, *m_pLineName = nullptr, *m_pLineAge = nullptr, *m_pLineSex = nullptr,
              *m_pLineCountry = nullptr, *m_pLineNationality = nullptr, *m_pLineNative = nullptr,
              *m_pLineIDCode = nullptr, *m_pLineOccupa = nullptr, *m_pLinePhoneNum = nullptr,
              *m_pLineEmail = nullptr, *m_pLineResidence = nullptr, *m_pLineRemark = nullptr;
    // Duty.
    QLabel *m_pLabOnDuty = nullptr, *m_pLabOffDuty = nullptr, *m_pStateOn = nullptr, *m_pStateOff = nullptr,
           *m_pLabStateOn = nullptr, *m_pLabStateOff = nullptr, *m_pLabTimeOn = nullptr, *m_pLabTimeOff = nullptr,
           *m_pLabDate = nullptr;
    QLineEdit *m_pLineStateOn = nullptr, *m_pLineStateOff = nullptr, *m_pLineTimeOn = nullptr,
              *m_pLineTimeOff = nullptr;
    ZTFacePicWidget *m_pFacePicOn = nullptr, *m_pFacePicOff = nullptr;
    QDateEdit* m_pDateTime = nullptr;
    SSToolButton *m_pBtnPrevDay = nullptr, *m_pBtnNextDay = nullptr, *m_pBtnDownLoad = nullptr;
    QTableView* tableView = nullptr;
    void setupUi(QWidget* w);

private:
    QHBoxLayout* createPageTabs(QWidget* w);
    QWidget* createPersonPage();
    QWidget* createDutyPage();
    QVBoxLayout* createDayRecords();
};
} // namespace Ui

class ZTAttendanceDetail : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ZTAttendanceDetail(QWidget* parent);
    ~ZTAttendanceDetail() override;

    Ui::ZTAttendanceDetail* form() const { return ui; }

    int m_nCurDayIndex = 0;
    qint64 m_nPersonId = -1;
    QCheckBox* m_pHeaderChk = nullptr;
    QPointer<DeviceIteminfo> m_pDevice;
    QList<QDate> m_DateList;
    QList<QJsonObject> m_PersonList;
    QList<QJsonObject> m_LibPicList;
    QList<QJsonObject> m_SnapPicList;
    ZTAttendanceDetailTableModel* m_pDetailModel = nullptr;
    ZTAttendanceDetailDelegate* m_pDelegate = nullptr;
    // The opening page, which plays a row's recording; null when the dialog
    // was opened from anything else.
    QPointer<ZTAttendance> m_pAttendance;

    void updateData();
    QJsonObject getObject(QList<QJsonObject> list, qint64 id);
    QJsonObject getPicObj(QList<QJsonObject> list, QVariant id);
    void cleanWid();

public slots:
    void openInfo();
    void openDuty();
    void on_m_pBtnPrevDay_clicked();
    void on_m_pBtnNextDay_clicked();
    void on_m_pDateTime_dateChanged(const QDate& date);
    void headerCheckBoxRsp();
    void tableItemChangedRsp(int state);
    void OnPlayVideo(int row);
    void DownLoadVideo();

signals:
    void headerViewStateChange(int state);

private:
    enum class Status { Normal, Late, LeaveEarly, Absence };

    void init();
    void CreateConnect();
    void setStatus(QLabel* icon, QLineEdit* line, Status status);
    void showPicture(ZTFacePicWidget* w, const QByteArray& bytes);
    void setCalendarLanguage();

    Ui::ZTAttendanceDetail* ui = nullptr;
};
