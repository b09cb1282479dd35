// The alarm linkage page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class Widget_AlarmConfig : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit Widget_AlarmConfig(QWidget* parent) : ZtTitleOnlyPage(652, parent) {}
};
