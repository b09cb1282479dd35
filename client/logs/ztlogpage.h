// The log page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class ZTLogPage : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ZTLogPage(QWidget* parent) : ZtTitleOnlyPage(744, parent) {}
};
