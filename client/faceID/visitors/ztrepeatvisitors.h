// The repeat-visitors page: the channels of one AI device checked in its
// tree, a period, a minimum interval, a similarity and optionally face groups
// and attributes; Search runs the device request chain that finds the
// persons seen repeatedly (one request outstanding at a time, the reply's
// MsgId picking the step) and shows them as tiles with their visit counts,
// 30 a page. A tile's click lists the person's visits (and a double click
// their pictures); a row or a picture plays the visit beside the table.
#pragma once

#include "ztpendingsnapshots.h"
#include "ztrepeatvisitorsobj.h"

#include <QDateTime>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTime>
#include <QVariant>

struct ZtFaceRequest;
class AlarmGrpWidget;
class DeviceIteminfo;
class FaceOperateObj;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class SSToolButton;
class ZtWaitBox;
class Widget_Playback_Fisheye;
class ZTAttributesWidget;
class ZTFaceDevBtn;
class ZTFacePlaybackWidget;
class ZTRepeatVisitorsDelegate;
class ZTRepeatVisitorsTableDelegate;
class ZTRepeatVisitorsTableModel;
class ZTSearchPicWidget;
class ZTXPComboBox;
class ZtDateTimeEdit;
class ZtTreeView;
class ztChannelData;
class ztTreeModel;
class ztTreeModelProxy;

namespace Ui {
struct ZTRepeatVisitors
{
    QLineEdit* m_FilterEdit = nullptr;
    ZtTreeView* m_pDeviceTree = nullptr;
    QLabel *m_pLabTime = nullptr, *m_pLabMinInterval = nullptr, *m_pLabSec = nullptr, *m_pLabSimilarity = nullptr,
           *m_pLabPercent = nullptr;
    ZtDateTimeEdit *m_pDateStart = nullptr, *m_pDateEnd = nullptr;
    QLineEdit *m_pLineInterval = nullptr, *m_pLineSimilarity = nullptr;
    QPushButton *m_pBtnAttributes = nullptr, *m_pBtnGroup = nullptr, *m_pBtnSearch = nullptr;
    ZTFaceDevBtn* m_pDevname = nullptr;
    QLabel *m_pLabSort = nullptr, *m_pLabMinimum = nullptr;
    ZTXPComboBox* m_pComboBox = nullptr;
    QLineEdit* m_pLineOccurrences = nullptr;
    QToolButton* m_pBtnBackup = nullptr;
    QStackedWidget* m_PicWidget = nullptr;
    QScrollArea *scrollArea = nullptr, *scrollArea_2 = nullptr;
    ZTSearchPicWidget *m_pWidPic = nullptr, *m_pDetail = nullptr;
    SSToolButton *m_pBtnExit = nullptr, *m_pBtnDownLoad = nullptr, *m_pBtnFirst = nullptr, *m_pBtnPrev = nullptr,
                 *m_pBtnNext = nullptr, *m_pBtnLast = nullptr;
    QCheckBox* m_pCheckAll = nullptr;
    QLineEdit* m_pLinePage = nullptr;
    QLabel* m_pLabPage = nullptr;
    QFrame* m_pVideoAndInfo = nullptr;
    QTableView* m_pSnapInfoTable = nullptr;
    ZTFacePlaybackWidget* m_pVideo = nullptr;
    void setupUi(QFrame* page);
};
} // namespace Ui

class ZTRepeatVisitors : public QFrame
{
    Q_OBJECT
public:
    explicit ZTRepeatVisitors(QWidget* parent);
    ~ZTRepeatVisitors() override;

    Ui::ZTRepeatVisitors* form() const { return ui; }

    void SetPageBtn(bool conditions, bool paging);
    bool search_check();
    void clearState();
    void GetGroupFaceIDs();
    void StartRepeatVisitorSearch();
    QList<ZTRepeatVisitorsObj*> GetCurInfoLs() const;
    void setWidgetState(QList<ZTRepeatVisitorsObj*> visitors, bool showNames);
    // A refresh during the chain keeps the grid's tiles when its first page
    // would show the same visitors with the same counts and pictures.
    void refreshWhileSearching();
    QList<QPair<ZTRepeatVisitorsObj*, int>> m_shownPage;
    int m_shownPages = 0;
    void getPicByPage();
    static void Array_Sort(int kind, QList<ZTRepeatVisitorsObj*>& visitors);
    static void SortSnapPicInfoByTime(QList<QJsonObject>& records);
    static QJsonArray ListToArray(QList<unsigned int>& values);
    void startWaitForDialg(QWidget* parent);
    ztChannelData* getChByPicID(const QVariant& id) const;
    // True while a request of the search chain waits for its answer.
    bool chainRunning() const { return !m_chainTag.isEmpty(); }
    bool fetchRunning() const { return m_bFetchPending; }

