// The AI alarm linkage page (tab 2 of the face configuration page): the
// online AI recorders on the left; on the right the linked functions of the
// AI function table (ZtAiFunctions), in its order and by its names, each
// read from and written to the device over its HTTP API, one request at a
// time under the modal wait box. Requests carry the indexes 8 to 27 and
// their replies come back under the same index.
#pragma once

#include "ztaifunctions.h"
#include "ztwaitbox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class DeviceIteminfo;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class ztalarmFDdelegate;
class ztalarmFDmodel;
class QTableView;
class QTimeEdit;
class ZTAlarmConfigBtn;
class ZTFaceDevBtn;

class ztAlarmWidget : public QWidget
{
    Q_OBJECT
public:
    // Channel -> linkage key -> range object / stored value.
    using RangeMap = QMap<QString, QMap<QString, QJsonObject>>;
    using ValueMap = QMap<QString, QMap<QString, QVariant>>;
    using PolicyRows = QMap<int, QMap<QString, QVariant>>;

    explicit ztAlarmWidget(QWidget* parent = nullptr);
    ~ztAlarmWidget() override;

    // Device key "CH1" <-> shown channel name.
    static QString channelName(const QString& key);
    static QString channelKey(const QString& name);
    // Alarm output names and their display form.
    static QString outputShown(const QString& name);
    static QString outputName(const QString& shown);
    // A number of seconds as a label and back.
    static QString timeLabel(const QString& seconds);
    static int labelSeconds(const QString& label);
    // The policy table's height for a frame height and a row count.
    static int tableHeight(int frameHeight, int rows);

    // Reading steps and bodies.
    void analysisRange(RangeMap& range, const QJsonObject& reply);
    void analysisData(ValueMap& values, const QJsonObject& reply);
    void analysisValue(PolicyRows& rows, const QJsonObject& reply);
    void analysisFARange(const QJsonObject& reply);
    void analysisFAData(const QJsonObject& reply);
    QJsonObject getJsonObject(int kind);
    // The path and body of a request index; empty path outside 8 to 27.
    bool requestOf(int index, QString& path, QJsonObject& body);

    void updateSharedInterface(int function, QString channel);
    void saveChannelConfig(int function, const QString& channel);
    void updateFAInterface();
    void saveFAConfig();
    void updateInterfacedetection(int function);
    // Persistent cell editors of every row up to lastRow.
    void paintEditor(int lastRow);
    // The FDGroup Modify body.
    QJsonObject policyBody() const;
    static bool modifySucceeded(const QJsonObject& reply);
    // A function's Set: "success", with a "Result" that reads as done where
    // one is given; and what a refusal says.
    static bool writeSucceeded(const QJsonObject& reply);
    static QString refusalOf(const QJsonObject& reply);

    DeviceIteminfo* currentDevice() const;
    int currentFunction() const { return m_nFunction; }
    bool waiting() const { return m_pWaitBox->isOpen(); }

    // The form (object names as the controls').
    QListWidget* m_pListGroup = nullptr;
    QPushButton* m_pBtnCopyDev = nullptr;
    ZTFaceDevBtn* m_pBtnFaceDetection = nullptr;
    ZTFaceDevBtn* m_pBtnAttrDetection = nullptr;
    ZTFaceDevBtn* m_pBtnHVDetection = nullptr;
    ZTFaceDevBtn* m_pBtnPID = nullptr;
    ZTFaceDevBtn* m_pBtnLCD = nullptr;
    ZTFaceDevBtn* m_pBtnCrossCounting = nullptr;
    ZTFaceDevBtn* m_pBtnFaceAttendance = nullptr;
    QList<ZTFaceDevBtn*> m_functionButtons;
    QStackedWidget* StackedWidget = nullptr;
    // Page 0.
    QWidget* m_FDwidget = nullptr;
    QTableView* m_FDtabelView = nullptr;
    ztalarmFDmodel* m_pFDModel = nullptr;
    ztalarmFDdelegate* m_pFDDelegate = nullptr;
    QLabel* m_pLaNopermission = nullptr;
    QPushButton* m_pBtnFDSave = nullptr;
    QPushButton* m_pBtnFDRefresh = nullptr;
    // Page 1.
    QWidget* scrollArea_shared = nullptr;
    QLabel *m_pLaChannel = nullptr, *m_pLaBuzzer = nullptr, *m_pLaLatchTime = nullptr, *m_pLaPostRecording = nullptr,
           *m_pLaAlarmType = nullptr, *m_pLaRecordChannel = nullptr, *m_pLaResHint = nullptr;
    QComboBox *m_pComboxChannel = nullptr, *m_pComboxBuzzer = nullptr, *m_pComboxLatchTime = nullptr,
              *m_pComboxPostRecording = nullptr, *m_pComboxAlarmType = nullptr;
    QMap<QString, ZTAlarmConfigBtn*> m_switches; // linkage key -> switch
    QMap<QString, QLabel*> m_switchLabels;
    ZTAlarmConfigBtn* m_pBtnEnableRecord = nullptr;
    QCheckBox* m_pCboxAll = nullptr;
    QGridLayout* m_BtnLayout = nullptr;
    QPushButton *m_pBtnSharedSave = nullptr, *m_pBtnSharedCopy = nullptr, *m_pBtnSharedRefresh = nullptr,
                *m_pBtnSharedAlarmOut = nullptr;
    QMap<QPushButton*, QString> m_recordButtons;
    int m_nRecordTicked = 0;
    QString m_strCurChannel;
    // Page 2.
    QWidget* scrollArea_FA = nullptr;
    QLabel *m_pLaEnable = nullptr, *m_pLaEmailTime = nullptr, *m_pLaOnWork = nullptr, *m_pLaOffWork = nullptr,
           *m_pLaMode = nullptr, *m_pLaWorkingDays = nullptr, *m_pLaFAChannel = nullptr, *m_pLaGroup = nullptr,
           *m_pLaFAResHint = nullptr;
    ZTAlarmConfigBtn* m_pBtnEnable = nullptr;
    QTimeEdit *m_pTeditSendEmail = nullptr, *m_pTeditOnWork = nullptr, *m_pTeditOffWork = nullptr;
    QComboBox *m_pComBoxMode = nullptr, *m_pComBoxSubMode = nullptr;
    QCheckBox *m_pCboxAllDays = nullptr, *m_pCboxAllChannel = nullptr, *m_pCboxAllGroup = nullptr;
    QHBoxLayout *m_DaysLayout = nullptr, *m_GroupLayout = nullptr;
    QGridLayout* m_ChannelLayout = nullptr;
    QPushButton *m_pBtnFASave = nullptr, *m_pBtnFARefresh = nullptr;

