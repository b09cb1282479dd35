// The styled pop-up menu (least form until the item delegates and small
// editors are built: a plain QMenu).
#pragma once

#include <QMenu>

class ztPopMenuWidget : public QMenu
{
    Q_OBJECT
public:
    explicit ztPopMenuWidget(QWidget* parent = nullptr) : QMenu(parent) {}
};
