// The face search page, in one of two modes for its whole life: snapped
// faces, or snapped humans and vehicles. The devices of the channels checked
// in its tree get one tab each; a search asks each device on its own, keeps
// its results per device and shows the selected tab's device 30 at a time.
#pragma once

#include "ztfacesearchreplies.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QVector>

class DeviceIteminfo;
struct ZtFaceRequest;
class FaceOperateObj;
class QAction;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class SSToolButton;
class ZtWaitBox;
class ZTAttributesWidget;
class ZTComparePicWidget;
class ZTFaceDevBtn;
class ZTFacePicWidget;
class ZTFacePlaybackWidget;
class ZTSearchPicWidget;
class ZTXPComboBox;
class ZtDateTimeEdit;
class ztChannelData;
class ztTreeModel;
class ztTreeModelProxy;

struct FaceSearchResult {
    QVariantList uuids;
    QList<QJsonObject> allObjs;
    QList<QJsonObject> pageObjs;
    QList<QJsonObject> comparePics;
};

struct HVSearchResult {
    QVariantList values; // nothing fills it
    QList<QJsonObject> pageObjs;
    QList<QJsonObject> allObjs;
};

struct DevBtnInfo {
    DeviceIteminfo* pDev = nullptr;
    int nPageIndex = 0;
    int nListed = 0; // what the search's count says its list will hold
};

namespace Ui {
struct ZTFaceID
{
    QLineEdit* m_FilterEdit = nullptr;
    QTreeView* m_pGrpTree = nullptr;
    QLabel *m_pLabStartTime = nullptr, *m_pLabEndTime = nullptr;
    ZtDateTimeEdit *m_pDateStart = nullptr, *m_pDateEnd = nullptr;
    QPushButton *m_pBtnAlarmGrp = nullptr, *m_pBtnAttributes = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget *m_pPageFace = nullptr, *m_pPageHuman = nullptr;
    QFrame* m_pFrameComparePic = nullptr;
    QCheckBox* m_pChkAll = nullptr;
    QToolButton *m_pBtnAdd = nullptr, *m_pBtnDel = nullptr;
    QPushButton* m_pBtnChannels = nullptr;
    QScrollArea* scrollArea = nullptr;
    ZTComparePicWidget* m_pComparePic = nullptr;
    SSToolButton *m_pBtnFirst_3 = nullptr, *m_pBtnPrev_3 = nullptr, *m_pBtnNext_3 = nullptr, *m_pBtnLast_3 = nullptr;
    QLineEdit* m_pLinePage_2 = nullptr;
    QLabel* m_pLabPage_3 = nullptr;
    QLabel* m_pLabSimilarity = nullptr;
    QSlider* m_pSliderSimilarity = nullptr;
    QLineEdit* m_pEditSimilarity = nullptr;
    QPushButton *m_pBtnSearch = nullptr, *m_pBtnCompare = nullptr;
    QRadioButton *radioLCD = nullptr, *radioPID = nullptr, *radioPD = nullptr;
    QCheckBox *m_pChkHuman = nullptr, *m_pChkVehicle = nullptr;
    QPushButton* m_pBtnSearchHV = nullptr;
    QFrame* m_pDevBtnFrame = nullptr;
    QHBoxLayout* m_pDevBtnHBox = nullptr;
    QLabel* label = nullptr;
    ZTXPComboBox* m_pSortComboBox = nullptr;
    QToolButton* m_pBtnBackup = nullptr;
    QScrollArea* scrollArea_Search = nullptr;
    ZTSearchPicWidget* m_pSearchPic = nullptr;
    QFrame* m_pPageBtnFrame = nullptr;
    QPushButton* m_pBtnMCompare = nullptr;
    QCheckBox* m_pChkAllEx = nullptr;
    SSToolButton *m_pBtnFirst = nullptr, *m_pBtnPrev = nullptr, *m_pBtnNext = nullptr, *m_pBtnLast = nullptr;
    QLineEdit* m_pEditPage = nullptr;
    QLabel* m_pLabPage = nullptr;
    QStackedWidget* m_pInfoStacked = nullptr;
    ZTFacePlaybackWidget* m_pVideo = nullptr;
    QLabel *m_pLabFaceInfo = nullptr, *m_pLabSnapInfo = nullptr;
    QLabel *m_pLabDevNameEx = nullptr, *m_pLabChEx = nullptr, *m_pLabStartEx = nullptr, *m_pLabSimi = nullptr;
    QLineEdit *m_pEditDevNameEx = nullptr, *m_pEditChEx = nullptr, *m_pEditStartEx = nullptr, *m_pEditSimi = nullptr;
    ZTFacePicWidget* m_pFacePicWidget = nullptr;
    QLabel *m_pLabDevName = nullptr, *m_pLabCh = nullptr, *m_pLabStart = nullptr, *m_pLabID = nullptr,
           *m_pLabType = nullptr;
    QLineEdit *m_pEditDevName = nullptr, *m_pEditCh = nullptr, *m_pEditStart = nullptr, *m_pEditID = nullptr,
              *m_pEditType = nullptr;
    ZTFacePicWidget* m_pHVPicWidget = nullptr;
    QVBoxLayout* leftColumn = nullptr;
    void setupUi(QFrame* page);

private:
    QVBoxLayout* createSearchColumn(QFrame* page);
    QGridLayout* createPeriodFilters(QFrame* page);
    QWidget* createFaceSearchPage();
    QHBoxLayout* createCompareStripButtons();
    QHBoxLayout* createCompareStripPager();
    QHBoxLayout* createSimilarityRow();
    QWidget* createObjectSearchPage();
    QVBoxLayout* createResultColumn(QFrame* page);
    QFrame* createDeviceTabBar(QFrame* page);
    QFrame* createResultPager(QFrame* page);
    QWidget* createFaceDetails();
    QWidget* createObjectDetails();
};
} // namespace Ui

