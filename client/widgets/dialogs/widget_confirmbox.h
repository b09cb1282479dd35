// The yes/cancel question, shown in a Dialog_Base: yes reports 0, cancel
// reports -1; Return/Enter answers with the focused button, yes when no
// button has the focus.
#pragma once

#include "widget_dialogbase.h"

class QCheckBox;
class QLabel;
class QPushButton;

class Widget_ConfirmBox : public Widget_DialogBase
{
    Q_OBJECT
public:
    // The check box is shown, with checkText, only when showCheck is true.
    Widget_ConfirmBox(const QString& text, QWidget* parent, bool showCheck, const QString& checkText);

    bool isChecked() const;
    void hideCancelBtn();
    // Asks the question in a modal frame with that title; true for yes.
    static bool ask(const QString& title, const QString& text);

    QPushButton* yesButton() const { return m_pBtnYes; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }
    QCheckBox* checkBox() const { return m_pCheck; }

public slots:
    void yesRequest();
    void cancelRequest();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_pMsg = nullptr;
    QCheckBox* m_pCheck = nullptr;
    QPushButton* m_pBtnYes = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
};
