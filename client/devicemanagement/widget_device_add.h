// The add and modify device dialog content: name, login by address or by
// device ID, protocol, port, user and password, checked against the other
// configured devices. Modify mode edits a copy of the configured device, so
// a refused or cancelled edit leaves the device as it was; the copy goes to
// the caller with result 1 and is the caller's then.
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>

class DeviceIteminfo;
class httpObj;
class widget_ChangePwd;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class ZTXPComboBox;
class ztLineEdit;

class Widget_Device_Add : public Widget_DialogBase
{
    Q_OBJECT
public:
    // device null: add mode.
    Widget_Device_Add(QObject* device, QWidget* parent);
    ~Widget_Device_Add() override;

    void setDefaultFouce();

    // The object handed on with result 1 (the new device, or the edited copy).
    DeviceIteminfo* device() const { return m_pDevice; }
    bool isModifyMode() const { return m_bModify; }
    // The last input error shown at a field (empty when none).
    QString lastInputError() const { return m_lastTip; }

    // Classifies a typed ID; see the routines' comments.
    static void setDeviceLoginType(bool& isAddress, int& loginType, int& port, QString& unused, QString& id);
    static bool isZTTypeP2P(const QString& id);
    static void setVANTICdevLoginType(bool& isAddress, int& loginType, int& port, QString& unused, QString id);

    bool m_bNameChanged = false;

public slots:
    void addDevice();
    void Canceladd();
    void ShowpassWord();
    void ModifyLoginType(int index);
    void ModifyAgreementType(int index);
    void OnDevicePwdEdit(const QString& text);
    // The device's answers to the add: whether it waits for its first
    // password (139), and to the password set (119).
    void recaddHttpResp(int index, QJsonObject reply, int result);
    // The first-password page's result: empty finishes without a change.
    void changePwdResp(QString password);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    // Fills the fields from the device being modified.
    void Init();
    bool checkInput();
    void showInputError(QWidget* field, const QString& text);
    void countdownTick();
    // Hands the device on with result 1.
    void finishAdd();

    DeviceIteminfo* m_pDevice = nullptr;  // the object edited here
    DeviceIteminfo* m_pOrigin = nullptr;  // the configured device (modify mode)
    bool m_bModify = false;
    bool m_bPwdEdited = true;
    bool m_bHandedOn = false;
    QString m_lastTip;
    QString m_sentPassword; // the first password sent, until the device answers
    bool m_bAsked = false;  // the device was asked whether it waits for one
    httpObj* m_pHttp = nullptr;
    widget_ChangePwd* m_pChangePwd = nullptr;

    QStackedWidget* m_pStack = nullptr;
    QWidget* m_pDevPage = nullptr;
    QLabel* labDevice = nullptr;
    QLabel* labLogin = nullptr;
    QLabel* labIp = nullptr;
    QLabel* labAgreenment = nullptr;
    QLabel* labPort = nullptr;
    QLabel* labUser = nullptr;
    QLabel* labPwd = nullptr;
    QLabel* labLoginStatus = nullptr;
    QLineEdit* m_pDeviceName = nullptr;
    ZTXPComboBox* m_pLoginType = nullptr;
    QLineEdit* m_pIpAddress = nullptr;
    ZTXPComboBox* m_pAgreementType = nullptr;
    QLineEdit* m_pPort = nullptr;
    QLineEdit* m_pUserName = nullptr;
    ztLineEdit* m_plinepassword = nullptr;
    QLabel* m_pDevLoginStatus = nullptr;
    QPushButton* m_pAddDevice = nullptr;
    QPushButton* m_pCancel = nullptr;
    QAction* m_pShowPwd = nullptr;
    QTimer* m_pCountdown = nullptr;
};