class ZTFaceID : public QFrame
{
    Q_OBJECT
public:
    ZTFaceID(DeviceIteminfo* device, QWidget* parent);
    ~ZTFaceID() override;

    // true: snapped faces; false: humans and vehicles. Called once, right after construction.
    void setFaceSearch(bool face);
    void Get_AllDeviceItemInfo(QList<DeviceIteminfo*>& list, int kind) const;
    DeviceIteminfo* Get_DeviceItemInfo(FaceOperateObj* hub, int kind) const;
    void createDevBtn(QList<DeviceIteminfo*> devices);
    void connectSignal(bool on);
    // Whether the page takes its devices' hub replies (connectSignal).
    bool repliesConnected() const { return m_bSignalsOn; }
    void Get_PicInfo_By_Page(DeviceIteminfo* device, int start);
    void Get_HVPicInfo_By_Page(DeviceIteminfo* device, int start);
    void FacePicSortByTime(QList<QJsonObject>& list) const;
    void setBeforeSwitchPage();

    Ui::ZTFaceID* form() const { return ui; }
    bool m_bFaceSearch = true;
    DeviceIteminfo* m_pCurDev = nullptr;
    QMap<ZTFaceDevBtn*, DevBtnInfo*> m_devBtnMap;
    QMap<DeviceIteminfo*, FaceSearchResult> m_mapFaceResult;
    QMap<DeviceIteminfo*, HVSearchResult> m_mapHVResult;
    int m_nPageCount = 0;
    int m_nCurPage = 0;
    ZtWaitBox* m_pWaitBox = nullptr;
    ZTAttributesWidget* m_pAttributesWidget = nullptr;
    QAction* m_pFilterAction = nullptr;
    ztTreeModelProxy* m_pTreeProxy = nullptr;
    ztTreeModel* m_pGroupModel = nullptr;
    QList<DeviceIteminfo*> m_chkDevList;
    QMap<DeviceIteminfo*, QMap<qint64, bool>> m_devGrpMap;
    DeviceIteminfo* m_pGrpDev = nullptr;
    QVariant m_curPicId = -1;
    static int s_nUIid;
    // The comparison faces by face id; an empty object waits for its details.
    QMap<qint64, QJsonObject> m_mapLibFace;
    QMap<qint64, QJsonObject> m_mapLibFacePage;
    QDateTime m_picBeginTime, m_picEndTime;
    QTime m_curPlayTime;
    int m_nFullScreenCount = 0;

