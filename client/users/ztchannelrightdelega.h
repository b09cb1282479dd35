// The check boxes of the account editor's channel-rights tree (role 362 of
// the shared tree model); each toggle asks the editor to repaint the tree.
#pragma once

#include "ztrolecheckdelegate.h"

class ZTChannelRightDelega : public ZTRoleCheckDelegate
{
    Q_OBJECT
public:
    explicit ZTChannelRightDelega(QObject* parent = nullptr) : ZTRoleCheckDelegate(362, parent) {}

signals:
    void UpdataRightTree();

protected:
    void toggled() override { emit UpdataRightTree(); }
};
