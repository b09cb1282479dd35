// The AI setup tab of the face configuration page: the online AI recorders
// on the left; seven AI functions on the right, each a page of the stack
// that the tab feeds with the device's Range and Get replies and whose Set
// body it posts, one request at a time under the modal wait box, over the
// device's HTTP API (request indexes 28 to 49). A live snapshot of the
// shown channel, at most one picture per 201 ms, is drawn under the rules.
// The copy button writes one device's AI settings and schedules to others.
#pragma once

#include <QSet>

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "ztaifunctions.h"
#include "ztpicturegate.h"
#include "ztwaitbox.h"

class DeviceIteminfo;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class ZTFaceDevBtn;
class ztRulePageBase;
class ztSetupFDWidget;
class ztSetupCCountWidget;
class ztSetupHMWidget;
class ztSetupPVDWidget;
class ztSetupLcdWidget;
class ztSetupPidWidget;
class ztSetupScheduleWidget;
struct PICTURE_RENDER_INFO;

// One AI function of the tab, in the order of the AI function table
// (ZtAiFunctions, whose name and paths it takes): its button and stack page
// (object names), the page's own object name (null: the page names
// itself) and the page's maker.
struct ZtAiSetupFunction {
    int id;
    ZtAiFunctionKind kind;
    const char* button;
    const char* holder;
    const char* page;
    ztRulePageBase* (*make)(QWidget* parent);
    // Range and Get ask for the channel page and a copy sends only the
    // target's online channels (the schedules: neither).
    bool channelConfig;
    // A refused Set names the functions it conflicts with.
    bool namesConflicts;
};
const std::vector<ZtAiSetupFunction>& ztAiSetupFunctions();

class ztSetupWidget : public QWidget
{
    Q_OBJECT
public:
    // The functions by their row in ztAiSetupFunctions(): their place among
    // the AI function table's setup functions.
    enum Function {
        FaceDetection = ZtAiFunctions::place(ZtAiFunctions::onSetup, ZtAiFunctionKind::FaceDetection),
        PedestrianVehicle = ZtAiFunctions::place(ZtAiFunctions::onSetup, ZtAiFunctionKind::PedestrianVehicle),
        Intrusion = ZtAiFunctions::place(ZtAiFunctions::onSetup, ZtAiFunctionKind::Intrusion),
        LineCrossing = ZtAiFunctions::place(ZtAiFunctions::onSetup, ZtAiFunctionKind::LineCrossing),
        CrossCounting = ZtAiFunctions::place(ZtAiFunctions::onSetup, ZtAiFunctionKind::CrossCounting),
        HeatMap = ZtAiFunctions::place(ZtAiFunctions::onSetup, ZtAiFunctionKind::HeatMap),
        Schedule = ZtAiFunctions::place(ZtAiFunctions::onSetup, ZtAiFunctionKind::Schedule),
    };

    explicit ztSetupWidget(QWidget* parent = nullptr);
    ~ztSetupWidget() override;

    // Drops every channel of body's "data"."channel_info" not among keys.
    static void filterNotOnlineChannels(QJsonObject& body, const QList<QString>& keys);
    // The player's picture callback (any thread).
    static void pictureCb(const PICTURE_RENDER_INFO* info, void* user);

    DeviceIteminfo* currentDevice() const;
    int function() const { return currentFunction; }
    int streamChannel() const { return channel; }
    bool streaming() const { return previewHandle != nullptr; }
    bool waiting() const { return m_pWaitBox->isOpen(); }
    bool isCopying() const { return copying; }
    ztSetupFDWidget* fdPage() const;
    ztSetupPVDWidget* pvdPage() const;
    ztSetupCCountWidget* ccPage() const;
    ztSetupHMWidget* hmPage() const;
    ztSetupLcdWidget* lcdPage() const;
    ztSetupPidWidget* pidPage() const;
    ztSetupScheduleWidget* schedulePage() const;
    ztRulePageBase* page(int function) const { return m_pages.value(function); }

    QListWidget* m_pListGroup = nullptr;
    QPushButton* m_pBtnCopyDev = nullptr;
    QList<ZTFaceDevBtn*> m_functionButtons;
    QScrollArea* scrollArea = nullptr;
    QStackedWidget* stackedWidget = nullptr;

public slots:
    void OnSingleClicked(QListWidgetItem* item);
    void btnFDetectionClicked() { openFunction(FaceDetection); }
    void btnPVDetectionClicked() { openFunction(PedestrianVehicle); }
    void btnPIDClicked() { openFunction(Intrusion); }
    void btnLCDClicked() { openFunction(LineCrossing); }
    void btnCCountingClick() { openFunction(CrossCounting); }
    void btnHMapClicked() { openFunction(HeatMap); }
    void btnScheduleClicked() { openFunction(Schedule); }
    void changeBtnState();
    void channelChangeSlot(const QString& channelText);
    void updataDevLogin();
    void refreshTimeOut();
    void HttpRespSlot(int index, QJsonObject reply, int status);
    void copyDevToDevs();
    void stopStream(quint64 deviceId);

protected:
    bool event(QEvent* event) override;

private:
    void init();
    void createConnect();
    void openFunction(int function);
    void saveFunction(int function);
    // Posts request `index`; false when nothing went out.
    bool sendHttpReq(int index);
    void getOnlineChannels(const QJsonObject& reply);
    void getNextHttp();
    void copyDevRes(bool ok, const QString& text);
    void startWaitDialog();
    void stopWaitDialog();
    void startStream(int channel);
    void stopStream();
    void setPixmap(const char* data, int length);
    void setCurrentDevice(DeviceIteminfo* device);
    void onDeviceDestroyed();
    void noDeviceLook();
    void fillList();

    QPointer<DeviceIteminfo> m_curDev;
    QMetaObject::Connection m_replyConnection;
    QMetaObject::Connection m_destroyConnection;
    int currentFunction = 0;
    int channel = -1;
    void* previewHandle = nullptr;
    void* previewFacade = nullptr; // the facade that opened previewHandle
    bool loading = false;
    bool copying = false;
    bool saving = false;
    // The request whose answer the tab waits for (0: none).
    int awaited = 0;
    // Functions the copy's source could not give: no target gets them.
    QSet<int> copySkipped;
    QList<quint64> copyTargets;
    QStringList copyTargetNames; // as the list showed them when chosen
    // What the copy did on each target, for the closing message.
    struct CopyOutcome {
        QString name;
        QStringList written;
        QStringList refused; // "function (why)"
    };
    QList<CopyOutcome> copyOutcomes;
    // Skips the rest of the current target's steps, with why for each.
    void skipCopyTarget(const QString& why);
    QString copyReport(bool* complete) const;
    static QString functionName(int function);
    QString refusalOf(int function, const QJsonObject& reply) const;
    QList<int> requestQueue;
    QList<QString> onlineChannels;
    QList<QString> allChannels;
    QPointer<DeviceIteminfo> deviceBeforeCopy;
    ZtWaitBox* m_pWaitBox = nullptr;

    // One a row of ztAiSetupFunctions().
    QList<ztRulePageBase*> m_pages;

    // At most one snapshot picture per 200 ms (the stream's start counts).
    static ZtPictureGate s_gate;
};
