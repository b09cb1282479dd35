// The personnel sub-page of the attendance rules tab (least form until it is
// built: only its title text; the device handed to it is kept).
#pragma once

#include "zttitleonlypage.h"

class DeviceIteminfo;

class Attendance_PersonnelManagementWidget : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit Attendance_PersonnelManagementWidget(QWidget* parent = nullptr) : ZtTitleOnlyPage(1746, parent) {}

    void quickOpenSelectDev(DeviceIteminfo* device)
    {
        ++m_nSelectDev;
        m_pDevice = device;
    }

    int m_nSelectDev = 0;
    DeviceIteminfo* m_pDevice = nullptr;
};
