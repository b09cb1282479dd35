// The face configuration page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class DeviceIteminfo;

class ZTFaceConfig : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ZTFaceConfig(QWidget* parent) : ZtTitleOnlyPage(1523, parent) {}

    void savedata() { ++m_nSaves; }
    // Opens the attendance settings at its personnel page, for one device.
    void quickOpenPage() { ++m_nQuickOpens; }
    void setBaseCurDev(DeviceIteminfo* device) { m_pDevice = device; }

    int m_nSaves = 0;
    int m_nQuickOpens = 0;
    DeviceIteminfo* m_pDevice = nullptr;
};
