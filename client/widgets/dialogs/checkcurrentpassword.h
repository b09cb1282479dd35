// The password question before a protected device action, shown in a
// Dialog_Base: OK finishes with result 1 once the typed text matches the
// expected one, else the hint shows at the field and the question stays;
// with no expected text OK hands the typed text over (typedText() of the
// result object). Cancel finishes with -1. The expected text is never shown,
// logged or put in a tool tip or accessible name.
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

    void SetMaxLength(int n);
    // The content's fixed size on a screen of that size; an invalid size
    // where the designed size stays.
    static QSize sizeForScreen(const QSize& screen);
    QString typedText() const;
    QLineEdit* passwordEdit() const { return m_pLineEdit; }
    QPushButton* okButton() const { return m_pBtnOK; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }
    // The hint the last refused OK showed (empty before).
    QString hintText() const { return m_hint; }

public slots:
    void OnBtnOkClicked();
    void OnBtnCancelClicked();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    QString m_expected;
    QString m_hint;
    QLabel* m_pLabel = nullptr;
    QLineEdit* m_pLineEdit = nullptr;
    QPushButton* m_pBtnOK = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
};
