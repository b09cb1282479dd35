// The AI setup tab (least form until it is built: only its title text).
#pragma once

#include "zttitleonlypage.h"

class ztSetupWidget : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztSetupWidget(QWidget* parent) : ZtTitleOnlyPage(1646, parent) {}
};
