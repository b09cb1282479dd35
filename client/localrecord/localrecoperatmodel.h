// The model of channels under local recording (least form until local
// recording is built: no channel records, so stopping completes at once).
#pragma once

#include <QObject>

#include "ztchanneldata.h"

class LocalRecOperatModel : public QObject
{
    Q_OBJECT
public:
    static LocalRecOperatModel* getLocalReModel();

    // Stops every checked recording; with stopWorker also the recorder's
    // worker, then recThreadStop() follows (queued, as from that worker).
    void StopCheckedRecord(bool stopWorker);
    // Reloads the table from the channels' plan marks (nothing to load in
    // this least form).
    void Initdata() {}

public slots:
    void localRecordStatusChanegeRes(ztChannelData*, int) {}

signals:
    void recThreadStop();
    void stopCompleted();

private:
    LocalRecOperatModel() = default;
};
