// The styled pop-up menu: a close request only hides it, so the menu and
// its actions stay for the next time it is shown.
#pragma once

#include <QMenu>

class ztPopMenuWidget : public QMenu
{
    Q_OBJECT
public:
    explicit ztPopMenuWidget(QWidget* parent = nullptr) : QMenu(parent) {}

protected:
    void closeEvent(QCloseEvent* event) override;
};
