// The local record schedule page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class ztLocalRecordSchedule : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztLocalRecordSchedule(QWidget* parent) : ZtTitleOnlyPage(1152, parent) {}
};
