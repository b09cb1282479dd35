// The live counts view of the people-counting page: the channel and group
// pages (the group's tiles or its map), the group list, the operating row
// (layouts, pages, overlays, clearing), the counts panel or the occupancy
// board full screen on request, and today's hourly counts. Every number is
// the device's.
#pragma once

#include "ztscenereplies.h"

#include "ztscenecounts.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "deviceiteminfo.h"
class QHBoxLayout;
class QLabel;
class QLineEdit;
class ztAISceneScreen;
class ztChannelData;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QVBoxLayout;
class SSToolButton;
class ZTVideoScreenLayoutMenu;
class ZTXPComboBox;
class ztSceneAdvertising;
class ztSceneGroupEmap;
class ztSceneSingleEmap;

class ztSceneGroupChannel : public QWidget
{
    Q_OBJECT
public:
    explicit ztSceneGroupChannel(QWidget* parent);
    ~ztSceneGroupChannel() override;

    void setCurDevice(DeviceIteminfo* device);
    // 0 channel page, 1 group page; other values do nothing.
    void setCurScreen(int page);
    int curScreen() const;
    void setDisplaybar(bool on);
    void holdGroupStreams();
    void setImageMaplist(const QMap<QString, QByteArray>& pictures);

    void analyseGetCCScenario(const QJsonObject& reply, bool liveShown);
    void analyseSearchCCScenario(const QJsonObject& reply);
    void analyseGroupChannel(quint64 groupId);
    // Hands the channel records to the tiles and the panel.
    void showChannelRecords(const QList<displayNumbar>& records);
    // The current group's map: fetched on entering map mode and on a group
    // change in it; the reply read into the one map data.
    void getCCGroupEmap();
    void analyseGroupEmapCCScenario(const QJsonObject& reply);
    void tableViewInit();

    bool isFullScreen() const { return m_bFullScreen; }
    bool isBoardMode() const { return m_bBoardMode; }
    bool isMapMode() const;
    QWidget* countsPanel() const { return m_pWidDisplay; }
    // The eight controls of the operating row.
    QList<QWidget*> operatingControls() const;

    // Form (object names fixed).
    ztAISceneScreen* m_ChannelScreen = nullptr;
    ztAISceneScreen* m_GroupScreen = nullptr;
    SSToolButton* m_pBtnLayout = nullptr;
    SSToolButton* m_pBtnPrve = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_pBtnShowInfo = nullptr;
    QLineEdit* m_pEditPage = nullptr;
    QLabel* m_pLabPage = nullptr;
    QStackedWidget* stackedWidget_2 = nullptr;
    QStackedWidget* stackedWidget_3 = nullptr;
    QWidget* m_pWidDisplay = nullptr;
    QLabel* m_pLabGroup = nullptr;
    ZTXPComboBox* m_pComGroup = nullptr;
    QLabel* m_pLabMode = nullptr;
    QToolButton* m_pBtnLive = nullptr;
    QToolButton* m_pBtnMap = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    ztSceneGroupEmap* m_GroupEMap = nullptr;
    ztSceneAdvertising* m_pWidAdvertising = nullptr;
    ZTVideoScreenLayoutMenu* m_pLayoutMenu = nullptr;
    ztSceneSingleEmap* m_pSingleEmap = nullptr;
    QLabel* m_pLabCh = nullptr;
    QLabel* label = nullptr; // the icon
    QLabel* m_pLabPlease = nullptr;
    QLabel* m_pIntAvailable = nullptr;
    QLabel* m_pLabAvailable = nullptr;
    QLabel* m_pIntStay = nullptr;
    QLabel* m_pIntEnter = nullptr;
    QLabel* m_pIntExit = nullptr;
    QLabel* m_pLabStay = nullptr;
    QLabel* m_pLabEnter = nullptr;
    QLabel* m_pLabExit = nullptr;
    SSToolButton* m_pBtnadvertising = nullptr;
    SSToolButton* m_pBtnClearOne = nullptr;
    SSToolButton* m_pBtnClearAll = nullptr;
    QTableView* m_DatatableView = nullptr;

    // State read by the tests and the group map.
    QMap<quint64, QString> m_groupNames;
    QMap<quint64, QJsonObject> m_groupObjs;
    QList<displayNumbar> m_channelRecords; // the channels of the last counts read
    QMap<quint64, QList<SceneBucket>> m_chnHours, m_grpHours;
    QDate m_hoursDay; // the day the hours were read for
    QMap<quint64, displayNumbar> m_chnDetail;
    // The icon shown in the panel ("faceID/human_green" ...).
    QString m_iconName;

signals:
    void startWaitsig(QWidget* over);
    // The counts chosen to be cleared ("data" of the clear request).
    void clearCounts(QJsonObject data);
    void togetImage();
    void toSetupWidget();

public slots:
    void windowBaseMoveRes();
    void showLayoutMenu();
    void switchScreenLayout(int index);
    void onShowInfoClicked();
    void SetCCGroupEmap();
    void setnumber(const displayNumbar* record);
    void analyseAppealobj(const QJsonObject& report);
    void changeCurGroup(int index);
    void onClickedAdvertising();
    void onClearAllClicked();
    void onClearOneClicked();
    void ImageConfigChangeSlot(bool advertisingOn, bool stretched, int seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    QStackedWidget* createScreenPages();
    QHBoxLayout* createGroupModeRow(QWidget* page6);
    QHBoxLayout* createScreenToolBar();
    QWidget* createCountPanel();
    QWidget* createCountDisplay();
    QHBoxLayout* createCountCaption();
    QVBoxLayout* createCountFigures();
    void setFormLooks();
    void connectForm();
    void setPanelState(const displayNumbar& r);
    void setZoom(bool full);
    void setIcon(const QString& name);
    quint64 selectedGroup() const;
    void postClear(const QJsonObject& data);
    QList<ztChannelData*> channelsOf(const QList<quint64>& numbers) const;
    ztAISceneScreen* shownGrid() const;
    void setMapMode(bool map);

    QPointer<DeviceIteminfo> m_pCurDevice;
    QMetaObject::Connection m_pushConnection;
    QStandardItemModel* m_pModel = nullptr;
    QStackedWidget* m_pFullParent = nullptr;
    bool m_bFullScreen = false;
    bool m_bBoardMode = false;
    bool m_bShowInfo = true;
    bool m_bShown = false;
    // The records last handed out, kept until the next set.
    displayNumbar m_groupRecord;
    QList<displayNumbar> m_memberRecords;
    // Each group as last pushed since the group objects were read: a push
    // that repeats it changes nothing.
    QHash<quint64, QJsonObject> m_lastGroupPush;
};
