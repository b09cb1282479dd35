// Asks into which face group of one device a face shall be added. The
// device's own stranger group (id 4, or named "Stranger") is never offered.
#pragma once

#include "widget_dialogbase.h"

class DeviceIteminfo;
class QLabel;
class QPushButton;
class ZTXPComboBox;

class AddFaceToGrpWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    AddFaceToGrpWidget(DeviceIteminfo* device, QWidget* parent = nullptr);
    ~AddFaceToGrpWidget() override;

    // The chosen group; -1 until Add was pressed.
    int getGrpId() const { return m_nGrpId; }

    ZTXPComboBox* m_ComGrp = nullptr;
    QPushButton* m_BtnAdd = nullptr;
    // Shown instead of a choice when the device offers no group.
    QLabel* m_pLabNoGroup = nullptr;

private:
    DeviceIteminfo* m_pDevice = nullptr;
    int m_nGrpId = -1;
};
