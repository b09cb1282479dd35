// Makes `dir` the current local record save folder (an empty text: none is
// current), as a save of the manager page would leave the records.
#pragma once

#include "ztlocalrecdiskmodel.h"

#include <QMutexLocker>

namespace zt_fake {

inline void setCurrentRecordFolder(const QString& dir)
{
    ztLocalRecDiskModel* model = ztLocalRecDiskModel::getInstance();
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    QList<ZTSavePathInfo*>& records = model->records();
    for (ZTSavePathInfo* r : records)
        if (r->status == 2 || r->status == 1)
            r->status = 0;
    if (!dir.isEmpty()) {
        auto* r = new ZTSavePathInfo;
        r->path = dir;
        r->status = 2;
        r->hasSpace = true;
        records.prepend(r);
    }
    model->rebuildRows();
}

} // namespace zt_fake
