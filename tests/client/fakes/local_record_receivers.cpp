/*
 * Two listeners copy plain numbers out of the events and rows they are given, so a test can
 * compare them later without holding on to either.
 */
#include "local_record_receivers.h"

#include "model_servicelocator.h"
#include "ztdevevents.h"
#include "ztlocalrecordstrategy.h"

namespace zt_fake {

int IndexEventReceiver::count(int type) const
{
    int n = 0;
    for (const Event& e : events)
        n += e.type == type;
    // The comparison adds 0 or 1: types 1047, 1048, 1047 give count(1047) == 2.
    return n;
}

void IndexEventReceiver::customEvent(QEvent* event)
{
    // Custom events of another class are ignored; selfAsUser tells whether the event names this
    // receiver as its user.
    if (auto* e = dynamic_cast<QLocalPbDataEvent*>(event))
        events.append({int(event->type()), e->GetFirst(), e->GetSecond(), e->GetUser() == this});
}

ScheduleHandOver::ScheduleHandOver(Model_ServiceLocator* registry)
{
    connect(registry, &Model_ServiceLocator::localRecordSchedulesLoaded, this,
            [this](QList<ZTLocalRecordPlan*> schedules, QList<ZTLocalRecordPlan*> alarmManual) {
                ++handOvers;
                for (ZTLocalRecordPlan* p : schedules)
                    scheduleChannels << p->ChannelID;
                for (ZTLocalRecordPlan* p : alarmManual)
                    alarmManualChannels << p->ChannelID;
            });
}

} // namespace zt_fake
