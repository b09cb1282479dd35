#include "localrecoperatmodel.h"

#include <QMetaObject>

LocalRecOperatModel* LocalRecOperatModel::getLocalReModel()
{
    static LocalRecOperatModel model;
    return &model;
}

void LocalRecOperatModel::StopCheckedRecord(bool stopWorker)
{
    // Reported later, never from inside the caller, as the worker would.
    QMetaObject::invokeMethod(
        this, [this, stopWorker] { stopWorker ? emit recThreadStop() : emit stopCompleted(); }, Qt::QueuedConnection);
}
