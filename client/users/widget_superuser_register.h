// First-run administrator registration (least form until users and rights
// are built): the password twice and the automatic-login box. Ends with
// result 1 once both entries agree; the start-up creates the account.
#pragma once

#include "widget_dialogbase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Widget_SuperUser_register : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_SuperUser_register(QWidget* parent = nullptr);

    // The password in stored form, and its length in characters.
    QString getPassword() const { return m_password; }
    int getPwdLehgth() const { return m_pwdLength; }
    // The automatic-login box: the start-up then logs the administrator in.
    bool getLoginStatus() const;

public slots:
    void onBtnFinishClicked();

private:
    QLineEdit* m_pEdtPwd = nullptr;
    QLineEdit* m_pEdtPwdConfirm = nullptr;
    QCheckBox* m_pChkLoginLater = nullptr;
    QLabel* m_pLabSta1 = nullptr;
    QPushButton* m_pBtnFinish = nullptr;
    QString m_password;
    int m_pwdLength = 0;
};
