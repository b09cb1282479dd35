// Picks the face group a stranger visitor is added to: the device's groups
// as they are when the dialog opens, without the stranger group.
#pragma once

#include "widget_dialogbase.h"

#include <QMap>

class DeviceIteminfo;
class QLabel;
class QPushButton;
class ZTXPComboBox;

class ZTRepeatVisitorsAddGroupDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTRepeatVisitorsAddGroupDialog(DeviceIteminfo* device, QWidget* parent);
    ~ZTRepeatVisitorsAddGroupDialog() override;

    // 1 after OK, -1 after Cancel; meaningful when the frame's run returned 1.
    int m_nChoice = -1;
    qint64 m_nSelGroupId = -1;

    ZTXPComboBox* m_pComboGroup = nullptr;
    QLabel* m_pLabGroup = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QPushButton* m_pBtnCancel = nullptr;

private:
    void OnOk();
    void OnCancel();

    QMap<qint64, QString> m_groupTexts;
};
