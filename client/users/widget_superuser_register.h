// First-run registration of the administrator, in two steps: the password
// (twice, with the strength meter), then the answers to two security
// questions, which the dialog stores itself. It ends with result 1; the
// start-up then creates the account from getPassword (the stored form).
#pragma once

#include "widget_dialogbase.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class Widget_CipherStrength;
class Widget_Register_Wizard;
class ZTXPComboBox;
class QLineEdit;
class ztLineEdit;

class Widget_SuperUser_register : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_SuperUser_register(QWidget* parent = nullptr);

    // The administrator password in stored form (ZTPasswordHash), and its
    // length in characters; empty and 0 until the first step is passed.
    QString getPassword() const { return m_password; }
    int getPwdLehgth() const { return m_pwdLength; }
    // The automatic-login box: the start-up then logs the administrator in.
    bool getLoginStatus() const;

public slots:
    void onBtnNextClicked();
    void onBtnFinishClicked();

private:
    void Init();
    QWidget* page(int step, int heading);

    QStackedWidget* m_pStack = nullptr;
    Widget_Register_Wizard* m_pWizard[2] = {};
    ztLineEdit* m_pEdtPwd = nullptr;
    ztLineEdit* m_pEdtPwdConfirm = nullptr;
    Widget_CipherStrength* m_pStrength = nullptr;
    QCheckBox* m_pChkLoginLater = nullptr;
    QLabel* m_pLabSta1 = nullptr;
    QPushButton* m_pBtnNext = nullptr;
    ZTXPComboBox* m_pComQ1 = nullptr;
    ZTXPComboBox* m_pComQ2 = nullptr;
    // Plain line edits: the password field's rules would drop an answer's
    // blanks.
    QLineEdit* m_pEdtAnswer1 = nullptr;
    QLineEdit* m_pEdtAnswer2 = nullptr;
    QLabel* m_pLabSta2 = nullptr;
    QPushButton* m_pBtnFinish = nullptr;
    QString m_password;
    int m_pwdLength = 0;
};
