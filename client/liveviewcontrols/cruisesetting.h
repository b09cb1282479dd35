// The tour page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class CruiseSetting : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit CruiseSetting(QWidget* parent) : ZtTitleOnlyPage(653, parent) {}
};
