#include "alarmdownloadrec.h"

#include "deviceiteminfo.h"

alarmDownloadRec* alarmDownloadRec::getAlarmDownLoad()
{
    static alarmDownloadRec instance;
    return &instance;
}

void alarmDownloadRec::StopAlarmRecordForLogout(DeviceIteminfo* device)
{
    if (device)
        m_stoppedFor.append(device->m_ID);
}
