// The login dialog's content (least form until users and rights are built):
// account name and password. Ends with result 1 after a successful login and
// -1 when it is closed.
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class SSToolButton;

class Widget_UserLogin : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_UserLogin(QWidget* parent, bool switchUser);

    void setDefaultFouce();
    // Opens the device-login page (none in this form: nothing changes).
    void lastLoginByDevice(bool byDevice);

public slots:
    void AccountloginResponse();
    void cancelResponse();

private:
    bool m_switchUser = false;
    QLabel* m_LabAccountLogin = nullptr;
    QLineEdit* m_EdtAccountName = nullptr;
    QLineEdit* m_EdtAccountPwd = nullptr;
    QLabel* m_pLabTips = nullptr;
    QPushButton* m_pBtnAccountLogin = nullptr;
    SSToolButton* m_pBtnClose = nullptr;
};
