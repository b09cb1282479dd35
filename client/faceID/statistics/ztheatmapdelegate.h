// The check boxes of the heat-map tab's tree (channels).
#pragma once

#include "ztstatisticscheckdelegate.h"

class ZTHeatMapDelegate : public ztStatisticsCheckDelegate
{
    Q_OBJECT
public:
    explicit ZTHeatMapDelegate(QObject* parent) : ztStatisticsCheckDelegate(375, false, parent) {}
};
