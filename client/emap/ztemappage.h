// The e-map page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class ZTEmapPage : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ZTEmapPage(QWidget* parent) : ZtTitleOnlyPage(1236, parent) {}

    void savedata() { ++m_nSaves; }
    int m_nSaves = 0;
};
