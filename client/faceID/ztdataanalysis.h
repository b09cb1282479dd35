// The AI statistics page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class DeviceIteminfo;

class ztDataAnalysis : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztDataAnalysis(QWidget* parent) : ZtTitleOnlyPage(1678, parent) {}

    void onAttendanceBtnClicked() { ++m_nAttendance; }
    void quickSetCurDevice(DeviceIteminfo* device) { m_pDevice = device; }

    int m_nAttendance = 0;
    DeviceIteminfo* m_pDevice = nullptr;
};
