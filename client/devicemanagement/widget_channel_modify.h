// Renames one channel of a group and picks its camera's icon shape (plain or
// dome). The name is stored first; only a stored change reaches the node and
// a connected device.
#pragma once

#include "widget_dialogbase.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class ztChannelData;

class widget_channel_modify : public Widget_DialogBase
{
    Q_OBJECT
public:
    widget_channel_modify(ztChannelData* channel, QWidget* parent = nullptr);
    QString lastInputError() const { return m_lastTip; }

private:
    void save();
    void refuse(int text);

    ztChannelData* m_pChannel = nullptr;
    QLineEdit* m_plinedit = nullptr;
    QRadioButton* m_radiogun = nullptr;
    QRadioButton* m_radioball = nullptr;
    QPushButton* m_btnSave = nullptr;
    QString m_lastTip;
};
