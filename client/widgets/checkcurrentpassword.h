// The password question before a device setting is changed, shown in a
// Dialog_Base: OK finishes with result 1 once the typed text matches the
// expected one (any text when none is expected), else the hint stays;
// Cancel finishes with -1.
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CheckCurrentPassword : public Widget_DialogBase
{
    Q_OBJECT
public:
    CheckCurrentPassword(QWidget* parent, const QString& expected);

    QString typedText() const;
    QLineEdit* passwordEdit() const { return m_pEdit; }
    QPushButton* okButton() const { return m_pBtnOk; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }
    QLabel* hintLabel() const { return m_pHint; }

private:
    void onOk();

    QString m_expected;
    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pHint = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
};
