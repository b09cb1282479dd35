// The AI search page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"

class ztFaceSearch : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztFaceSearch(QWidget* parent) : ZtTitleOnlyPage(1677, parent) {}
};
