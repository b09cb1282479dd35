// What keeps a login going: the heartbeat, alarm subscription, and the
// one-shot requests sent instead of a login.
#include "private_handlers.h"

#include <thread>

namespace zt_devsim {
namespace {

// ai_heartbeat goes first, and when it returns a value the faults below are not consulted. A Delay
// fault holds up this thread and then answers as usual.
After heartbeat(PrivateRequest& r)
{
    if (std::optional<After> a = ai_heartbeat(r))
        return *a;
    if (r.faults.heartbeat == HeartbeatFault::Mute)
        return After::next;
    if (r.faults.heartbeat == HeartbeatFault::Close)
        return After::close;
    if (r.faults.heartbeat == HeartbeatFault::Delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(r.faults.heartbeat_delay_ms));
    if (!r.reply(0, {}))
        return After::close;
    return After::next;
}

After alarm_subscribe(PrivateRequest& r)
{
    // Any sub type other than kAlarmOn is stored as false, and no reply is sent.
    r.dev.record([&] { r.dev.subs.push_back(r.head.sub == msg::kAlarmOn); });
    return After::next;
}

After one_shot(PrivateRequest& r)
{
    // The scripted login result doubles as the answer here; 0, which login() reads as no fault, is
    // plain success.
    if (!r.reply(r.faults.login_result, {}))
        return After::close;
    return After::next;
}

} // namespace

void add_session_handlers(PrivateHandlers& t)
{
    t[msg::kHeartbeat] = &heartbeat;
    t[msg::kAlarmSubscribe] = &alarm_subscribe;
    t[msg::kOneShotA] = &one_shot;
    t[msg::kOneShotB] = &one_shot;
}

} // namespace zt_devsim
