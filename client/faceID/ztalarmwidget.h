// The AI alarm linkage tab (least form until it is built: only its title text).
#pragma once

#include "zttitleonlypage.h"

class ztAlarmWidget : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztAlarmWidget(QWidget* parent) : ZtTitleOnlyPage(1, parent) {}
};
