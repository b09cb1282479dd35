#include "devmsgdistributor.h"

#include "deviceiteminfo.h"
#include "ztdevbase.h"

int DevMsgDistributor::setAlarmType(int alarmCode)
{
    switch (alarmCode) {
    case 191: return 0;
    case 192: return 1;
    case 189: return 2;
    case 213: return 3;
    case 218: return 5;
    case 215: return 6;
    case 216: return 7;
    case 187: return 8;
    case 207: return 9;
    case 248: return 10;
    case 249: return 11;
    case 250: return 12;
    case 259: return 13;
    case 272: case 861: return 14;
    case 3: case 16: case 17: return alarmCode;
    default: return -1;
    }
}

void DevMsgDistributor::distributeAlarm(DeviceIteminfo* device, int alarmCode, quint64 channel, int on, uint64_t time)
{
    const int type = setAlarmType(alarmCode);
    if (!device || type < 0)
        return;
    m_alarms.append(CachedAlarm{device->m_ID, type, channel, on, time});
}

void DevMsgDistributor::insertJsonAlarmData(DeviceIteminfo* device, const char* text, int length)
{
    if (!device || !text || length <= 0)
        return;
    m_jsonAlarms.append(qMakePair(device->m_ID, QByteArray(text, length)));
}

void DevMsgDistributor::removeAlarmDev(DeviceIteminfo* device)
{
    if (!device)
        return;
    const qint64 id = device->m_ID;
    for (int i = m_alarms.size() - 1; i >= 0; --i)
        if (m_alarms.at(i).deviceId == id)
            m_alarms.removeAt(i);
    for (int i = m_jsonAlarms.size() - 1; i >= 0; --i)
        if (m_jsonAlarms.at(i).first == id)
            m_jsonAlarms.removeAt(i);
}

void DevMsgDistributor::updatePreviewDrawPic(DeviceIteminfo* device, int alarmCode, quint64 channel, int on,
                                             uint64_t time)
{
    if (device)
        m_previewPictures.append(CachedAlarm{device->m_ID, alarmCode, channel, on, time});
}

void DevMsgDistributor::videoLossRsp(DeviceIteminfo* device, int channel, bool lost)
{
    if (device)
        m_videoLoss.append(qMakePair(channel, lost));
}

void DevMsgDistributor::distributeHDDAlarm(DeviceIteminfo* device, int code, int state, uint64_t time)
{
    if (device)
        m_hddAlarms.append(CachedAlarm{device->m_ID, code, 0, state, time});
}

int DevMsgDistributor::openSound(devBase* dev, void* handle, bool on)
{
    if (on)
        emit closeSoundRequest();
    return dev ? dev->soundControl(handle, on ? 1 : 0) : -1;
}