    // Comparison with the library and uploaded pictures.
    void OnCompareReq(QList<QJsonObject> faces);
    void Get_AllFaceId_ByGrpId(DeviceIteminfo* device, QList<qint64> groups);
    void Get_FaceInfo_ByFaceId(DeviceIteminfo* device, QJsonArray ids);
    bool IsHaveFace(QString md5) const;
    void ClearCompareFaceInfo();
    void selPicByLocal(QList<QJsonObject>& pictures);
    void selPicByDevCapture(QList<QJsonObject>& pictures, DeviceIteminfo* device);
    void OnFillComparePicJson(QList<QJsonObject> pictures, QList<DeviceIteminfo*> devices, bool showBusy, QString msgId);
    void DelFaceByMD5(QList<QJsonObject> faces);
    // Picture actions.
    QJsonObject GetPicObjByUUId(QVariant id, int mode) const;
    ztChannelData* getChByPicID(QVariant id, int mode) const;
    ztChannelData* GetChByPicID(QVariant id, int mode) const { return getChByPicID(id, mode); }

public slots:
    void closeTabRespond(ZTFaceDevBtn* btn, bool uncheck = true);
    void createFaceDevBtnRsp(bool faceList);
    void onSwitchDevBtn(ZTFaceDevBtn* button);
    void delDevByIDSlot(quint64 deviceId);
    void OnSearchBtnClick();
    void OnSearchReq();
    void OnHVSearchBtnClick();
    void On_FaceID_Req_Slot(QJsonObject reply);
    void On_Req_Failed_Slot(const QString& msgId);
    void parseFaceObj_SearchSnapedFaces(QJsonObject data);
    void parseFaceObj_GetSnapedFaces(QJsonObject data);
    void parseFaceObj_GetSnapedFacesById(QJsonObject data);
    void parseHVObj_SearchSnapedObjects(QJsonObject data);
    void parseHVObj_GetSnapedObjects(QJsonObject data);
    void parseHVObj_GetSnapedObjectsById(QJsonObject data);
    void updatePageCountRsp(int count);
    void updatePicForPageRsp(DeviceIteminfo* device = nullptr);
    void updateHVPicForPageRsp();
    void OnPageBtnClick();
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();
    void SearchFilter();
    void OnAlarmGrpClick();
    void OnAttributesClick();
    void OnSortComboBoxChanged(int index);
    void OnBackupClick();
    void OnFacePicPageBtnClick();
    void getPicReq();
    void AdjustPage();
    void QuickCompareRsp(QVariant uuid);
    void OnMCompareBtnClick();
    void parseFaceObj_GetAddedFacesId(QJsonObject data);
    void parseFaceObj_GetAddedFacesById(QJsonObject data);
    void OnAddBtnClick();
    void parseFaceObj_Add_ComparePic(QJsonObject data, QString msgId);
    void picClickRsp(QVariant id);
    void OnFullScreenRsp();
    void OnDelBtnClick();
    void setSelAllChkBoxStatus(int state = 0);

signals:
    void removeDevBtn(QWidget* btn);
    // For a host that returns to its previous page; the page itself never asks.
    void goBackMainWidget();
    // A slice of a device's search list was read (read of count records).
    void searchListRead(DeviceIteminfo* device, int read, int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Init();
    void CreateCompareConnect();
    void onStripUploadReq(const QJsonObject& picture);
    void onStripCheckChanged(const QJsonObject& face);
    void onStripFilled();
    bool onPageEditEnter();
    bool onStripPageEditEnter();
    void CreateConnect();
    void onTabClicked(ZTFaceDevBtn* tab);
    void setTabButtonsEnabled(bool on);
    void sendRequest(DeviceIteminfo* device, const ZtFaceRequest& request, const QJsonObject& body);
    void connectHub(DeviceIteminfo* device, bool on);
    void resetPanelAndDetails(bool faceOnly);
    void showNothingFound();
    static FaceOperateObj* hubOf(DeviceIteminfo* device);
    static QList<int> channelsOf(const QList<class ztChannelData*>& checks, DeviceIteminfo* device);
    // Notes the page that the page request starting at `start` asks for;
    // its places in the list.
    ZtFaceSearchReplies::Range askPage(DeviceIteminfo* device, const QList<QJsonObject>& all, int start);

    // A new search: every tab starts again at its first page.
    void beginSearch();
    // The search of a device ended: found something, found nothing, or
    // failed. Once every device searched has ended and none found anything,
    // the page says so, once.
    void searchEnded(DeviceIteminfo* device, bool found, bool failed = false);
    // The device's "Count": false (and said) when it cannot be true.
    bool readCount(DeviceIteminfo* device, const QJsonObject& data, int* count);
    // Drops the device's results after a count it cannot have.
    void dropResults(DeviceIteminfo* device, bool objects);
    // Forgets the device's found faces or objects; its compare pictures stay.
    void forgetResults(DeviceIteminfo* device, bool objects);
    // A search list of thousands of records is read a slice per turn of the
    // event loop, so the page keeps answering; a new search drops the reads
    // under way.
    struct ListRead {
        QPointer<DeviceIteminfo> device;
        QJsonArray records;
        int next = 0;
        FaceSearchResult result;
    };
    void readListSlices();
    void endListRead(ListRead& read);
    QList<ListRead> m_listReads;
    bool m_listSliceQueued = false;
    quint64 m_listReadRound = 0;

    Ui::ZTFaceID* ui;
    // The "MsgId" (a request number appended) of the one search, index or
    // page reply each device is awaited for; any other reply of those kinds
    // (a late one, a second copy) changes nothing.
    QMap<DeviceIteminfo*, QString> m_awaited;
    quint64 m_requestNo = 0;
    // The page each device's last page request asked for, and the page whose
    // tiles the grid shows (0: none): a failed page turn puts the pager back.
    QMap<DeviceIteminfo*, int> m_askedPage;
    QMap<DeviceIteminfo*, ZtFaceSearchReplies::Range> m_askedRange;
    int m_shownPage = 0;
    void pageShown(DeviceIteminfo* device);
    void pageNotShown(DeviceIteminfo* device);
    void chainStepFailed(DeviceIteminfo* device, const QString& tag);
    void onWaitTimedOut();
    QSet<DeviceIteminfo*> m_searching;
    bool m_searchFound = false;
    bool m_searchNothing = false;
    bool m_bRebuilding = false;
    bool m_bSignalsOn = true;
    // The ids of the last details request of the strip page.
    QList<qint64> m_askedFaceIds;
};
