// The live attendance board: one face device at a time, its clock, login
// state, live video of the theme's channels, a summary tile per face group
// and a card per person the device recognised today. A lookup cycle (face ids
// per theme group, today's matched snapshots in pages, the library records of
// the persons seen) rebuilds tiles and cards; pushed faces keep them current
// in between. One request of a cycle is outstanding at a time.
#pragma once

#include "ztattendanceboardtypes.h"
#include "ztattendanceobj.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTime>
#include <QWidget>

#include <memory>
#include <vector>

class DeviceIteminfo;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SSToolButton;
class ztAISceneScreen;
class ztAISceneWidgetShow;
class ztAIsceneAttendancedata;
class ztChannelData;
class ztSelectDeviceLabel;

class ztAISceneAttendance : public QWidget
{
    Q_OBJECT
public:
    explicit ztAISceneAttendance(QWidget* parent);
    ~ztAISceneAttendance() override;

    void setDisplaybar(bool show);

    void setcurGroupChannel(quint64 deviceId);
    void setCurCommuteTime();
    void setcurGroupdata();
    void saveDeviceInfo();
    static bool caseInsensitiveLessThan(AttendancePicInfo* a, AttendancePicInfo* b);

    void OnAttendanceSearchReq();
    void GetAttendanceSnapsByPage();
    void setPicInfo(const QJsonArray& snapshots);
    void GetFaceInfoByPage();
    void GetFaceInfoById(const QList<qint64>& ids);
    bool isHave(qint64 id) const { return m_listKnownFaceId.contains(id); }
    void OnSearchOk();

    // Whether a cycle has a request outstanding.
    bool cycleBusy() const { return !m_waitingFor.isEmpty(); }
    // Whether the cards and counts of a cycle's end are still being made.
    bool cardsBuilding() const { return bool(m_build); }
    // Whether the first page of new cards is still coming into view, a few a turn.
    bool cardsPlacing() const { return m_bPlacing; }
    DeviceIteminfo* currentDevice() const { return m_pCurDevice.data(); }
    // Pushed faces waiting to be read, and those left out since the board
    // was made (the queue was full).
    int queuedPushes() const { return m_queuedPushes; }
    // Today's sightings the board holds of a person: the cycle's and the
    // pushed ones the device has not given back yet.
    int sightingsOf(qint64 person) const;
    qint64 droppedPushesTotal() const { return m_droppedPushTotal; }

    // --- the form
    ztSelectDeviceLabel* m_pLabCustomName = nullptr;
    QLabel* m_pLabStatus = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    QPushButton* m_pBtnSetup = nullptr;
    QLabel* m_pLabTime = nullptr;
    QLabel* m_pLabDate = nullptr;
    QLabel* m_pLabWeek = nullptr;
    ztAIsceneAttendancedata* m_pWidAllGroupdata = nullptr;
    QWidget* widget = nullptr;
    QWidget* widget_2 = nullptr;
    QWidget* widget_3 = nullptr;
    ztAISceneScreen* m_pWidPreview = nullptr;
    QPushButton* m_pBtnRayout1 = nullptr;
    QPushButton* m_pBtnRayout4 = nullptr;
    QPushButton* m_pBtnSelectChn = nullptr;
    ztAISceneWidgetShow* m_pWidGroup = nullptr;
    SSToolButton* m_pBtnPrve_3 = nullptr;
    SSToolButton* m_pBtnNext_3 = nullptr;
    QPushButton* m_pBtnSelectGro = nullptr;
    ztAISceneWidgetShow* m_pWidFaceShow = nullptr;
    SSToolButton* m_pBtnPrve_2 = nullptr;
    SSToolButton* m_pBtnNext_2 = nullptr;
    QLineEdit* m_pEditPage_2 = nullptr;
    QLabel* m_pLabPage_2 = nullptr;

    // --- state
    bool m_bLayout4 = true;
    int m_nPicPageCount = 0;
    // The card page the operator chose (1 the first); kept while faces come.
    int m_nPicPage = 1;
    int m_nGroupPageIndex = 0;
    int m_nPicPageSize = 6;
    int m_nGroupPageSize = 4;
    QTime m_OnDutyTime;
    QTime m_OffDutyTime;
    QList<qint64> m_listNewFaceId;
    qint64 m_nCurGroupId = 0;
    QMap<qint64, QJsonArray> m_mapGroupFaceId;
    QList<qint64> m_listGroupId;
    QList<ztChannelData*> m_listChannel;
    QJsonArray m_arrAllFaceId;
    QMap<qint64, ZTAttendanceObj*> m_mapAttendanceObj;
    QMap<qint64, AttendanceStruct*> m_mapGroupData;
    QList<AttendanceStruct*> m_listGroupData;
    QList<AttendancePicInfo*> m_listPicInfo;
    // The card of each person of m_listPicInfo.
    QHash<qint64, AttendancePicInfo*> m_cardOf;
    QPointer<DeviceIteminfo> m_pCurDevice;
    QTimer* m_pClockTimer = nullptr;
    QTimer* m_pFaceInfoTimer = nullptr;
    // A step's request that never answers (an SDK-session request) ends the cycle.
    QTimer* m_pStepWatchdog = nullptr;

