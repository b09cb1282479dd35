// The attendance report tab of the statistics page (least form until it is
// built: only its title text; the device handed to it is counted).
#pragma once

#include "zttitleonlypage.h"

class DeviceIteminfo;

class ztAttendanceDataAnalysis : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztAttendanceDataAnalysis(QWidget* parent = nullptr) : ZtTitleOnlyPage(1269, parent) {}

    void setCurDevice(DeviceIteminfo* device)
    {
        ++m_nSetDevice;
        m_pDevice = device;
    }

    int m_nSetDevice = 0;
    DeviceIteminfo* m_pDevice = nullptr;
};
