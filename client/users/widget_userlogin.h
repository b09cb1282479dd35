// The login dialog's content: account login (page 0) and the device login
// page (page 1), which holds its fields but logs nobody in yet; page 2 is
// the place of the password change of a device. Ends with result 1 once
// someone is logged in and -1 when it is closed.
//
// A remembered password is never shown or partly edited: the field holds
// placeholder characters of its length, which the first edit replaces as a
// whole; the login then hands back the account's stored form.
#pragma once

#include "ztdevicejob.h"
#include "widget_dialogbase.h"

#include <QPoint>

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QSvgWidget;
class QTimer;
class SSToolButton;
class ZTComboBox;
class ZTDevForCMSLogins;
class ZTUser;
class QKeyEvent;
class DeviceIteminfo;
class Httparam;
class QJsonObject;
class ztLineEdit;

class Widget_UserLogin : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_UserLogin(QWidget* parent, bool switchUser);
    ~Widget_UserLogin() override;

    void setDefaultFouce();
    // true shows the device page; false changes nothing.
    void lastLoginByDevice(bool byDevice);
    QStackedWidget* GetStackWidget() const { return m_pStack; }
    // The candidate account's automatic login; false without one.
    bool IsAutoLogin() const;

public slots:
    void loginResponse();
    void AccountloginResponse();
    void cancelResponse();
    void openUrl(QString link);
    void OnLoginTypeChange();
    void ShowpassWord();
    void OnAccountNameChange(QString name);
    void OnAccountPwdEdit(QString text);
    void OnPwdReset(ResultType result, QObject* object);
    void OnUserComboxIndexChange(int index);
    void removeItemRspForUser(qint64 id);

    // --- the device page (widget_userlogin_device.cpp) ---
    void SendcgiParam(QString realId);
    void HttpCheckRes(QString url, QJsonObject reply);
    void DeviceloginResponse(int mediaPort);
    void recvDevConnectStatus(int status, bool wasOnline, int loginType);
    void OnTimeOut();
    void OnLoginTimeOut(bool cancelled = false);
    void OncgiTimeOut(bool cancelled = false);
    void OnCheckTimerTick();
    void OnLockTick();
    void ResetRealPort();
    void getRealP2PID(QString id);
    void setRealP2PID(QString id);
    void stopGetP2P();
    // The exchange service's reply (on a thread of the network SDK).
    static void NewP2PGetCallBack(const char* reply, void* dialog);
    // The exchange URL for an id, or empty when no usable origin is set.
    static QString exchangeUrl(const QString& id);
    void OnDevComboxIndexChange(int row);
    void removeItemRspForDev(qint64 id);
    void OnDevicePwdChange(QString text);

    // --- a device that demands a new password (widget_userlogin_device.cpp) ---
    void OnDevLoginCancel(void* facade);
    void encVanticInitPasswordApi(int value);
    void GetPasswordRuleRes();
    void getPublicKey();
    void recvGetPasswordResSlot(int index, QJsonObject reply, int error);
    void recvGetPublicKeySlot(int index, QJsonObject reply, int error);
    void recieveChangepwd(QString password);
    void recvEncryPwdChange(QString password, QString cipher);
    void recvSetEncyPwdSuccess(int index, QJsonObject reply, int error);
    void rdyToInitPwd();

signals:
    void sendnewRealP2p(QString id);
    void sendStopGetP2PID();

