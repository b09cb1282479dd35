// The face attendance page: the face devices' channels checked in a tree,
// the persons chosen by face groups or by library pictures (a strip of 12 a
// page), a date range with working weekdays; Search asks the device for
// every snapshot of the checked persons over the range and the shared
// attendance table shows each person's code per day and the totals. A row
// click draws the person's presence on the time line, a bar plays its
// recording in the event player (full screen from there); a row's detail
// button opens the day-by-day records; Export writes the table as xlsx.
// Device requests go one at a time, each sent from the reply before.
#pragma once

#include "ztattendanceobj.h"
#include "ztwaitbox.h"

#include <QDateTime>
#include <QHash>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QListWidgetItem> // the group picker's signal carries its items
#include <QPointer>
#include <QSet>
#include <QTime>
#include <QVariant>

class AlarmGrpWidget;
class DeviceIteminfo;
class FaceOperateObj;
class FaceOption;
class QAction;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QTimeEdit;
class QTimer;
class SSToolButton;
class ztAttendanceCompareWidget;
class ZTAttendanceDelegate;
class ZTAttendanceScroll;
class ZTAttendanceDetailObj;
class ZTAttendanceTableDelegate;
class ZTAttendanceTableModel;
class ZTFaceDevBtn;
class ZTFacePlaybackWidget;
class ZTXPComboBox;
class ZtTreeView;
class ztChannelData;
class ztTreeModel;
class ztTreeModelProxy;

namespace Ui {
struct ZTAttendance
{
    QLineEdit* m_FilterEdit = nullptr;
    ZtTreeView* treeView = nullptr;
    QLabel *m_pLabSelectMode = nullptr, *m_pLabSetTime = nullptr;
    ZTXPComboBox* m_pComBoxGroup = nullptr;
    QPushButton *m_pBtnSelGroup = nullptr, *m_pBtnPopUpTime = nullptr;
    QScrollArea* scrollArea_2 = nullptr;
    ztAttendanceCompareWidget* m_pComparePic = nullptr;
    SSToolButton *m_pBtnFirst = nullptr, *m_pBtnPrev = nullptr, *m_pBtnNext = nullptr, *m_pBtnLast = nullptr;
    QLineEdit* m_pLinePage = nullptr;
    QLabel* m_pLabPage = nullptr;
    QCheckBox* m_pCheckAll = nullptr;
    QLabel *m_pLabSimilarity = nullptr, *m_pLabPercent = nullptr;
    QLineEdit* m_pEditSimilarity = nullptr;
    SSToolButton *m_pBtnDeleteSel = nullptr, *m_pBtnConfig = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    QFrame *frame_2 = nullptr, *frame_3 = nullptr, *frame = nullptr;
    ZTFaceDevBtn* m_pWidDevName = nullptr;
    QLabel *On_Duty_Time = nullptr, *Off_Duty_Time = nullptr;
    QTimeEdit *OnTime = nullptr, *OffTime = nullptr;
    QPushButton *m_pBtnRefresh = nullptr, *m_pBtnExport = nullptr;
    QScrollArea* scrollArea = nullptr;
    QTableView* tableView = nullptr;
    QLabel *Icon1 = nullptr, *Icon2 = nullptr, *Icon3 = nullptr, *Icon4 = nullptr;
    QLabel *m_pLabNormal = nullptr, *m_pLabLate = nullptr, *m_pLabLeaveEarly = nullptr, *m_pLabAbsence = nullptr;
    QLabel *m_pLabRestSample = nullptr, *m_pLabRest = nullptr;
    ZTFacePlaybackWidget* m_pVideo = nullptr;
    ZTAttendanceScroll* m_pChart = nullptr;
    void setupUi(QFrame* page);

private:
    void createChoiceColumn();
    QHBoxLayout* createPersonModeRow();
    QScrollArea* createPersonStrip();
    QHBoxLayout* createStripPager();
    QGridLayout* createSearchBar();
    void createReportColumn();
    QHBoxLayout* createDutyBar();
    QHBoxLayout* createLegend();
    QHBoxLayout* createPlayerRow();
};
} // namespace Ui

class ZTAttendance : public QFrame
{
    Q_OBJECT
public:
    explicit ZTAttendance(QWidget* parent);
    ~ZTAttendance() override;

    Ui::ZTAttendance* form() const { return ui; }
    FaceOption* options() const { return m_pFaceOption; }
    AlarmGrpWidget* groupPicker() const { return m_pGroupWidget; }
    WaitingDialog* waitDialog() const { return m_pWaitBox->dialog(); }
    DeviceIteminfo* currentDevice() const;

    ztChannelData* getChByPicID(const QVariant& id) const;
    void pageBtnShow(bool show);
    void SetWidth(int n);
    // The name and group columns as wide as their longest entry, within bounds.
    void fitNameColumns();

