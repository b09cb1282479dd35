// The intrusion page of the AI setup tab: up to four areas of four corners
// per channel; an area that is not a convex quadrilateral goes to the
// device cleared.
#pragma once

#include "ztsetuprulepage.h"

class ztSetupPidWidget : public ztSetupRulePage
{
    Q_OBJECT
public:
    explicit ztSetupPidWidget(QWidget* parent = nullptr);
    // Clears the area of rule n (1 to 4) of the shown channel.
    void deleteRect(int n) { deleteRule(n); }
};
