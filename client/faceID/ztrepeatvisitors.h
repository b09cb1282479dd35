// The repeat-visitors page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class ZTRepeatVisitors : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ZTRepeatVisitors(QWidget* parent) : ZtTitleOnlyPage(1270, parent) {}
};
