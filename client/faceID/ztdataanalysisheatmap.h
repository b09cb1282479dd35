// The heat-map statistics tab of the statistics page (least form until its charts are
// built: its title text; it already takes its own request indexes' replies).
#pragma once

#include "ztstatisticstab.h"

class ztDataAnalysisHeatMap : public ztStatisticsTab
{
    Q_OBJECT
public:
    explicit ztDataAnalysisHeatMap(QWidget* parent = nullptr);
};
