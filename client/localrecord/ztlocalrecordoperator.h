// The local recorder (least form until local recording is built: nothing is
// recorded, so it has no worker and its schedule check does nothing).
#pragma once

#include <QObject>

#include "ztchanneldata.h"

class ztDiskWorkThreadWrap;

class ZTLocalRecordOperator : public QObject
{
    Q_OBJECT
public:
    static ZTLocalRecordOperator* getLocalRecOperator();
    // Starts the schedule check.
    void RecordScheRun() { m_bRunning = true; }
    bool running() const { return m_bRunning; }
    // A channel enters the local recording table with that state, or its
    // recording stops (nothing records in this least form).
    void InsertNewRow(ztChannelData*, int) {}
    void stopRecordForDelChannel(ztChannelData*) {}

    static ztDiskWorkThreadWrap* m_pRecordThreadWrap;

signals:
    void InsertChannelInfo(ztChannelData* channel);
    void localRecordStatusChanegeReq(ztChannelData* channel, int status);

private:
    ZTLocalRecordOperator() = default;
    bool m_bRunning = false;
};
