#include "alarm_intake.h"

#include "deviceiteminfo.h"
#include "devmsgdistributor.h"

namespace zt_fake {

AlarmIntake& alarmIntake()
{
    static AlarmIntake intake;
    return intake;
}

namespace {

void onIntake(DeviceIteminfo* device, const AlarmCache& e)
{
    if (e.type == ALARM_JSON)
        alarmIntake().jsonAlarms << e.jsonText;
    else
        alarmIntake().alarms << IntakeAlarm{device->m_ID, e.type, e.channelNo, e.status, e.time};
}

void onVideoLoss(DeviceIteminfo*, int channel, bool lost)
{
    alarmIntake().videoLoss << qMakePair(channel, lost);
}

// Watching from the start: the first report may come before a test looks.
const bool s_installed = [] {
    DevMsgDistributor::s_intakeObserver = &onIntake;
    DevMsgDistributor::s_videoLossObserver = &onVideoLoss;
    return true;
}();

} // namespace

} // namespace zt_fake
