// The face search page (and the human and vehicle search) (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class DeviceIteminfo;

class ZTFaceID : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    ZTFaceID(DeviceIteminfo* device, QWidget* parent);

    // true: face search (title 651); false: human and vehicle search (1238).
    void setFaceSearch(bool face);
    bool m_bFaceSearch = true;
};