    bool m_bGroupMode = true;
    int m_nStartIndex = 0;
    int m_nRemain = 0;
    // What the running search has to say when it ends: the device's count
    // past the table's bound, and records left out for an id that is no
    // whole number.
    qint64 m_searchFound = 0;
    int m_searchRefusedIds = 0;
    QJsonArray m_groupFaceIds;
    QList<QJsonObject> m_snapList;
    int m_nPicCount = 0;
    QVariant m_curPicId = -1;
    QTime m_onDutyTime{8, 30};
    QTime m_offDutyTime{17, 30};
    QDateTime m_startTime, m_endTime;
    QJsonArray m_faceIdArray;
    QList<QJsonObject> m_searchFaces;
    QList<QListWidgetItem*> m_groupItems;
    QList<QJsonObject> m_personPics;
    QList<QJsonObject> m_groupPics;
    QTime m_fullScreenTime;

public slots:
    // The detail dialog plays a row's recording through this.
    void playVideo(ZTAttendanceDetailObj* record);
    void SearchFilter();
    void OnupdateGroup();
    void OnupdateAlarmGrpReq(quint64 deviceId);
    void OnTableClicked(const QModelIndex& index);
    void OnReadyPlay(ZTAttendanceObj::HumanType segment);
    void OnFullScreenRsp();
    void openDetail(int row);
    void OntempTimerOut();
    void setSelAllChkBoxStatus(int);

    void On_Req_Failed_Slot(const QString& msgId);
    void Attendance_rspSlot(QJsonObject reply);
    void openTimeConfig();
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();
    void OnSearchOk();
    void OnSearchFail();
    void OnBtnSearchReq();
    void OnBtnRefreshClick();
    void OnAttendanceSearchReq();

    void JudgeGroupOrPerson();
    void showGroup(QList<QListWidgetItem*> items);
    void faceIdsToPic();
    void faceIDToPersen();
    void OnDelBtnClick();
    void OnPageBtnClick();
    void OnAddGroupPicFinish();

    void OnBtnExportClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void init();
    void CreateConnect();
    void switchDevice(DeviceIteminfo* device);
    FaceOperateObj* hubOf(DeviceIteminfo* device) const;
    // The one transport rule of the page's requests (reply index 76).
    void send(const QString& path, const QJsonObject& body);
    // {"msgType", "data": {...data, "MsgId"}}
    static QJsonObject requestBody(const QString& msgType, const QString& msgId, QJsonObject data);
    void playSpan(const QVariant& picId, const QDateTime& begin, const QDateTime& end);
    // A day's code as the export writes it.
    static QString codeText(int code);

    bool search_check();
    void clearState();
    void parseAttendanceObj_SearchSnapedFaces(QJsonObject data);
    void parseAttendanceObj_GetSnapedFaces(QJsonObject data);
    void GetAttendanceSnapsByPage();

    void openGroup();
    void placeGroupPicker();
    void openPerson();
    void OnAttendanceGroupPicAdd(QList<QJsonObject> groups, QList<DeviceIteminfo*> devices);
    void parseAttendanceObj_GetAddedFacesId(QJsonObject data);
    void parseAttendanceObj_GetAddedFacesById(QJsonObject data);
    void GetFaceInfoByPage();
    void ShowPersonPicByPage();
    void getPicReq();
    void showPicReq(QList<QJsonObject> faces);
    void setPaging(int count);
    int pageCount() const;
    // The face ids of page p of a list of ids.
    static QJsonArray pageOf(const QJsonArray& ids, int page);

    // The chosen persons' ids in strip order, over every page.
    QList<qint64> chosenIds() const;
    QList<qint64> checkedIds() const;
    // The library records of the checked persons known so far, in strip order.
    QList<QJsonObject> checkedRecords() const;
    void resetChecks();
    void fetchNextMissing();
    void parseAttendanceObj_GetSearchFaces(const QJsonObject& data);
    void startSearch();

    // Ticks are kept by person, not by tile: a page flip or "Select all"
    // reaches persons whose tiles are not shown.
    QSet<qint64> m_checkedIds;
    // Group mode fetches a page of records at a time; a search fetches the
    // checked persons still missing first.
    QHash<qint64, QJsonObject> m_faceRecords;
    QList<qint64> m_fetchQueue;
    QString m_fetchWaitingFor;
    // The MsgId of the search step awaited (numbered), empty when none is.
    QString m_searchWaitingFor;
    int m_requestNo = 0;

    Ui::ZTAttendance* ui = nullptr;
    FaceOption* m_pFaceOption = nullptr;
    ztTreeModel* m_pGroupModel = nullptr;
    QPointer<DeviceIteminfo> m_pCurDevice;
    QPointer<DeviceIteminfo> m_pSelDevice;
    ZtWaitBox* m_pWaitBox = nullptr;
    ztTreeModelProxy* m_pProxyModel = nullptr;
    AlarmGrpWidget* m_pGroupWidget = nullptr;
    ZTAttendanceDelegate* m_pTreeDelegate = nullptr;
    ZTAttendanceTableModel* m_pTableModel = nullptr;
    ZTAttendanceTableDelegate* m_pTableDelegate = nullptr;
    QAction* m_pSearchAction = nullptr;
    QTimer* m_pTempTimer = nullptr;
};
