#include "ztdataanalysiscross.h"

#include "zttitleonlypage.h"

#include <QVBoxLayout>

ztDataAnalysisCross::ztDataAnalysisCross(QWidget* parent) : ztStatisticsTab({3, 4}, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZtTitleOnlyPage(1502, this));
}
