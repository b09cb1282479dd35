// The local settings page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class Widget_Config : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit Widget_Config(QWidget* parent) : ZtTitleOnlyPage(279, parent) {}
};
