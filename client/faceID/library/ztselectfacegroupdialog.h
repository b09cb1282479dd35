// Picks the face group of a device that faces are moved into, from the
// device's face-group cache (never the stranger group nor the internal one).
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QMap>

class DeviceIteminfo;
class QComboBox;
class QPushButton;

class ZTSelectFaceGroupDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTSelectFaceGroupDialog(QWidget* parent, DeviceIteminfo* device);

    QComboBox* m_pComboxGroup = nullptr;
    QPushButton* m_pBtnMoveto = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    // The group chosen, set just before the dialog ends with result 1; ids
    // travel whole (a device may give ids beyond 32 bits).
    qint64 m_nGroupId = -1;

public slots:
    void moveToclicked();
    void cancelclicked();

private:
    QMap<qint64, QJsonObject> m_groups;
    DeviceIteminfo* m_pDevice = nullptr;
};