    // The members the other parts of the page share.
    int m_nStartIndex = 0;
    int m_nRemainCount = 0;
    QVariant m_CurUUId;
    QJsonArray m_ClickedUUIds;
    // The snapshot ids still to be clustered, with their feature ids.
    ZTPendingSnapshots m_pending;
    QMap<QVariant, ZTRepeatVisitorsObj*> m_VisitorMap;
    QJsonArray m_FaceIds;
    QList<QJsonObject> m_FaceInfoList;
    QMap<qint64, ZTRepeatVisitorsObj*> m_GrpVisitorMap;
    int m_nSortType = -1;
    int m_nOccurrences = -1;
    int m_nDetailPicCount = 0;
    int m_nSavedPageCount = -1;
    int m_nSavedPage = -1;
    bool m_bDetailMode = false;
    bool m_bGroupSearch = false;
    bool m_bGroupListChanged = false;
    QVariant m_PlayRecordId = -1;
    QString m_strGroupDevName;
    QList<qint64> m_GroupIdList;
    QList<QListWidgetItem*> m_GroupItems;
    QList<QJsonObject> m_DetailPicList;
    QList<QJsonObject> m_ClickedSnapInfos;
    QPointer<DeviceIteminfo> m_pCurDevice;
    QPointer<DeviceIteminfo> m_pSelDevice;
    ZtWaitBox* m_pWaitBox = nullptr;
    AlarmGrpWidget* m_pGroupWidget = nullptr;
    ZTAttributesWidget* m_pAttributesWidget = nullptr;
    ZTRepeatVisitorsTableModel* m_pTableModel = nullptr;
    ZTRepeatVisitorsTableDelegate* m_pTableDelegate = nullptr;
    ztTreeModel* m_pTreeModel = nullptr;
    ztTreeModelProxy* m_pTreeProxy = nullptr;
    ZTRepeatVisitorsDelegate* m_pTreeDelegate = nullptr;
    QAction* m_pSearchAction = nullptr;
    QDateTime m_PlayStartTime, m_PlayEndTime;
    QTime m_CurPlayTime;
    bool m_bPicClickBusy = false;
    // The last full-screen player (null once its dialog closed or it found nothing).
    QPointer<Widget_Playback_Fisheye> m_pFullScreen;

signals:
    void closeDialog();

public slots:
    void On_Req_Failed_Slot(const QString& msgId);
    void RepeatVisitor_rspSlot(QJsonObject reply);
    void SaveSuccess(ZTRepeatVisitorsObj* visitor);
    void OnDetailPicClickRsp(QVariant id);
    void delDevByIDSlot(quint64 deviceId);
    void stopWaitForDialg();
    void OnExitClick();
    void OnSearchClick();
    void OnBtnGroupClick();
    void OnPageBtnClick();
    void getGroupId(QList<QListWidgetItem*> items);
    bool OnPicClickRsp(QVariant id);
    void OnPicDoubleClickReq(QVariant id);
    void setSelAllChkBoxStatus(int);
    void OnPlayVideo(int row);
    void OnFullScreenRsp();
    void OnComboBoxChanged(int index);
    void OnOpenInfoPageReq(QVariant id);
    void OnOccurrencesChanged(QString);
    void updateAlarmGrpInfo(quint64 deviceId);
    void OnAttributeRes();
    void SearchFilter();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void init();
    void CreateConnect();
    void groupDeviceName(const QString& name);
    FaceOperateObj* hubOf(DeviceIteminfo* device) const;
    // The one transport rule; the chain's sends also arm the watchdog and
    // remember the tag the next reply must carry.
    void send(const ZtFaceRequest& kind, const QJsonObject& request);
    void sendChain(const ZtFaceRequest& kind, const QString& msgType, const QString& tag, QJsonObject data,
                   bool withVersion = false);
    void endChain(int message);
    QString numbered(const QString& tag);
    void emptyResult();
    void finishSearch();
    void scheduleRefresh();

    void GetSnapsUUIdByPage();
    void GetSnapedFeaturesId();
    void SnapedFilter();
    void GetSnapedInfoByNoGrpMap(QJsonArray uuids);
    void GetSnapedInfoByGrpMap();
    void GetFaceInfoByGrpId();
    void DelMatchedUUIds(const QJsonArray& matched);
    void GetInfoByTableClick();
    void GetSelPicInfos();
    void endFetch();

    void parseRepeatObj_GetAddedFacesId(QJsonObject data);
    void parseRepeatObj_GetAddedFacesById(QJsonObject data);
    void parseRepeatObj_SearchSnapedFacesGrp(QJsonObject data);
    void parseRepeatObj_GetSnapedFaces(QJsonObject data);
    void parseRepeatObj_GetGrpSnapedFacesById(QJsonObject data);
    void parseRepeatObj_GetSnapedFacesById(QJsonObject data);
    void parseRepeatObj_SearchSnapedFaces(QJsonObject data);
    void parseRepeatObj_GetSnapedFeaturesId(QJsonObject data);
    void parseRepeatObj_FilterSnapedFaces(QJsonObject data);
    void parseRepeatObj_MatchAddedFaces(QJsonObject data);
    void parseRepeatObj_GetInfoByTableClick(QJsonObject data);
    void parseRepeatObj_BackupGetSnapedFacesById(QJsonObject data);
    void openExport(const QList<QJsonObject>& records);
    void playRow(const ZTRepeatVisitorsBaseObj* row, const QVariant& id);
    void setVisitorDetails(ZTRepeatVisitorsObj* v, const QJsonObject& record);
    void forgetVisitors();

    Ui::ZTRepeatVisitors* ui = nullptr;
    QString m_chainTag;          // the numbered MsgId the chain waits for; empty when idle
    QString m_chainStep;         // the step of that request, by its tag without number
    QString m_fetchId;           // the numbered MsgId the visit fetch waits for
    QStringList m_backupIds;     // the numbered MsgIds of backups without an answer yet
    int m_nRequestNo = 0;
    int m_nBatch = 0;            // records asked by the outstanding page request
    bool m_bFetchPending = false; // a visit-records request waits for its answer
    int m_nFetchIndex = 0;       // ids of the clicked visitor requested so far
    bool m_bSearchStarted = false;
    QTimer* m_pWatchdog = nullptr;
    QTimer* m_pFetchWatchdog = nullptr;
    QTimer* m_pRefreshTimer = nullptr;
    QList<ZTRepeatVisitorsObj*> m_oldVisitors; // replaced or merged, freed at the next search
};
