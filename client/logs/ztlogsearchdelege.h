// The check boxes of the log page's channel tree (role 371 of the shared
// tree model, the log-search marks).
#pragma once

#include "ztrolecheckdelegate.h"

class ZTLogSearchDelege : public ZTRoleCheckDelegate
{
    Q_OBJECT
public:
    explicit ZTLogSearchDelege(QObject* parent = nullptr) : ZTRoleCheckDelegate(371, parent) {}
};
