#include "ztdataanalysishumanvehicle.h"

#include "zttitleonlypage.h"

#include <QVBoxLayout>

ztDataAnalysisHumanVehicle::ztDataAnalysisHumanVehicle(QWidget* parent) : ztStatisticsTab({7}, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZtTitleOnlyPage(1504, this));
}
