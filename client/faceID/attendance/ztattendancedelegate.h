// The face attendance page's device tree check boxes: the tree model's
// attendance check (role 372) drawn and toggled in place of Qt's check state.
#pragma once

#include "ztstatisticscheckdelegate.h"

class ZTAttendanceDelegate : public ztStatisticsCheckDelegate
{
    Q_OBJECT
public:
    explicit ZTAttendanceDelegate(QObject* parent = nullptr) : ztStatisticsCheckDelegate(372, true, parent) {}
};
