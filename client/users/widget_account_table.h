// The user accounts page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class Widget_Account_Table : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit Widget_Account_Table(QWidget* parent) : ZtTitleOnlyPage(654, parent) {}
};
