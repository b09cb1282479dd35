// The change of a device's insecure (factory or missing) password: the new
// password twice, checked against the device's password policy when one is
// loaded (setVinfo), and handed to the opener; nothing is sent from here.
// The accepted password is held only in memory.
#pragma once

#include "psw_vertify_info.h"
#include "widget_dialogbase.h"

class QAction;
class QLabel;
class QPushButton;
class ztLineEdit;

class widget_ChangePwd : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit widget_ChangePwd(QWidget* parent = nullptr);

    void setVinfo(PSW_Vertify_info* info);
    // Whether the device takes the new password only sealed under its rules
    // and key; without them read, OK then refuses and sends nothing. A
    // device that does not forgets the rules of the one before.
    void setRulesRequired(bool required);
    QString newPassword;
    // The policy's own copy (its candidate is wiped after every check).
    const PSW_Vertify_info& policy() const { return m_policy; }

signals:
    void changePwd(QString password);
    void encryChangePwd(QString password, QString cipher);

public slots:
    void onBtnOKClicked();
    void onBtnCancelClicked();
    void ShowOrHidepassWord();

private:
    void clearFields();

    PSW_Vertify_info m_policy;
    bool m_rulesRequired = false;
    QLabel* m_pLabModPwd = nullptr;
    QLabel* m_pLabWizard = nullptr;
    QLabel* m_pLabNewPwd = nullptr;
    ztLineEdit* m_pEdtNewPwd = nullptr;
    QLabel* m_pLabConPwd = nullptr;
    ztLineEdit* m_pEdtConPwd = nullptr;
    QLabel* m_pLabTip = nullptr;
    QPushButton* m_pBtnOK = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QAction* m_pNewEye = nullptr;
    QAction* m_pConEye = nullptr;
};
