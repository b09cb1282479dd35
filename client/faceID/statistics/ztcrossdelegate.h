// The check boxes of the cross-counting tab's tree (channels).
#pragma once

#include "ztstatisticscheckdelegate.h"

class ztCrossDelegate : public ztStatisticsCheckDelegate
{
    Q_OBJECT
public:
    explicit ztCrossDelegate(QObject* parent) : ztStatisticsCheckDelegate(377, false, parent) {}
};
