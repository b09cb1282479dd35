#include "ztdataanalysisface.h"

#include "zttitleonlypage.h"

#include <QVBoxLayout>

ztDataAnalysisFace::ztDataAnalysisFace(QWidget* parent) : ztStatisticsTab({5, 6}, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZtTitleOnlyPage(1158, this));
}