public:
    // The device object of device-login mode.
    DeviceIteminfo* ResetLoginDev();
    // Whether a new device password waits for the device's answer.
    bool passwordPending() const { return !m_pendingDevPwd.isNull(); }
    // Where the P2P server process listens (the device check and its stop).
    static QString p2pServerUrl(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void fillAccountBox();
    void FillPassword();
    void setCandidate(ZTUser* user);
    bool filledFromMemory() const;

    bool m_switchUser = false;
    QList<ZTUser*> m_accounts;
    std::unique_ptr<ZTUser> m_candidate;
    // A key on the remembered password's placeholders: the field then holds
    // only that key (nothing for a deletion). True when the key was taken.
    bool startFreshPassword(QKeyEvent* key);
    bool m_pwdEdited = false;
    // The placeholders shown for a remembered password.
    QString m_rememberedText;
    bool m_resetDone = false;
    ZTDevForCMSLogins* m_devLogins = nullptr;
    bool m_dragging = false;
    QPoint m_dragFrom;

    // Left panel and frame.
    QFrame* m_pLoginFrame = nullptr;
    QSvgWidget* m_pLabWhiteLogo = nullptr;
    QLabel* m_pLabLogo = nullptr;
    QPushButton* m_LBtnAcountLogin = nullptr;
    QPushButton* m_LBtnDeviceLogin = nullptr;
    QLabel* m_pLabCaption = nullptr;
    SSToolButton* m_pBtnClose = nullptr;
    QStackedWidget* m_pStack = nullptr;
    // Page 0: account login.
    QLabel* m_LabAccountLogin = nullptr;
    ZTComboBox* m_EdtAccountName = nullptr;
    ztLineEdit* m_EdtAccountPwd = nullptr;
    QAction* m_pEyeAction = nullptr;
    QLabel* m_pLabTips = nullptr;
    QCheckBox* m_pChkRememberPwd = nullptr;
    QCheckBox* m_pChkAutoLogin = nullptr;
    QPushButton* m_pBtnAccountLogin = nullptr;
    QLabel* m_LabForgotPwd = nullptr;
    // Page 1: device login (its fields only).
    QLabel* m_LabDeviceLogin = nullptr;
    ZTComboBox* m_EdtDeviceIP = nullptr;
    QLineEdit* m_EdtDevicePort = nullptr;
    QLineEdit* m_EdtDeviceName = nullptr;
    ztLineEdit* m_EdtDevicePwd = nullptr;
    QAction* m_pDevEyeAction = nullptr;
    QCheckBox* m_pChkRemeber = nullptr;
    QLabel* m_pLabDevTips = nullptr;
    QPushButton* m_pBtnDeviceLogin = nullptr;
    // Page 2: the device password change.
    QWidget* m_pChangePwdPage = nullptr;
    // The timers of the device login: progress, time-out, lock countdown, check.
    QTimer* m_pProgressTimer = nullptr;
    QTimer* m_pLoginTimeoutTimer = nullptr;
    QTimer* m_pLockTimer = nullptr;
    QTimer* m_pCheckTimer = nullptr;

    // The device login's state.
    void fillDeviceBox();
    void setDeviceInputsEnabled(bool enabled);
    void startDeviceLogin(DeviceIteminfo* device, const QString& p2pId);
    bool m_knownRemembered = false;
    int m_realPort = 0;
    QString m_realP2PID;
    struct DeviceRecord {
        QString address, user, password;
        quint16 port = 0;
    } m_devRecord;
    bool m_devPwdEdited = false;
    QString m_rememberedDevPwd;
    // A new device password on its way to the device, wiped once the device
    // has answered (taken: it becomes the device's password) or failed.
    QString m_pendingDevPwd;
    Httparam* m_pCheck = nullptr;
    void* m_pExchange = nullptr;
    int m_checkTimeouts = 0;
    int m_progress = 0;
    // The password change of a device.
    void showChangePage();
    void backToDevicePage();
    void takeNewDevicePassword(const QString& password);
    // Makes the new password the device's; false when none is on its way.
    bool takePendingPassword(DeviceIteminfo* device);
    class widget_ChangePwd* m_pChangePwd = nullptr;
    // The device that asked for a new password; the operator may take a
    // while, and the device may be logged out meanwhile.
    DeviceTicket m_facade;
    // The page's answer to a device gone before the new password went out.
    void deviceGoneForPassword();
    QList<QVariant> m_userList;
    std::unique_ptr<class PSW_Vertify_info> m_pPolicy;
    int m_replyCount = 0;
};