    // Stored data.
    // By function: the shared ones, from 1.
    RangeMap m_range[ZtAiFunctions::count(ZtAiFunctions::onShared) + 1];
    ValueMap m_values[ZtAiFunctions::count(ZtAiFunctions::onShared) + 1];
    QMap<QString, QJsonObject> m_FARange;
    QMap<QString, QVariant> m_FAData;
    PolicyRows m_policy;
    QMap<QString, QString> m_dayMap; // day text -> "Mon." ...
    int m_nDays = 0, m_nChannels = 0, m_nGroups = 0;
    bool m_bRefresh = false, m_bSave = false, m_bCopy = false;
    int m_nFrameHeight = 0;

public slots:
    void updataDevLogin();
    void OnSingleClicked(QListWidgetItem* item);
    void OnFaceDetectionChick();
    void OnAttrDetectionChick();
    void OnHVDetectionChick();
    void OnPIDChick();
    void OnLCDChick();
    void OnCrossCountingChick();
    void OnFaceAttendanceChick();
    void HttpRespSlot(int index, QJsonObject reply, int status);
    void OnCheckBoxAllChick(int state);
    void currentChannelChange(const QString& channel);
    void OnSharedSaveChick();
    void OnSharedCopyChick();
    void OnSharedRefreshChick();
    void OnSharedAlarmOutChick();
    void currentModeChange(const QString& text);
    void currentSubModeChange(const QString& text);
    void OnCBoxAllDaysChick(int state);
    void OnCBoxAllChannelChick(int state);
    void OnCBoxAllGroupChick(int state);
    void setFAWidgetStatus(bool on);
    void copyDevToDevs();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void init();
    void createConnect();
    void buildPage0();
    QWidget* newScrollPage(const QString& pageName, const QString& scrollName, const QString& contentName,
                           QWidget*& content);
    void buildPage1();
    void buildPage2();
    void openFunction(int function);
    bool hasCapability(int function) const;
    // Posts request `index`; false when nothing could be posted.
    bool sendHttpReq(int index);
    // Sets the flag, posts and waits; an action that could not post ends at once.
    void startRequest(int index, bool save);
    void refreshTimeOut();
    void hideWidget();
    void changeBtnState();
    void startWaitDialog();
    void stopWaitDialog();
    void drowTable();
    void forgetDevice();
    void setCurrentDevice(DeviceIteminfo* d);
    void getNextHttp();
    void copyDevRes(bool ok);
    void refuseWrite(int index, const QString& why);
    // A write's answer: noted for its copy target, or said for a save.
    void writeAnswered(int index, bool ok, const QJsonObject& reply);
    void skipCopyTarget(const QString& why);
    void onDeviceDestroyed();
    void onRecordToggled(bool on);
    void copyChannels(const QString& source, const QStringList& targets);
    void onDayState(int state);
    void onChannelState(int state);
    void onGroupState(int state);
    QList<QCheckBox*> faBoxes() const;
    QStringList allowed(const QString& key) const;
    void setSpacer(QSpacerItem* s, bool expanding);

    QPointer<DeviceIteminfo> m_curDev;
    QPointer<DeviceIteminfo> m_pPrevDev; // shown before a copy
    QList<int> m_copyQueue;
    QList<quint64> m_copyTargets;
    QSet<int> m_copySkip; // writes left out of a copy
    QMap<quint64, QString> m_copyNames; // the targets' names, to say what was not done
    quint64 m_copyWriting = 0;           // the target being written, 0 while the source is read
    // Per target, in the order written: the functions written and those
    // not, each with its reason.
    struct CopyOutcome {
        QString name;
        QStringList written, refused;
    };
    QList<CopyOutcome> m_copyOutcomes;
    // The request whose answer the page waits for (0: none); any other
    // answer, and a second copy of this one, is dropped.
    int m_awaited = 0;
    QMetaObject::Connection m_replyConnection;
    QMetaObject::Connection m_destroyConnection;
    int m_nFunction = -1;
    ZtWaitBox* m_pWaitBox = nullptr;
    QMap<QString, QSpacerItem*> m_sharedSpacers; // by row key, "hint" for the hint row
    QList<QSpacerItem*> m_FASpacers;
    QSpacerItem* m_pFAHintSpacer = nullptr;
};
