// The AI setup tab of the face configuration page: the online AI recorders
// on the left; seven AI functions on the right, each a page of the stack
// that the tab feeds with the device's Range and Get replies and whose Set
// body it posts, one request at a time under the modal wait box, over the
// device's HTTP API (request indexes 28 to 49). A live snapshot of the
// shown channel, at most one picture per 201 ms, is drawn under the rules.
// The copy button writes one device's AI settings and schedules to others.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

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
class ztSetupRulePage;
class ztSetupLcdWidget;
class ztSetupPidWidget;
class ztSetupScheduleWidget;
struct PICTURE_RENDER_INFO;

class ztSetupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztSetupWidget(QWidget* parent = nullptr);
    ~ztSetupWidget() override;

    // The conflict message of a refused Set.
    static QString analysisRes(const QJsonObject& reply);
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
    ztSetupFDWidget* fdPage() const { return m_pFD; }
    ztSetupPVDWidget* pvdPage() const { return m_pPVD; }
    ztSetupCCountWidget* ccPage() const { return m_pCC; }
    ztSetupHMWidget* hmPage() const { return m_pHM; }
    ztSetupLcdWidget* lcdPage() const { return m_pLcd; }
    ztSetupPidWidget* pidPage() const { return m_pPid; }
    ztSetupScheduleWidget* schedulePage() const { return m_pSchedule; }
    // The line-crossing (3) or intrusion (2) page, else null.
    ztSetupRulePage* rulePage(int function) const;
    QWidget* page(int function) const;

    QListWidget* m_pListGroup = nullptr;
    QPushButton* m_pBtnCopyDev = nullptr;
    QList<ZTFaceDevBtn*> m_functionButtons;
    QScrollArea* scrollArea = nullptr;
    QStackedWidget* stackedWidget = nullptr;

public slots:
    void OnSingleClicked(QListWidgetItem* item);
    void btnFDetectionClicked() { openFunction(0); }
    void btnPVDetectionClicked() { openFunction(1); }
    void btnPIDClicked() { openFunction(2); }
    void btnLCDClicked() { openFunction(3); }
    void btnCCountingClick() { openFunction(4); }
    void btnHMapClicked() { openFunction(5); }
    void btnScheduleClicked() { openFunction(6); }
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
    // Range, Get and show of a page by function.
    void parseRange(int function, const QJsonObject& reply);
    void parseData(int function, const QJsonObject& reply);
    void showPage(int function);
    QJsonObject setBody(int function) const;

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

    ztSetupFDWidget* m_pFD = nullptr;
    ztSetupPVDWidget* m_pPVD = nullptr;
    ztSetupCCountWidget* m_pCC = nullptr;
    ztSetupHMWidget* m_pHM = nullptr;
    ztSetupPidWidget* m_pPid = nullptr;
    ztSetupLcdWidget* m_pLcd = nullptr;
    ztSetupScheduleWidget* m_pSchedule = nullptr;

    // At most one snapshot picture per 200 ms (the stream's start counts).
    static ZtPictureGate s_gate;
};
