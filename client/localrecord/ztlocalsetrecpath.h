// The dialog content that sets the local record folder (least form until
// local recording is built: it offers the default record folder; Yes takes
// it, Cancel leaves none).
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class QPushButton;

class ztLocalSetRecPath : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztLocalSetRecPath(QWidget* parent = nullptr);

    QPushButton* okButton() const { return m_pBtnOk; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }

private:
    QLabel* m_pLabPath = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
};
