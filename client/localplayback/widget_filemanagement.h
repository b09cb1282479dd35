// The local picture and video manager (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class Widget_FileManagement : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit Widget_FileManagement(QWidget* parent) : ZtTitleOnlyPage(650, parent) {}
};
