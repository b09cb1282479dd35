// The attendance rules tab (least form until it is built: only its title
// text; the calls the face configuration page makes are counted).
#pragma once

#include "zttitleonlypage.h"

class DeviceIteminfo;

class ztAttendanceWidget : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztAttendanceWidget(QWidget* parent) : ZtTitleOnlyPage(1747, parent) {}

    void saveSQLData() { ++m_nSaves; }
    void setAttendanceDev(DeviceIteminfo* device) { m_pDevice = device; }
    void OnPersonnelPageClick() { ++m_nPersonnelClicks; }

    int m_nSaves = 0;
    int m_nPersonnelClicks = 0;
    DeviceIteminfo* m_pDevice = nullptr;
};
