// The device management page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"
#include "widget_device_online.h"

class ZTEquipmentmanagement : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ZTEquipmentmanagement(QWidget* parent)
        : ZtTitleOnlyPage(919, parent), m_pOnline(new Widget_Device_Online(this))
    {
    }

    void closeRemoteWindow() { ++m_nCloseRemote; }
    // The LAN search part, asked before the page is closed or dragged.
    Widget_Device_Online* onlineDevice() const { return m_pOnline; }

    int m_nCloseRemote = 0;

private:
    Widget_Device_Online* m_pOnline = nullptr;
};
