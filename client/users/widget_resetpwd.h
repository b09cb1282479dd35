// Reset of a forgotten administrator password: the answers to the two
// security questions of the registration, then the new password, written
// straight into the administrator's account. Ends with 1 after a reset
// that was stored, -1 on Cancel.
#pragma once

#include "securityanswer.h"
#include "widget_dialogbase.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Widget_CipherStrength;
class ztLineEdit;

class Widget_ResetPwd : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_ResetPwd(QWidget* parent = nullptr);

public slots:
    void onBtnNextClicked();
    void onBtnCancelClicked();
    void onBtnFinishClicked();

private:
    void Init();
    void CreatConnection();
    // Two stored answers to questions 0 to 4 and 5 to 9, in that order.
    bool answersUsable() const;

    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pLabSecurity = nullptr;
    QLineEdit* m_pEdtQ1 = nullptr;
    QLineEdit* m_pEdtAnswer1 = nullptr;
    QLineEdit* m_pEdtQ2 = nullptr;
    QLineEdit* m_pEdtAnswer2 = nullptr;
    QLabel* m_Labsta1 = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QPushButton* m_pBtnNext = nullptr;
    QLabel* m_pLabResetPwd = nullptr;
    ztLineEdit* m_pEdtPwd = nullptr;
    Widget_CipherStrength* m_pStrengthwidget = nullptr;
    ztLineEdit* m_pEdtPwdConfirm = nullptr;
    QLabel* m_Labsta2 = nullptr;
    QPushButton* m_pBtnFinish = nullptr;
    QList<SecurityAnswer> m_answers;
};
