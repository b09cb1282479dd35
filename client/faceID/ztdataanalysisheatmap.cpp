#include "ztdataanalysisheatmap.h"

#include "zttitleonlypage.h"

#include <QVBoxLayout>

ztDataAnalysisHeatMap::ztDataAnalysisHeatMap(QWidget* parent) : ztStatisticsTab({1, 2}, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZtTitleOnlyPage(1505, this));
}