    int m_nSnapRemain = 0;
    int m_nSnapStartIndex = 0;
    int m_nFaceInfoRemain = 0;
    int m_nFaceInfoPageIndex = 0;
    QJsonArray m_arrMatchedFaceId;
    QList<QJsonObject> m_listFaceInfo;
    QSet<qint64> m_listKnownFaceId;
    // The day the cards are of (the client's clock).
    QDate m_today;

signals:
    void toSetupWidget(DeviceIteminfo* device);
    void toSearchWidget(DeviceIteminfo* device);
    // A cycle rebuilt the cards and tiles, or ended early.
    void cycleFinished();

public slots:
    void windowBaseMoveRes();
    void curDeviceattendanceChange(QJsonObject face);
    // A push's faces, all at once: queued (bounded) and read a slice a turn.
    void takePushedFaces(QJsonArray faces);
    void curDeviceChange(DeviceIteminfo* device);
    void OnAttendanceGroupPicAdd();
    void switchScreenLayout1();
    void switchScreenLayout4();
    void Attendance_rspSlot(QJsonObject reply);
    void onPrveClicked();
    void onNextClicked();
    void onDataPrveClicked();
    void onDataNextClicked();
    void onSearchClicked();
    void onSetupClicked();
    void onRefreshClicked();
    void setCurDeviceStatus();
    void onSelectChannel();
    void onSelectGroup();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateWidget();
    void init();
    void CreateConnect();
    void onClockTick();
    void onDeferredLookup();
    void onStepFailed();
    void onDeviceDeleted(quint64 id);
    void connectDevice(DeviceIteminfo* device, bool on);
    void applyStatus(bool loggedIn);
    void setLayoutIcons();
    void reserveClockWidths();
    // Sends one request of the board; a cycle's step waits for its reply.
    bool sendRequest(const QString& msgType, const QString& msgId, const QJsonObject& data, bool step);
    void stepAnswered();
    static void placePicker(QWidget& frame, QWidget* button, double drop);
    void startCycle();
    void showCards(int from, int to);
    void showGroups(int from, int to);
    // The operator's page again (clamped to the pages there are now).
    void showShownPage();
    // The first card of the operator's page among `cards` (clamped).
    int pageStart(int cards) const;
    void refillGroupList();
    void cardTimes(const ZTAttendanceObj* o, QTime& on, QTime& off) const;
    QList<ZTAttendanceObj::HumanType> todaysSightings(const ZTAttendanceObj* o) const;
    void clearCards();
    struct CardBuild;
    bool buildStep(CardBuild& b);
    void countPerson(CardBuild& b, qint64 id);
    void buildSlice();
    void finishBuild();
    void placeSlice();
    void disposeSlice();
    void cancelBuild();
    void showPageCount();
    QSet<qint64> themeFaceIds() const;
    int pageNumber() const;
    void pagingDone();
    void finishCycle();
    void keepPushed(bool confirm);
    void clearCycle();
    void retirePersons();
    void drainPushes();
    // One pushed face; true when a card took new times.
    bool takeFace(const QJsonObject& face);
    void moveCard(AttendancePicInfo* card);
    static bool keepPushedSighting(QList<ZTAttendanceObj::HumanType>& kept, const ZTAttendanceObj::HumanType& r);

    QString m_waitingFor;      // MsgId of the cycle's outstanding request, as sent
    QString m_waitingStep;     // the step it is (its MsgId without the request number)
    quint32 m_nRequestNo = 0;  // numbers every step's MsgId, so a late reply is known
    bool m_bRestartPending = false;
    QSet<qint64> m_requestedNew; // ids looked up since the last tick
    QMetaObject::Connection m_failConnection;
    // The cards and counts of a cycle's end, made a slice per turn of the
    // event loop; what shows stays until they are done.
    std::unique_ptr<CardBuild> m_build;
    QTimer* m_pBuildTimer = nullptr;
    // The first page's cards shown a few a turn after a build.
    bool m_bPlacing = false;
    int m_nCardsPlaced = 0;
    // What a build leaves (its tables, the last cards' records), freed a piece a turn.
    QList<AttendancePicInfo*> m_retiredCards;
    std::vector<std::unique_ptr<CardBuild>> m_spentBuilds;
    QTimer* m_pDisposeTimer = nullptr;
    // What a cycle gathers; what shows (the ids, persons and library records
    // above) stays as it is until the cycle has all of it, so pushed faces
    // and the deferred lookup keep working on the shown cards meanwhile.
    QJsonArray m_cycleAllFaceId;
    QMap<qint64, QJsonArray> m_cycleGroupFaceId;
    QMap<qint64, ZTAttendanceObj*> m_cycleObj;
    QList<QJsonObject> m_cycleFaceInfo;
    // Today's pushed sightings that no search of the device has given back
    // yet: a face pushed just now is not in the device's search result.
    QHash<qint64, QList<ZTAttendanceObj::HumanType>> m_pushedToday;
    QList<ZTAttendanceObj*> m_retiredObjs;
    // Pushed faces not read yet: a push's array and the part of it taken.
    struct PushBatch {
        QJsonArray faces;
        int at = 0;
        int end = 0;
    };
    QList<PushBatch> m_pushQueue;
    int m_queuedPushes = 0;
    int m_droppedPushes = 0; // since last said
    qint64 m_droppedPushTotal = 0;
    QTimer* m_pPushTimer = nullptr;
    // Pushes left out are said on this page while they happen: at once,
    // then at most once a minute (this timer) while they go on.
    QTimer* m_pDropNoticeTimer = nullptr;
    void sayDroppedPushes();
    // A device's ids and counts that are no whole numbers are left out and
    // said, once a device for each text.
    QJsonArray wholeIds(const QJsonArray& ids);
    QList<QJsonObject> wholeIdRecords(const QJsonArray& records);
    void sayNotWhole(int text, int n);
    QSet<int> m_saidNotWhole;
};
