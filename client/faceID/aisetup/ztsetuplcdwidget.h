// The line-crossing page of the AI setup tab: up to four rule lines per
// channel, each with its own switch and crossing direction.
#pragma once

#include "ztsetuprulepage.h"

class ztSetupLcdWidget : public ztSetupRulePage
{
    Q_OBJECT
public:
    explicit ztSetupLcdWidget(QWidget* parent = nullptr);
    // Clears the line of rule n (1 to 4) of the shown channel.
    void deleteLine(int n) { deleteRule(n); }
};
