// Where a face picture comes from: a picture file on this computer (0) or a
// snapshot taken by the device (1). The caller hosts it in a dialog frame and
// reads m_nOption when the frame ends with 1.
#pragma once

#include "widget_dialogbase.h"

class QPushButton;

class AddOptionDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit AddOptionDialog(QWidget* parent = nullptr);
    ~AddOptionDialog() override;

    int m_nOption = -1;
    QPushButton* m_pBtnLocal = nullptr;
    QPushButton* m_pBtnCaptrue = nullptr;

private:
    void choose(int option);
};
