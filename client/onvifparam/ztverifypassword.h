// Asks for the device's stored password before a far-reaching action. The
// typed text is compared here only: never sent, logged or shown.
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class ztVerifyPassWord : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztVerifyPassWord(QWidget* parent = nullptr);

    // An empty text is ignored.
    void setPassword(const QString& password);
    bool isConfirmed() const { return m_bConfirmed; }

public slots:
    void onOKClicked();

private:
    bool m_bConfirmed = false;
    QString m_password;
    QLabel* m_pLabPassword = nullptr;
    QLineEdit* m_pLinePassword = nullptr;
    QPushButton* m_pBtnOK = nullptr;
};
