// The check boxes of the face and the human and vehicle tabs' tree (devices and channels).
#pragma once

#include "ztstatisticscheckdelegate.h"

class ZTFaceStatisticsDelegate : public ztStatisticsCheckDelegate
{
    Q_OBJECT
public:
    explicit ZTFaceStatisticsDelegate(QObject* parent) : ztStatisticsCheckDelegate(376, true, parent) {}
};
